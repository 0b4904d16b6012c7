// Checks the shipped art: every image and glyph description that the game asks for exists in
// assets/, every image has its "@2x" twin at exactly twice the pixel size, and both bitmap-font
// descriptions list every character of the game's charset inside their sheets.
//
// The names come from tools/assets/manifest.txt (names the code builds at run time, such as
// "candy" + kind + ".png") and from the string literals of the game's sources. Sounds have
// their own check.
//
// [SECTION] image headers   - pixel sizes read from PNG IHDR and JPEG SOFn
// [SECTION] glyph files     - the BMFont text format
// [SECTION] asset names     - manifest and source scan
// [SECTION] tests

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kAssets = MERIWEN_ASSETS_DIR;
const fs::path kSource = MERIWEN_SOURCE_DIR;
const std::string kCharset = "0123456789AaBCDEFGHIJKLMNOoPQRSTUuVWXYZ'*@():,$.!-%+?;#/_";

// [SECTION] image headers

struct Size {
  int w = 0;
  int h = 0;
  bool operator==(const Size&) const = default;
};

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

uint32_t Be32(const std::string& b, size_t at) {
  return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
         (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3]));
}

uint32_t Be16(const std::string& b, size_t at) {
  return (uint32_t(uint8_t(b[at])) << 8) | uint32_t(uint8_t(b[at + 1]));
}

// Width and height from the PNG signature and its first chunk, IHDR.
std::optional<Size> PngSize(const std::string& b) {
  static const std::string kSig("\x89PNG\r\n\x1a\n", 8);
  if (b.size() < 24 || b.compare(0, 8, kSig) != 0 || b.compare(12, 4, "IHDR") != 0) {
    return std::nullopt;
  }
  return Size{int(Be32(b, 16)), int(Be32(b, 20))};
}

// Width and height from the first start-of-frame segment (SOF0..SOF15 except DHT, JPG, DAC).
std::optional<Size> JpegSize(const std::string& b) {
  if (b.size() < 4 || uint8_t(b[0]) != 0xFF || uint8_t(b[1]) != 0xD8) return std::nullopt;
  size_t at = 2;
  while (at + 4 <= b.size()) {
    if (uint8_t(b[at]) != 0xFF) return std::nullopt;
    const uint8_t marker = uint8_t(b[at + 1]);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;  // markers without a length
      continue;
    }
    const uint32_t len = Be16(b, at + 2);
    if (len < 2) return std::nullopt;
    const bool sof =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (sof) {
      if (at + 9 > b.size()) return std::nullopt;
      return Size{int(Be16(b, at + 7)), int(Be16(b, at + 5))};
    }
    if (marker == 0xDA || marker == 0xD9) return std::nullopt;  // scan data before any frame
    at += 2 + len;
  }
  return std::nullopt;
}

std::optional<Size> ImageSize(const fs::path& p) {
  const std::string b = ReadFile(p);
  const std::string ext = p.extension().string();
  if (ext == ".png") return PngSize(b);
  if (ext == ".jpg") return JpegSize(b);
  return std::nullopt;
}

fs::path Twin(const fs::path& p) {
  return p.parent_path() / (p.stem().string() + "@2x" + p.extension().string());
}

bool IsImage(const std::string& name) { return name.ends_with(".png") || name.ends_with(".jpg"); }

// [SECTION] glyph files

struct Glyph {
  int x = 0, y = 0, w = 0, h = 0;
};

struct FontFile {
  int lineHeight = 0, base = 0, scaleW = 0, scaleH = 0, pages = 0;
  std::string page;
  std::map<int, Glyph> glyphs;
  std::vector<std::string> errors;
};

std::map<std::string, std::string> Fields(std::istringstream& line) {
  std::map<std::string, std::string> out;
  std::string tok;
  while (line >> tok) {
    const auto eq = tok.find('=');
    if (eq == std::string::npos) continue;
    std::string v = tok.substr(eq + 1);
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    out[tok.substr(0, eq)] = v;
  }
  return out;
}

int Int(const std::map<std::string, std::string>& f, const std::string& key, FontFile& font) {
  const auto it = f.find(key);
  if (it == f.end()) {
    font.errors.push_back("missing " + key);
    return 0;
  }
  try {
    return std::stoi(it->second);
  } catch (const std::exception&) {
    font.errors.push_back("bad number for " + key + ": " + it->second);
    return 0;
  }
}

// Reads the lines the game relies on; names in a `page` line are taken as written (no spaces).
FontFile ParseFnt(const std::string& text) {
  FontFile font;
  std::istringstream in(text);
  std::string raw;
  while (std::getline(in, raw)) {
    std::istringstream line(raw);
    std::string tag;
    line >> tag;
    const auto f = Fields(line);
    if (tag == "common") {
      font.lineHeight = Int(f, "lineHeight", font);
      font.base = Int(f, "base", font);
      font.scaleW = Int(f, "scaleW", font);
      font.scaleH = Int(f, "scaleH", font);
      font.pages = Int(f, "pages", font);
    } else if (tag == "page") {
      font.page = f.contains("file") ? f.at("file") : "";
    } else if (tag == "char") {
      const int id = Int(f, "id", font);
      font.glyphs[id] = Glyph{Int(f, "x", font), Int(f, "y", font), Int(f, "width", font),
                              Int(f, "height", font)};
    }
  }
  if (font.lineHeight <= 0 || font.scaleW <= 0 || font.scaleH <= 0) {
    font.errors.push_back("no usable common line");
  }
  if (font.page.empty()) font.errors.push_back("no page file");
  return font;
}

// Problems of a parsed description against the game's charset and its sheet size.
std::vector<std::string> FontProblems(const FontFile& font) {
  std::vector<std::string> out = font.errors;
  for (const char c : kCharset) {
    const auto it = font.glyphs.find(int(uint8_t(c)));
    if (it == font.glyphs.end()) {
      out.push_back(std::string("no glyph for '") + c + "'");
      continue;
    }
    const Glyph& g = it->second;
    if (g.w <= 0 || g.h <= 0 || g.x < 0 || g.y < 0 || g.x + g.w > font.scaleW ||
        g.y + g.h > font.scaleH) {
      out.push_back(std::string("glyph for '") + c + "' outside its sheet");
    }
  }
  return out;
}

// [SECTION] asset names

std::vector<std::string> ManifestNames() {
  std::vector<std::string> out;
  std::ifstream in(kSource / "tools/assets/manifest.txt");
  std::string line;
  while (std::getline(in, line)) {
    line.erase(std::remove_if(line.begin(), line.end(), ::isspace), line.end());
    if (!line.empty() && line[0] != '#') out.push_back(line);
  }
  return out;
}

// The text with its // and /* */ comments blanked out, so names in comments are not taken
// for requests. String, character and raw string literals are kept as they are.
std::string StripComments(const std::string& t) {
  std::string out;
  out.reserve(t.size());
  size_t i = 0;
  while (i < t.size()) {
    if (t.compare(i, 2, "//") == 0) {
      while (i < t.size() && t[i] != '\n') ++i;
    } else if (t.compare(i, 2, "/*") == 0) {
      const size_t end = t.find("*/", i + 2);
      i = end == std::string::npos ? t.size() : end + 2;
      out += ' ';
    } else if (t.compare(i, 2, "R\"") == 0 && (i == 0 || !isalnum(uint8_t(t[i - 1])))) {
      const size_t open = t.find('(', i + 2);
      if (open == std::string::npos) break;
      const std::string close = ")" + t.substr(i + 2, open - i - 2) + "\"";
      const size_t end = t.find(close, open);
      const size_t stop = end == std::string::npos ? t.size() : end + close.size();
      out.append(t, i, stop - i);
      i = stop;
    } else if (t[i] == '"' || t[i] == '\'') {
      const char q = t[i];
      out += t[i++];
      while (i < t.size() && t[i] != q && t[i] != '\n') {
        if (t[i] == '\\' && i + 1 < t.size()) out += t[i++];
        out += t[i++];
      }
      if (i < t.size()) out += t[i++];
    } else {
      out += t[i++];
    }
  }
  return out;
}

// String literals of the game's sources that name an image, glyph description or font file.
// Only flat names (and names under fonts/ or voices/) are asset names; other paths are not.
std::set<std::string> NamesInText(const std::string& text) {
  static const std::regex kLiteral(R"re("([A-Za-z0-9_@./-]+\.(png|jpg|fnt|ttf))")re");
  std::set<std::string> out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kLiteral);
       it != std::sregex_iterator(); ++it) {
    const std::string name = (*it)[1];
    const fs::path p(name);
    const std::string dir = p.parent_path().string();
    if (p.stem().empty() || name[0] == '.' || name[0] == '@') continue;  // a bare suffix
    if (!dir.empty() && dir != "fonts" && dir != "voices") continue;
    out.insert(name);
  }
  return out;
}

std::set<std::string> NamesInSources() {
  std::set<std::string> out;
  for (const char* dir : {"app", "engine", "content", "levelui", "screens", "sound", "effects",
                          "outreach", "platform", "tools/scenario"}) {
    const fs::path root = kSource / dir;
    if (!fs::exists(root)) continue;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
      const std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      for (const auto& n : NamesInText(StripComments(ReadFile(e.path())))) out.insert(n);
    }
  }
  return out;
}

// [SECTION] tests

TEST(Assets, HeaderReadersFindSizesAndRejectDamage) {
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x01\x40\0\0\x01\xe0", 24);
  EXPECT_EQ(PngSize(png), (Size{320, 480}));
  EXPECT_FALSE(PngSize(png.substr(0, 20)));
  EXPECT_FALSE(PngSize("GIF89a not a png at all"));

  // SOI, an APP0 segment of 16 bytes, then SOF2 (progressive): height 400, width 300
  std::string jpg("\xff\xd8\xff\xe0\0\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 20);
  jpg += std::string("\xff\xc2\0\x11\x08\x01\x90\x01\x2c\x03", 10);
  EXPECT_EQ(JpegSize(jpg), (Size{300, 400}));
  EXPECT_FALSE(JpegSize(jpg.substr(0, 24)));                         // cut inside the frame header
  EXPECT_FALSE(JpegSize(std::string("\xff\xd8\xff\xc4\0\x01", 6)));  // length below 2
  EXPECT_FALSE(JpegSize("\xff\xd8"));
}

TEST(Assets, FontProblemsNameMissingAndStrayGlyphs) {
  std::string fnt =
      "common lineHeight=48 base=36 scaleW=64 scaleH=64 pages=1\n"
      "page id=0 file=\"f.png\"\n";
  for (const char c : kCharset) {
    fnt += "char id=" + std::to_string(int(uint8_t(c))) + " x=1 y=1 width=10 height=10\n";
  }
  EXPECT_TRUE(FontProblems(ParseFnt(fnt)).empty());

  const auto cut = FontProblems(ParseFnt(fnt + "char id=48 x=60 y=1 width=10 height=10\n"));
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0], "glyph for '0' outside its sheet");

  const auto bad = FontProblems(ParseFnt("common lineHeight=x\n"));
  EXPECT_FALSE(bad.empty());
  EXPECT_NE(std::find(bad.begin(), bad.end(), "no glyph for '_'"), bad.end());
}

TEST(Assets, SourceScanKeepsAssetNamesOnly) {
  const auto names =
      NamesInText(R"(img("candyz.png"); f("fonts/systemfont.ttf"); x(".png"); y("@2x.png");)"
                  R"( z("/tmp/shot.png"); w("candy" + k + ".png"); s("voices/colorme.ogg");)");
  EXPECT_EQ(names, (std::set<std::string>{"candyz.png", "fonts/systemfont.ttf"}));

  const std::string code =
      "// the sheet (\"NAME.fnt\")\nload(\"a.png\"); /* \"b.png\" */ url(\"http://x\");"
      " c('\"'); d(\"e.png\"); f(R\"(// \"g.png\")\"); // \"h.png\"";
  EXPECT_EQ(NamesInText(StripComments(code)), (std::set<std::string>{"a.png", "e.png", "g.png"}));
}

TEST(Assets, EveryRequestedFileIsShipped) {
  const auto manifest = ManifestNames();
  ASSERT_GT(manifest.size(), 100u) << "tools/assets/manifest.txt is missing or cut short";
  std::set<std::string> wanted(manifest.begin(), manifest.end());
  for (const auto& n : NamesInSources()) wanted.insert(n);
  for (const auto& n : wanted) {
    EXPECT_TRUE(fs::is_regular_file(kAssets / n)) << "missing from assets/: " << n;
  }
}

TEST(Assets, EveryImageHasATwinAtTwiceItsSize) {
  int images = 0;
  for (const auto& e : fs::directory_iterator(kAssets)) {
    const std::string name = e.path().filename().string();
    if (!IsImage(name) || name.find("@2x.") != std::string::npos) continue;
    ++images;
    const auto one = ImageSize(e.path());
    ASSERT_TRUE(one) << "unreadable image header: " << name;
    const fs::path twin = Twin(e.path());
    if (!fs::exists(twin)) {
      ADD_FAILURE() << "no @2x twin for " << name;
      continue;
    }
    const auto two = ImageSize(twin);
    ASSERT_TRUE(two) << "unreadable image header: " << twin.filename();
    EXPECT_EQ(*two, (Size{one->w * 2, one->h * 2}))
        << twin.filename() << " is " << two->w << " x " << two->h << ", " << name << " is "
        << one->w << " x " << one->h;
  }
  EXPECT_GT(images, 100);
}

TEST(Assets, GlyphDescriptionsCoverTheCharsetInsideTheirSheets) {
  for (const char* stem : {"font_Small3_White", "SmokyGlass_Big_Grey"}) {
    SCOPED_TRACE(stem);
    const FontFile font = ParseFnt(ReadFile(kAssets / (std::string(stem) + ".fnt")));
    for (const auto& p : FontProblems(font)) ADD_FAILURE() << p;
    EXPECT_EQ(font.page, std::string(stem) + ".png");
    EXPECT_EQ(font.pages, 1);
    const auto sheet = ImageSize(kAssets / font.page);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(*sheet, (Size{font.scaleW, font.scaleH})) << "sheet size differs from scaleW/H";
    EXPECT_GT(font.base, 0);
    EXPECT_LE(font.base, font.lineHeight);
  }
}

}  // namespace

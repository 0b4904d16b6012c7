// Bad files where the game expects pictures, fonts and sounds, and outputs that cannot be
// written: each gives a message that says what is wrong, and the game goes on (a placeholder,
// no text, silence, a failed command).
#include <gtest/gtest.h>

#include <fstream>

#include "levelui/level.h"
#include "modules/game.h"
#include "platform/headless/headlesshost.h"
#include "platform/imageinfo.h"
#include "platform/openal/decode.h"
#include "platform/sdl/imageio.h"
#include "support.h"

namespace fs = std::filesystem;

namespace {

// Most significant byte first, the order PNG uses; each cast keeps the low eight bits, so 640
// (0x280) becomes 00 00 02 80.
std::string be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

// The length field counts the data alone, not the type or the checksum. The zero checksum is
// enough for tests that read just the header.
std::string pngChunk(const std::string& type, const std::string& data) {
  return be32(static_cast<uint32_t>(data.size())) + type + data + be32(0);  // CRC left out
}

// The start of a PNG file whose header claims `w` × `h` pixels (a few bytes however large it
// claims to be; its data never comes).
std::string claimedPng(uint32_t w, uint32_t h) {
  // The explicit length 5 keeps the zero bytes, at which a plain literal would end. With the two
  // sizes this makes the 13 bytes an IHDR holds: bit depth 8, colour type 6, then three zeros.
  const std::string ihdr = be32(w) + be32(h) + std::string("\x08\x06\x00\x00\x00", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) +
         pngChunk("IDAT", std::string(64, '\x5a'));
}

// A JPEG's first segments: SOI, an APP1 block of metadata, then the frame header.
std::string jpegHead(int w, int h, size_t metadata) {
  std::string s("\xFF\xD8", 2);
  s += std::string("\xFF\xE1", 2);
  // A segment's length includes its own two bytes, hence the + 2: 3000 bytes of metadata give
  // 3002, written as 0B BA. The field has 16 bits, so metadata may be at most 65533 bytes.
  s += static_cast<char>((metadata + 2) >> 8);
  s += static_cast<char>((metadata + 2) & 0xFF);
  s += std::string(metadata, 'm');
  s += std::string("\xFF\xC0\x00\x11\x08", 5);
  // JPEG stores the height before the width, the reverse of PNG, so a reader that mixed them up
  // would fail on the 760 × 1640 case.
  s += static_cast<char>(h >> 8);
  s += static_cast<char>(h & 0xFF);
  s += static_cast<char>(w >> 8);
  s += static_cast<char>(w & 0xFF);
  s += std::string(12, '\0');
  return s;
}

// Binary mode keeps the bytes as given, and the temporary stream closes at the end of the
// statement, so the file can be read at once.
void spit(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

// A runtime whose resources are a folder of the test's own, with the real image decoder and
// text rasterizer.
std::unique_ptr<plat::Runtime> runtimeOn(const fs::path& resources, const fs::path& docs) {
  plat::RuntimeConfig cfg;
  cfg.resources = resources;
  cfg.documents = docs;
  cfg.quietLog = true;
  plat::Services s;
  s.decoder = plat::sdl::makeImageDecoder();
  s.rasterizer = plat::sdl::makeTextRasterizer();
  return std::make_unique<plat::Runtime>(cfg, std::move(s));
}

}  // namespace

// [SECTION] image sizes, read before decoding

struct Header {
  // Also becomes the suffix of the test's name, so it must be unique and hold only letters and
  // digits.
  const char* name;
  std::string bytes;
  // Whether a size can be read at all; when false, w and h are not compared.
  bool known;
  int w, h;
};
// GoogleTest finds this by argument type and prints the name for a failing case instead of the raw
// bytes of the struct. It has to stay in the same namespace as Header.
void PrintTo(const Header& c, std::ostream* os) { *os << c.name; }

class ImageHeaders : public ::testing::TestWithParam<Header> {};

TEST_P(ImageHeaders, GiveTheSizeTheFileClaims) {
  const auto h = plat::readImageHeader(GetParam().bytes);
  // Past this line both sides agree, so an empty result below is the expected refusal and not a
  // failure.
  ASSERT_EQ(h.has_value(), GetParam().known);
  if (!h) return;
  EXPECT_EQ(h->width, GetParam().w);
  EXPECT_EQ(h->height, GetParam().h);
}

// The cuts are chosen by offset. Twenty bytes of PNG are the signature (8), the chunk length and
// type (8) and the width (4), so the height is missing. The JPEG's frame header starts at byte
// 3006, so 1000 bytes end inside the metadata. An oversized claim is still read here; refusing it
// is the job of imageTooLarge.
INSTANTIATE_TEST_SUITE_P(
    Files, ImageHeaders,
    ::testing::Values(Header{"Png", claimedPng(640, 940), true, 640, 940},
                      Header{"PngClaimingTooMuch", claimedPng(20000, 20000), true, 20000, 20000},
                      Header{"PngCutShort", claimedPng(64, 64).substr(0, 20), false, 0, 0},
                      Header{"JpegAfterItsMetadata", jpegHead(760, 1640, 3000), true, 760, 1640},
                      Header{"JpegCutShort", jpegHead(760, 1640, 3000).substr(0, 1000), false, 0,
                             0},
                      Header{"NeitherFormat", "GIF89a........", false, 0, 0},
                      Header{"Empty", "", false, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImageLimits, HoldWellAboveTheLargestAsset) {
  EXPECT_EQ(plat::imageTooLarge({"JPEG", 760, 1640}), "");
  EXPECT_EQ(plat::imageTooLarge({"PNG", 4096, 4096}), "");
  EXPECT_EQ(plat::imageTooLarge({"PNG", 20000, 20000}),
            "it claims 20000 × 20000 pixels, more than the 4096 × 4096 the game takes");
  // One pixel over on a single side is refused although the area is tiny, so the limit applies to
  // each side and not to the pixel count. A side of zero is refused too.
  EXPECT_NE(plat::imageTooLarge({"PNG", 4097, 1}), "");
  EXPECT_NE(plat::imageTooLarge({"PNG", 0, 10}), "");
}

// A progressive JPEG's scans, counted from its bytes before anything is decoded: the data of a
// scan may hold stuffed 0xFF bytes and restart markers, which start no scan.
std::string jpegOfScans(int scans) {
  // Start of image; a progressive frame of 64 × 64 pixels and three components.
  std::string s(
      "\xFF\xD8\xFF\xC2\x00\x11\x08\x00\x40\x00\x40\x03"
      "\x01\x11\x00\x02\x11\x01\x03\x11\x01",
      21);
  for (int i = 0; i < scans; ++i) {
    s += std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10);
    // Besides a stuffed byte and two restart markers, this has an extra 0xFF in front of the
    // second marker: JPEG allows such fill bytes, and the count must not be thrown off by them.
    s += std::string("\x12\xFF\x00\x34\xFF\xD0\x56\xFF\xFF\xD1\x78", 11);
  }
  return s + std::string("\xFF\xD9", 2);
}

TEST(ImageLimits, AJpegOfMoreScansThanTheGameDecodesIsRefusedUndecoded) {
  // Covers counts below the limit, exactly on it and above it; the integer division gives 130.
  for (int scans : {1, 10, plat::ImageLimits::kMaxJpegScans, 130294 / 1000}) {
    const auto h = plat::readImageHeader(jpegOfScans(scans));
    ASSERT_TRUE(h);
    EXPECT_EQ(h->scans, scans);
    EXPECT_EQ(plat::imageTooLarge(*h).empty(), scans <= plat::ImageLimits::kMaxJpegScans) << scans;
  }
  // 2048 × 2048 is within the size limit, so the scan count alone causes the refusal, at the first
  // count past 40.
  EXPECT_EQ(plat::imageTooLarge({"JPEG", 2048, 2048, 41}),
            "it is a JPEG of 41 scans, more than the 40 the game decodes");
  testing_support::TempDir res, docs;
  auto rt = runtimeOn(res.path(), docs.path());
  std::string why;
  EXPECT_FALSE(rt->display.decodesAsImage(jpegOfScans(130), 2048, &why));
  EXPECT_EQ(why, "it is a JPEG of 130 scans, more than the 40 the game decodes");
  // The shipped JPEG decodes as before.
  std::ifstream in(fs::path(MERIWEN_ASSETS_DIR) / "bg3.jpg", std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string bg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(rt->display.decodesAsImage(bg, 4096, &why)) << why;
}

TEST(BadImages, AreDrawnAsPlaceholdersWithTheReason) {
  testing_support::TempDir res, docs;
  spit(res.path() / "huge.png", claimedPng(20000, 20000));
  spit(res.path() / "fake.png", "not a picture at all");
  fs::copy_file(fs::path(MERIWEN_ASSETS_DIR) / "candya.png", res.path() / "fine.png");
  auto rt = runtimeOn(res.path(), docs.path());
  for (const char* name : {"huge.png", "fake.png"}) {
    // A bad file still yields a texture object, so callers can draw it without a null check.
    EXPECT_TRUE(rt->display.texture(name)->isPlaceholder()) << name;
  }
  EXPECT_TRUE(
      rt->log.contains("image \"huge.png\" cannot be used (huge.png: it claims 20000 × "
                       "20000 pixels, more than the 4096 × 4096 the game takes)"));
  EXPECT_TRUE(
      rt->log.contains("image \"fake.png\" cannot be used (fake.png: it is not a PNG or "
                       "JPEG image)"));
  EXPECT_FALSE(rt->display.texture("fine.png")->isPlaceholder());
}

// [SECTION] the system font

TEST(SystemFont, MissingOrJunkIsSaidOnceAndTextsStayBlank) {
  // Each pass has its own folders and runtime, so the log of the first cannot add to the count of
  // the second.
  for (const bool junk : {false, true}) {
    testing_support::TempDir res, docs;
    fs::create_directories(res.path() / "fonts");
    if (junk) spit(res.path() / "fonts/systemfont.ttf", "this is no font");
    auto rt = runtimeOn(res.path(), docs.path());
    auto t = rt->display.newText(nullptr, "Notification", 160, 200, 17);
    // A second text needs the same font, which is what shows that the message is not repeated.
    rt->display.newText(nullptr, "again", 160, 220, 17);
    EXPECT_EQ(t->width(), 0);
    int said = 0;
    // The comparison adds 1 for a line that mentions the font and 0 otherwise.
    for (const auto& l : rt->log.lines()) said += l.find("the system font") != std::string::npos;
    EXPECT_EQ(said, 1) << junk;
    EXPECT_TRUE(rt->log.contains(junk ? "cannot be used (it is not a font that can be read"
                                      : "cannot be used (there is no such file)"))
        << rt->log.lines().back();
  }
}

// [SECTION] sounds

TEST(BadSounds, SayWhatIsWrongWithTheFile) {
  testing_support::TempDir dir;
  const fs::path cut = dir.path() / "cut.mp3";
  std::ifstream in(fs::path(MERIWEN_ASSETS_DIR) / "ambience1.mp3", std::ios::binary);
  // Sized beforehand because read() fills existing storage and does not grow the string.
  std::string head(100, '\0');
  in.read(head.data(), 100);
  spit(cut, head);
  spit(dir.path() / "empty.ogg", "");
  plat::openal::Pcm16 pcm;
  std::string why;
  // The same pcm and why serve all four calls, so each exact comparison also shows that a failure
  // replaces the previous reason.
  EXPECT_FALSE(plat::openal::decodeFile(cut.string(), pcm, why));
  EXPECT_EQ(why, "it is not a sound file that can be decoded (damaged or cut short)");
  EXPECT_FALSE(plat::openal::decodeFile((dir.path() / "empty.ogg").string(), pcm, why));
  EXPECT_EQ(why, "the file is empty");
  EXPECT_FALSE(plat::openal::decodeFile((dir.path() / "none.ogg").string(), pcm, why));
  EXPECT_EQ(why, "cannot open it: No such file or directory");
  EXPECT_FALSE(plat::openal::decodeFile(dir.path().string(), pcm, why));
  EXPECT_EQ(why, "it is not a regular file");
}

// [SECTION] outputs and commands

TEST(Screenshot, ToAFullDeviceFailsWithTheReason) {
  testing_support::TempDir docs;
  plat::RuntimeConfig cfg;
  cfg.resources = MERIWEN_ASSETS_DIR;
  cfg.documents = docs.path();
  cfg.quietLog = true;
  plat::HeadlessHost host(cfg);
  std::string why;
  // On Linux /dev/full opens normally and fails writes with ENOSPC, so the error appears only once
  // data is written out. A check of the open alone would miss it.
  EXPECT_FALSE(host.screenshot("/dev/full", &why));
  EXPECT_EQ(why, "No space left on device");
  // The parent folders do not exist and are not created, so this one fails on the path instead.
  EXPECT_FALSE(host.screenshot((docs.path() / "no/such/folder.png").string(), &why));
  EXPECT_EQ(why, "No such file or directory");
  ASSERT_TRUE(host.screenshot((docs.path() / "ok.png").string(), &why)) << why;
  EXPECT_GT(fs::file_size(docs.path() / "ok.png"), 100u);
}

TEST(PlayCommand, NamesTheAlertThatHoldsTheScreen) {
  testing_support::TempDir docs;
  auto rt = testing_support::makeRuntime(docs.path());
  meriwen::Game game(*rt, meriwen::GameOptions{});
  game.skipSplash();
  game.level->jumpstart("1", 1);
  rt->alerts.show("Notification", "Internet connectivity is required", {"OK"}, nullptr);
  // playLevel returns the reason it refused, or an empty string when play started, as after the
  // answer below.
  EXPECT_EQ(game.playLevel(),
            "cannot press play: an alert is open (\"Notification\": \"Internet connectivity is "
            "required\"); answer it first with answer N");
  // Answers count from 1, so this picks "OK", the alert's one button.
  rt->alerts.answer(1);
  EXPECT_EQ(game.playLevel(), "");
}

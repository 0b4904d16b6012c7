// Bitmap-font charsets, the BMFont reader and bitmap text layout.
#include "platform/bitmapfont.h"

#include <algorithm>
#include <sstream>

#include "platform/displayfactory.h"
#include "platform/files.h"
#include "platform/log.h"

namespace plat {

// [SECTION] UTF-8

namespace {

// The code point at `i`, moving `i` past it (a bad byte is U+FFFD and one byte long).
char32_t nextCodepoint(const std::string& s, size_t& i) {
  // The byte is read unchecked, so `i` must be below the size; the loops that call this test it
  // first.
  const unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    ++i;
    return c;
  }
  // The top bits of the lead byte give the length: 110 is two bytes, 1110 three, 11110 four. A
  // stray continuation byte or any other pattern gives 0. Sequences cut off by the end of the
  // string are refused with them, so the loop below can't read past the end.
  const int len = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + static_cast<size_t>(len) > s.size()) {
    ++i;
    return 0xFFFD;
  }
  // Drops the length bits and keeps the payload. For the bytes C3 A9, C3 leaves 3, then 3 << 6
  // plus 0x29 gives U+00E9.
  char32_t cp = len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  for (int k = 1; k < len; ++k) {
    const unsigned char d = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
    // Steps over the lead byte alone, so the byte that broke the sequence is decoded in its own
    // right: C3 41 gives U+FFFD and then "A".
    if ((d >> 6) != 2) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (d & 0x3F);
  }
  i += static_cast<size_t>(len);
  return cp;
}

}  // namespace

std::u32string utf8ToCodepoints(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) out.push_back(nextCodepoint(s, i));
  return out;
}

// [SECTION] BMFont text format

namespace {

// Splits `key=value key="quoted value"` pairs of one line after its tag.
std::map<std::string, std::string> pairsOf(const std::string& line, std::string& tag) {
  std::map<std::string, std::string> kv;
  size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  size_t j = i;
  while (j < line.size() && line[j] != ' ') ++j;
  tag = line.substr(i, j - i);
  i = j;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= line.size()) break;
    size_t eq = line.find('=', i);
    if (eq == std::string::npos) break;
    std::string key = line.substr(i, eq - i);
    i = eq + 1;
    std::string val;
    // Quotes let a value hold spaces. Without a closing quote the value runs to the end of the
    // line, and `i` then lands past the end, which the loop test accepts.
    if (i < line.size() && line[i] == '"') {
      size_t end = line.find('"', i + 1);
      if (end == std::string::npos) end = line.size();
      val = line.substr(i + 1, end - i - 1);
      i = end + 1;
    } else {
      size_t end = i;
      while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
      val = line.substr(i, end - i);
      i = end;
    }
    kv[key] = val;
  }
  return kv;
}

// False for a missing key, for text that isn't a number or overflows an int (`stoi` throws), and
// for trailing characters. With "12px" `out` has already become 12 when false comes back, so
// callers must not use it after a failure.
bool toInt(const std::map<std::string, std::string>& kv, const char* key, int& out) {
  auto it = kv.find(key);
  if (it == kv.end()) return false;
  try {
    size_t used = 0;
    out = std::stoi(it->second, &used);
    return used == it->second.size();
  } catch (...) {
    return false;
  }
}

}  // namespace

// Fills `out` as it reads, so a failure can leave it partly filled; `registerCharset` therefore
// passes a temporary. Lines with tags other than common and char are ignored.
bool parseBmfont(const std::string& text, Charset& out, std::string* error) {
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  bool sawCommon = false;
  while (std::getline(in, line)) {
    ++lineNo;
    std::string tag;
    auto kv = pairsOf(line, tag);
    if (tag == "common") {
      if (!toInt(kv, "lineHeight", out.lineHeight) || !toInt(kv, "base", out.base)) {
        if (error) *error = "line " + std::to_string(lineNo) + ": common needs lineHeight and base";
        return false;
      }
      sawCommon = true;
    } else if (tag == "char") {
      int id = 0;
      Glyph g;
      if (!toInt(kv, "id", id) || !toInt(kv, "x", g.x) || !toInt(kv, "y", g.y) ||
          !toInt(kv, "width", g.w) || !toInt(kv, "height", g.h) ||
          !toInt(kv, "xoffset", g.xoffset) || !toInt(kv, "yoffset", g.yoffset) ||
          !toInt(kv, "xadvance", g.xadvance) || id < 0 || g.w < 0 || g.h < 0) {
        if (error) *error = "line " + std::to_string(lineNo) + ": broken char entry";
        return false;
      }
      // A repeated id replaces the earlier glyph.
      out.glyphs[static_cast<char32_t>(id)] = g;
    }
  }
  if (!sawCommon) {
    if (error) *error = "no common line";
    return false;
  }
  return true;
}

// [SECTION] charset registry

const Charset::Entry* Charset::lookup(char32_t c, Entry& scratch) const {
  // Entries below 128 come straight from the table. For the rest the result points at `scratch`,
  // so it holds only until the caller's next lookup with the same scratch.
  if (c < 128 && !ascii_.empty()) {
    const Entry& e = ascii_[c];
    return e.present ? &e : nullptr;
  }
  auto it = glyphs.find(c);
  if (it == glyphs.end()) return nullptr;
  scratch.glyph = it->second;
  auto o = offsets.find(c);
  scratch.offset = o == offsets.end() ? 0 : o->second;
  scratch.present = true;
  return &scratch;
}

void Charset::index() {
  // Starting from blank entries makes glyphs that have left the map disappear from the table too.
  ascii_.assign(128, Entry{});
  for (const auto& [c, g] : glyphs) {
    if (c >= 128) continue;
    ascii_[c].glyph = g;
    ascii_[c].present = true;
  }
  for (const auto& [c, off] : offsets) {
    // An offset without a glyph leaves `present` false, so `lookup` still reports the character as
    // lacking.
    if (c < 128) ascii_[c].offset = off;
  }
}

// Creates the charset on first use, so offsets, scale and space width may be set before the sheet
// is registered. Later calls change the same object, which existing texts share.
std::shared_ptr<Charset> BitmapFonts::get(const std::string& name) {
  auto& cs = sets_[name];
  if (!cs) {
    cs = std::make_shared<Charset>();
    cs->name = name;
  }
  return cs;
}

bool BitmapFonts::registerCharset(const std::string& name, const std::string& sheetImage,
                                  const std::string& description, const std::string& characters) {
  auto cs = get(name);
  cs->sheet = display_.texture(sheetImage);
  const std::string fnt = description + ".fnt";
  auto text = files_.read(fnt, BaseDir::resource);
  if (!text) {
    log_.error("charset " + name + ": cannot read glyph description " + fnt);
    return false;
  }
  // Parsing into a temporary keeps a broken description from touching the metrics and glyphs
  // already held.
  Charset parsed;
  std::string err;
  if (!parseBmfont(*text, parsed, &err)) {
    log_.error("charset " + name + ": " + fnt + ": " + err);
    return false;
  }
  cs->lineHeight = parsed.lineHeight;
  cs->base = parsed.base;
  cs->glyphs.clear();
  // Keep only the characters the sheet is said to hold.
  for (char32_t c : utf8ToCodepoints(characters)) {
    auto it = parsed.glyphs.find(c);
    if (it != parsed.glyphs.end()) {
      cs->glyphs[c] = it->second;
    } else {
      log_.warn("charset " + name + ": " + fnt + " has no glyph for a listed character");
    }
  }
  // The space is taken from the full description, so it needn't be among `characters`. A width set
  // earlier wins, unless it is 0.
  if (auto sp = parsed.glyphs.find(U' '); sp != parsed.glyphs.end() && cs->spaceWidth == 0) {
    cs->spaceWidth = sp->second.xadvance;
  }
  // Must follow the glyph changes: lookups below 128 read the table and would miss them otherwise.
  cs->index();
  return true;
}

void BitmapFonts::setOffsets(const std::string& name, const std::map<char32_t, double>& offsets) {
  auto cs = get(name);
  // Merges: characters not named in `offsets` keep the offset they had.
  for (auto& [c, v] : offsets) cs->offsets[c] = v;
  cs->index();
}

void BitmapFonts::setScale(const std::string& name, double scale) { get(name)->scale = scale; }

void BitmapFonts::setSpaceWidth(const std::string& name, double width) {
  get(name)->spaceWidth = width;
}

std::shared_ptr<const Charset> BitmapFonts::find(const std::string& name) const {
  auto it = sets_.find(name);
  return it == sets_.end() ? nullptr : it->second;
}

std::shared_ptr<BitmapText> BitmapFonts::newText(const GroupRef& parent, const std::string& charset,
                                                 const std::string& text) {
  auto cs = find(charset);
  if (!cs) {
    log_.once("charset " + charset, "unknown charset \"" + charset + "\"");
    // Registers an empty charset under the name, so the text has something to hold and draws no
    // glyphs. If the name is registered later, that fills this same object.
    cs = get(charset);
  }
  auto t = BitmapText::create(cs, text);
  (parent ? parent : display_.stage())->insert(t);
  return t;
}

void BitmapFonts::deleteText(const std::shared_ptr<BitmapText>& t) {
  if (!t) return;
  t->isBitmapText = false;
  t->removeSelf();
}

// [SECTION] bitmap text

std::shared_ptr<BitmapText> BitmapText::create(std::shared_ptr<const Charset> cs,
                                               std::string text) {
  auto t = makeDisplay<BitmapText>();
  t->charset_ = std::move(cs);
  t->text_ = std::move(text);
  t->stale_ = true;
  return t;
}

// An unchanged text returns early, so setting the same score every frame costs no new layout.
void BitmapText::setText(const std::string& t) {
  if (isRemoved() || t == text_) return;
  text_ = t;
  stale_ = true;
}

void BitmapText::setAlign(Align a) {
  align_ = a;
  // The anchor follows the alignment, so the object's x is the left edge, middle or right edge of
  // the block. A right-aligned block 100 wide spans -100 to 0.
  anchorX = a == Align::center ? 0.5 : a == Align::left ? 0.0 : 1.0;
  stale_ = true;
}

void BitmapText::setBackground(TextureRef image, double padX, double padY, double capScale,
                               double capX, double capY) {
  if (!image) {
    background_.reset();
    return;
  }
  background_ =
      std::make_shared<Background>(Background{std::move(image), padX, padY, capScale, capX, capY});
}

void BitmapText::onRemoved() {
  layOut();  // a removed text keeps its size, and drops its glyphs
  placed_.clear();
  background_.reset();
}

void BitmapText::relayout() const {
  stale_ = false;
  placed_.clear();
  blockW_ = blockH_ = 0;
  lines_ = 0;
  if (!charset_) return;
  const Charset& cs = *charset_;
  const double k = cs.scale;
  const double lineH = cs.lineHeight * k;
  // Two passes over the text ("|" starts a new line): the width of every line, then the glyphs,
  // each line set off for the alignment. Nothing is allocated but the layout itself.
  widths_.clear();
  // Reused for each lookup in both passes, which is why an entry is read before the next one is
  // fetched.
  Charset::Entry scratch;
  double w = 0;
  for (size_t i = 0; i < text_.size();) {
    const char32_t c = nextCodepoint(text_, i);
    if (c == U'|') {
      widths_.push_back(w);
      w = 0;
    } else if (c == U' ') {
      w += cs.spaceWidth * k;
    } else if (const Charset::Entry* e = cs.lookup(c, scratch)) {
      w += e->glyph.xadvance * k;
    }
  }
  // The last line has no "|" after it. This also gives an empty text one line of width 0, so
  // `startOf(0)` is valid and the block is one line high.
  widths_.push_back(w);
  for (double lw : widths_) blockW_ = std::max(blockW_, lw);
  lines_ = static_cast<int>(widths_.size());
  blockH_ = lineH * static_cast<double>(widths_.size());
  // With a block 100 wide, a line of 60 starts at 20 when centred and at 40 when right-aligned.
  auto startOf = [&](size_t li) {
    if (align_ == Align::center) return (blockW_ - widths_[li]) / 2;
    if (align_ == Align::right) return blockW_ - widths_[li];
    return 0.0;
  };
  size_t li = 0;
  double pen = startOf(0), top = 0;
  for (size_t i = 0; i < text_.size();) {
    const char32_t c = nextCodepoint(text_, i);
    if (c == U'|') {
      // Stays in range because the first pass stored one width for each "|" and one more for the
      // last line.
      pen = startOf(++li);
      top = lineH * static_cast<double>(li);
      continue;
    }
    if (c == U' ') {
      pen += cs.spaceWidth * k;
      continue;
    }
    const Charset::Entry* e = cs.lookup(c, scratch);
    // Skipped here as in the width pass; the two passes must agree on every advance or the
    // alignment drifts.
    if (!e) continue;
    const Glyph& g = e->glyph;
    placed_.push_back(
        Placed{c, pen + g.xoffset * k, top + (g.yoffset + e->offset) * k, g.w * k, g.h * k, g});
    pen += g.xadvance * k;
  }
}

Bounds BitmapText::blockBounds() const {
  layOut();
  // Puts the anchor point at local (0, 0): with both anchors at 0.5, a block of 100 by 20 runs
  // from -50 to 50 and from -10 to 10.
  const double x0 = -anchorX * blockW_, y0 = -anchorY * blockH_;
  return Bounds::of(x0, y0, x0 + blockW_, y0 + blockH_);
}

Bounds BitmapText::localBounds() const {
  Bounds b = blockBounds();
  if (background_) {
    b = Bounds::of(b.xMin - background_->padX, b.yMin - background_->padY,
                   b.xMax + background_->padX, b.yMax + background_->padY);
  }
  if (b.width() <= 0 && b.height() <= 0) return Bounds{};
  return b;
}

void BitmapText::emit(DrawContext& ctx, const Affine& world, float alpha) const {
  // The fill colour tints the glyphs; the background below takes just the alpha.
  const Color col{fill.r, fill.g, fill.b, fill.a * alpha};
  if (background_ && background_->image) {
    const Texture& t = *background_->image;
    const Bounds b = localBounds();
    const double pw = t.pointWidth(), ph = t.pointHeight();
    // Corners are held to half the image here and to half the block below, so opposite corners
    // can't overlap. With capX 10 and capScale 0.5 a corner is 5 units wide, but 4 in a block 8
    // wide.
    const double cx = std::min(background_->capX, pw / 2), cy = std::min(background_->capY, ph / 2);
    const double dx = std::min(cx * background_->capScale, b.width() / 2);
    const double dy = std::min(cy * background_->capScale, b.height() / 2);
    const double xs[4] = {b.xMin, b.xMin + dx, b.xMax - dx, b.xMax};
    const double ys[4] = {b.yMin, b.yMin + dy, b.yMax - dy, b.yMax};
    const float us[4] = {0, float(cx / pw), float(1 - cx / pw), 1};
    const float vs[4] = {0, float(cy / ph), float(1 - cy / ph), 1};
    const Color bg{1, 1, 1, alpha};
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) {
        // Skips empty cells, such as the middle column when the two corners already fill the
        // width.
        if (xs[c + 1] <= xs[c] || ys[r + 1] <= ys[r]) continue;
        texturedQuad(ctx, world, &t, xs[c], ys[r], xs[c + 1], ys[r + 1], us[c], vs[r], us[c + 1],
                     vs[r + 1], bg, blendMode);
      }
    }
  }
  if (!charset_ || !charset_->sheet) return;
  const Texture& sheet = *charset_->sheet;
  // Glyph rectangles are in 1x pixels, so `k` scales them to the loaded sheet. For a sheet 256
  // points and 512 pixels wide `k` is 2, and a glyph at x 30 is sampled from 60 / 512.
  const double k = sheet.pointWidth() > 0 ? sheet.pixelWidth() / sheet.pointWidth() : 1;
  const double tw = sheet.pixelWidth(), th = sheet.pixelHeight();
  // Must come before the loop, since this call brings `placed_` up to date. It leaves out the
  // background's padding, which must not shift the glyphs.
  const Bounds bb = blockBounds();
  for (size_t i = 0; i < placed_.size(); ++i) {
    const Placed& p = placed_[i];
    const Glyph& g = p.glyph;
    const double x0 = bb.xMin + p.x, y0 = bb.yMin + p.y;
    texturedQuad(ctx, world, &sheet, x0, y0, x0 + p.w, y0 + p.h, float(g.x * k / tw),
                 float(g.y * k / th), float((g.x + g.w) * k / tw), float((g.y + g.h) * k / th), col,
                 blendMode);
  }
}

}  // namespace plat

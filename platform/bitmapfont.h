// The bitmap-font text package. A charset is registered from a glyph sheet image and its glyph
// description (the BMFont text format, "NAME.fnt" beside the sheet; coordinates are pixels of
// the 1x sheet). A charset has per-character vertical offsets, a scale and a space width.
//
// A BitmapText object draws one text in one charset: "|" starts a new line; `align` sets both
// the horizontal origin and the flow of the lines ("CENTER", "LEFT", "RIGHT"); the block is
// centred vertically on the object's position (anchorY). A character the charset lacks is
// skipped. An optional stretchable background is drawn behind the text, given by an image and
// five numbers (padX, padY, capScale, capX, capY): the background covers the text block grown
// by padX left and right and padY above and below (in the text's own units); it is drawn as a
// nine-slice of the image whose corners are capX by capY pixels of the 1x image, drawn at
// capScale units a pixel; the edges and the middle stretch.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/pixmap.h"

namespace plat {

class Display;
class Files;
class Log;

struct Glyph {
  int x = 0, y = 0, w = 0, h = 0;
  int xoffset = 0, yoffset = 0, xadvance = 0;
};

struct Charset {
  std::string name;
  TextureRef sheet;
  int lineHeight = 0, base = 0;
  std::map<char32_t, Glyph> glyphs;
  std::map<char32_t, double> offsets;  // extra vertical offset per character, positive = down
  double scale = 1;
  double spaceWidth = 0;  // advance of " " (0: the description's own, if any)

  // A glyph and its vertical offset, as a text lays it out.
  struct Entry {
    Glyph glyph;
    double offset = 0;
    bool present = false;
  };
  // The glyph of `c`, or null: a flat table for the first 128 characters once `index` has
  // run (the registry runs it after every change it makes), the maps otherwise.
  const Entry* lookup(char32_t c, Entry& scratch) const;
  // Rebuilds the flat table from `glyphs` and `offsets`.
  void index();

 private:
  std::vector<Entry> ascii_;  // empty until indexed
};

// Parses a BMFont text description. Returns false and sets `error` for a broken file.
bool parseBmfont(const std::string& text, Charset& out, std::string* error);

class BitmapText : public DisplayObject {
 public:
  enum class Align { center, left, right };
  static std::shared_ptr<BitmapText> create(std::shared_ptr<const Charset> cs, std::string text);

  // Fields the game's helpers set: the marker for clean-up and the creation scale.
  bool isBitmapText = false;
  double scale = 1;

  const std::string& text() const { return text_; }
  void setText(const std::string& t);
  Align align() const { return align_; }
  void setAlign(Align a);
  void setBackground(TextureRef image, double padX, double padY, double capScale, double capX,
                     double capY);
  void clearBackground() { background_.reset(); }
  const std::shared_ptr<const Charset>& charset() const { return charset_; }
  // Size of the text block in the text's own units (before xScale/yScale).
  double blockWidth() const {
    layOut();
    return blockW_;
  }
  double blockHeight() const {
    layOut();
    return blockH_;
  }
  int lineCount() const {
    layOut();
    return lines_;
  }

  // Where each drawn glyph lands, in local units (for tests and tools).
  struct Placed {
    char32_t ch;
    double x, y, w, h;
    Glyph glyph;  // a copy: the layout never points into the charset
  };
  const std::vector<Placed>& layout() const {
    layOut();
    return placed_;
  }

  Bounds localBounds() const override;
  void emit(DrawContext& ctx, const Affine& world, float alpha) const override;

 protected:
  BitmapText() = default;
  void onRemoved() override;

 private:
  struct Background {
    TextureRef image;
    double padX, padY, capScale, capX, capY;
  };
  // A text is laid out when something first reads its layout (its size, bounds or glyphs, or
  // drawing it), not each time it changes: a ticking score changes every frame, and headless
  // nothing may look at it in between.
  void layOut() const {
    if (stale_) relayout();
  }
  void relayout() const;
  Bounds blockBounds() const;

  std::shared_ptr<const Charset> charset_;
  std::string text_;
  Align align_ = Align::center;
  mutable bool stale_ = false;
  mutable std::vector<Placed> placed_;
  mutable std::vector<double> widths_;  // of each line, kept between layouts
  mutable double blockW_ = 0, blockH_ = 0;
  mutable int lines_ = 0;
  std::shared_ptr<Background> background_;
};

// The registry of charsets.
class BitmapFonts {
 public:
  BitmapFonts(Display& display, Files& files, Log& log)
      : display_(display), files_(files), log_(log) {}
  // Registers `name` from a sheet image ("font.png") and its description base name ("font");
  // `characters` lists the characters the sheet holds. Returns false (and logs) on failure;
  // the charset then exists but draws nothing.
  bool registerCharset(const std::string& name, const std::string& sheetImage,
                       const std::string& description, const std::string& characters);
  void setOffsets(const std::string& name, const std::map<char32_t, double>& offsets);
  void setScale(const std::string& name, double scale);
  void setSpaceWidth(const std::string& name, double width);
  std::shared_ptr<const Charset> find(const std::string& name) const;

  // A new text object in `parent` (the stage when null).
  std::shared_ptr<BitmapText> newText(const GroupRef& parent, const std::string& charset,
                                      const std::string& text);
  // Deletes a text through the package: it leaves the tree and loses its marker.
  static void deleteText(const std::shared_ptr<BitmapText>& t);

 private:
  std::shared_ptr<Charset> get(const std::string& name);
  Display& display_;
  Files& files_;
  Log& log_;
  std::map<std::string, std::shared_ptr<Charset>> sets_;
};

// Decodes UTF-8 into code points (invalid bytes become U+FFFD).
std::u32string utf8ToCodepoints(const std::string& s);

}  // namespace plat

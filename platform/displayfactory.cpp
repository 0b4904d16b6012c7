// Display object construction and the image cache.
#include "platform/displayfactory.h"

#include <algorithm>
#include <cmath>

#include "platform/imageinfo.h"

namespace plat {

// Builds images, shapes, texts and sprites, puts each one in the tree, and keeps the textures they
// draw from. A texture is looked up by directory and plain name, loaded on the first request in
// the file that fits the content scale, and replaced by a cached placeholder when nothing can be
// read. A change of scale swaps pixels inside the cached textures, so their holders need no new
// reference. Sprites and system texts are also listed weakly, so that frames can advance the
// former and a new scale can redraw the latter; the tree and the callers own them. A content scale
// that is not above zero counts as 1.
Display::Display(Files& files, Log& log, std::shared_ptr<ImageDecoder> decoder,
                 std::shared_ptr<TextRasterizer> raster, double contentScale)
    : files_(files),
      log_(log),
      decoder_(std::move(decoder)),
      raster_(std::move(raster)),
      contentScale_(contentScale > 0 ? contentScale : 1),
      stage_(Group::create()),
      overlay_(Group::create()) {}

// The object is taken as a reference of its own, so callers pass a copy and still have theirs to
// return. It lands on top of the group's earlier children.
void Display::place(const GroupRef& parent, DisplayRef obj) {
  (parent ? parent : stage_)->insert(std::move(obj));
}

GroupRef Display::newGroup(const GroupRef& parent) {
  GroupRef g = Group::create();
  place(parent, g);
  return g;
}

TextureRef Display::placeholder(const std::string& name) {
  // Magenta and white checks: impossible to mistake for real art.
  Pixmap px(8, 8);
  // Each check is 2 by 2 pixels: (0, 0) gives an even sum and is magenta, (2, 0) an odd one and is
  // white. The 8 pixels are stretched over 32 points, so a check shows 8 points wide.
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      uint8_t* p = px.at(x, y);
      const bool m = ((x / 2) + (y / 2)) % 2 == 0;
      p[0] = 255;
      p[1] = m ? 0 : 255;
      p[2] = m ? 255 : 255;
      p[3] = 255;
    }
  }
  auto t = std::make_shared<Texture>(std::make_shared<const Pixmap>(std::move(px)), 32, 32, name);
  t->markPlaceholder();
  return t;
}

namespace {

std::string hiResName(const std::string& name) {
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? name + "@2x" : name.substr(0, dot) + "@2x" + name.substr(dot);
}

}  // namespace

void Display::prefetch(const std::vector<std::string>& names, BaseDir dir) {
  if (!decoder_) return;
  std::vector<std::string> paths;
  for (const std::string& name : names) {
    // A name already cached is passed over, even one cached as a placeholder, since `texture`
    // would not read its file again.
    if (!Files::isSafeName(name) || cache_[static_cast<int>(dir)].contains(name)) {
      continue;
    }
    std::string file = name;
    if (uses2x() && files_.exists(hiResName(name), dir)) file = hiResName(name);
    if (files_.exists(file, dir)) paths.push_back(files_.path(file, dir).string());
  }
  decoder_->prefetch(paths);
}

TextureRef Display::texture(const std::string& name, BaseDir dir) {
  auto& cache = cache_[static_cast<int>(dir)];
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  TextureRef tex;
  std::string why;
  if (Files::isSafeName(name) && decoder_) {
    // Loads `file` with `k` pixels to a point, or gives null. A missing file leaves `why` empty,
    // while one that fails to decode fills it, which decides the wording of the log line below.
    auto tryLoad = [&](const std::string& file, double k) -> TextureRef {
      if (!files_.exists(file, dir)) return nullptr;
      std::string err;
      Pixmap px = decoder_->decode(files_.path(file, dir).string(), &err);
      if (px.width <= 0 || px.height <= 0) {
        // The first failure is kept, so a broken "@2x" file is still named when the plain file
        // fails as well.
        if (why.empty()) why = file + ": " + (err.empty() ? "it cannot be decoded" : err);
        return nullptr;
      }
      // The size in points does not depend on the file chosen: 200 by 100 pixels at `k` 2 and 100
      // by 50 at `k` 1 both give 100 by 50 points. It is read before `px` is moved away.
      const double w = px.width / k, h = px.height / k;
      return std::make_shared<Texture>(std::make_shared<const Pixmap>(std::move(px)), w, h, name);
    };
    if (uses2x()) tex = tryLoad(hiResName(name), 2.0);
    if (!tex) tex = tryLoad(name, 1.0);
  }
  if (!tex) {
    log_.once("missing image " + name,
              why.empty()
                  ? "missing image \"" + name + "\": drawn as a placeholder"
                  : "image \"" + name + "\" cannot be used (" + why + "): drawn as a placeholder");
    missing_.push_back(name);
    tex = placeholder(name);
  }
  // Placeholders are cached too, so a missing file is not looked for at each request; `forget` is
  // what makes the next request try again.
  cache.insert_or_assign(name, tex);
  return tex;
}

TextureRef Display::textureFromPixels(Pixmap px, double pointW, double pointH,
                                      const std::string& name) {
  return std::make_shared<Texture>(std::make_shared<const Pixmap>(std::move(px)), pointW, pointH,
                                   name);
}

void Display::setContentScale(double scale) {
  // Written as a negation so that NaN is refused along with zero and negative scales.
  if (!(scale > 0) || scale == contentScale_) return;
  const bool was2x = uses2x();
  contentScale_ = scale;
  if (uses2x() != was2x) reloadArt();
  // Only live texts stay listed, which is why the loop below uses the locked pointer without a
  // null test.
  std::erase_if(texts_, [](const std::weak_ptr<SystemText>& w) { return w.expired(); });
  for (const auto& w : texts_) {
    const auto t = w.lock();
    const double r = scale / t->pixelsPerPoint();
    // The ratio is taken against the text's own scale, so small steps add up: a text made at 2 is
    // kept at 2.4 (1.2) but redrawn at 2.6 (1.3).
    if (r > 1.25 || r < 0.8) t->setPixelsPerPoint(scale);
  }
}

void Display::reloadArt() {
  if (!decoder_) return;
  const BaseDir dirs[] = {BaseDir::resource, BaseDir::documents, BaseDir::config, BaseDir::cache};
  // The files wanted now, decoded side by side in the background first.
  std::vector<std::string> paths;
  for (const BaseDir dir : dirs) {
    for (const auto& [name, tex] : cache_[static_cast<int>(dir)]) {
      if (tex->isPlaceholder()) continue;
      const std::string file = uses2x() ? hiResName(name) : name;
      if (files_.exists(file, dir)) paths.push_back(files_.path(file, dir).string());
    }
  }
  decoder_->prefetch(paths);
  for (const BaseDir dir : dirs) {
    for (const auto& [name, tex] : cache_[static_cast<int>(dir)]) {
      if (tex->isPlaceholder()) continue;
      const double k = uses2x() ? 2.0 : 1.0;
      const std::string file = uses2x() ? hiResName(name) : name;
      // Already from that file (an image without an "@2x" file, for one), or none to take.
      if (std::abs(tex->pixelWidth() / tex->pointWidth() - k) < 0.01 || !files_.exists(file, dir)) {
        continue;
      }
      Pixmap px = decoder_->decode(files_.path(file, dir).string());
      // On a failed decode the texture keeps its present pixels, and the picture still draws at
      // the old resolution.
      if (px.width <= 0 || px.height <= 0) continue;
      // A file whose size does not match the picture it stands for is not taken.
      if (std::abs(px.width / k - tex->pointWidth()) > 1 ||
          std::abs(px.height / k - tex->pointHeight()) > 1) {
        continue;
      }
      // The textures were made here and are shared as read-only; the picture stays the same.
      const_cast<Texture&>(*tex).replacePixels(std::make_shared<const Pixmap>(std::move(px)));
    }
  }
}

// Drops the cache's reference only. A texture still held elsewhere lives on, but `reloadArt` no
// longer reaches it.
void Display::forget(const std::string& name, BaseDir dir) {
  cache_[static_cast<int>(dir)].erase(name);
}

std::shared_ptr<Image> Display::newImage(const GroupRef& parent, const std::string& name, double w,
                                         double h, BaseDir dir) {
  TextureRef tex = texture(name, dir);
  // One size that is not positive replaces both: 50 by 0 for a picture of 100 by 80 points gives
  // 100 by 80.
  if (w <= 0 || h <= 0) {
    w = tex->pointWidth();
    h = tex->pointHeight();
  }
  auto img = Image::create(tex, w, h);
  place(parent, img);
  return img;
}

std::shared_ptr<RectShape> Display::newRect(const GroupRef& parent, double x, double y, double w,
                                            double h) {
  auto r = RectShape::create(w, h);
  r->x = x;
  r->y = y;
  place(parent, r);
  return r;
}

std::shared_ptr<RoundedRectShape> Display::newRoundedRect(const GroupRef& parent, double x,
                                                          double y, double w, double h,
                                                          double radius) {
  auto r = RoundedRectShape::create(w, h, radius);
  r->x = x;
  r->y = y;
  place(parent, r);
  return r;
}

std::shared_ptr<CircleShape> Display::newCircle(const GroupRef& parent, double x, double y,
                                                double r) {
  auto c = CircleShape::create(r);
  c->x = x;
  c->y = y;
  place(parent, c);
  return c;
}

std::shared_ptr<LineShape> Display::newLine(const GroupRef& parent, double x1, double y1, double x2,
                                            double y2) {
  // The points are relative to the first end, which becomes the position: (10, 20) to (30, 50) is
  // stored as (0, 0) and (20, 30), placed at (10, 20).
  auto l = LineShape::create({Point{0, 0}, Point{x2 - x1, y2 - y1}});
  l->x = x1;
  l->y = y1;
  place(parent, l);
  return l;
}

std::string Display::systemFontPath() const {
  return files_.path("fonts/systemfont.ttf", BaseDir::resource).string();
}

std::shared_ptr<SystemText> Display::newText(const GroupRef& parent, const std::string& text,
                                             double x, double y, double fontSize, int align,
                                             double wrapWidth) {
  const std::string font = systemFontPath();
  if (raster_ && !fontChecked_) {
    // Told once: without the font every system text (the alerts among them) stays blank.
    fontChecked_ = true;
    if (const std::string why = raster_->fontProblem(font); !why.empty()) {
      log_.error("the system font " + font + " cannot be used (" + why +
                 "): system texts are not drawn");
    }
  }
  auto t = SystemText::create(raster_, font, fontSize, contentScale_, text, align, wrapWidth);
  // Expired entries are swept only once the list reaches 256, so most calls skip the scan.
  if (texts_.size() >= 256) {
    std::erase_if(texts_, [](const std::weak_ptr<SystemText>& w) { return w.expired(); });
  }
  texts_.push_back(t);
  t->x = x;
  t->y = y;
  place(parent, t);
  return t;
}

std::shared_ptr<ImageSheet> Display::newImageSheet(const std::string& name, int frameW, int frameH,
                                                   int count) {
  return ImageSheet::grid(texture(name), frameW, frameH, count);
}

std::shared_ptr<Sprite> Display::newSprite(const GroupRef& parent,
                                           std::shared_ptr<ImageSheet> sheet,
                                           std::vector<SpriteSequence> seqs, double w, double h) {
  auto s = Sprite::create(std::move(sheet), std::move(seqs), w, h);
  place(parent, s);
  sprites_.push_back(s);
  return s;
}

void Display::advanceSprites(double now) {
  // Removed sprites go as well as dead ones, because other code may still hold a sprite that has
  // left the tree.
  std::erase_if(sprites_, [](const std::weak_ptr<Sprite>& w) {
    auto s = w.lock();
    return !s || s->isRemoved();
  });
  for (auto& w : sprites_) {
    if (auto s = w.lock()) s->advance(now);
  }
}

bool Display::spritesMoving() const {
  for (const auto& w : sprites_) {
    auto s = w.lock();
    // A sprite that is gone counts as moving, so that one more frame runs `advanceSprites`, which
    // drops it from the list; after that it no longer keeps frames coming.
    if (!s || s->isRemoved() || s->isPlaying()) return true;
  }
  return false;
}

bool Display::decodesAsImage(const std::string& bytes, int maxSide, std::string* why) const {
  const auto header = readImageHeader(bytes);
  if (!header) {
    if (why) *why = "it is not a PNG or JPEG image";
    return false;
  }
  // The limits are tested on the header's claimed size, before `decodeData` is asked for pixels. A
  // side of exactly `maxSide` passes.
  if (header->width > maxSide || header->height > maxSide) {
    if (why) {
      *why = "it claims " + std::to_string(header->width) + " × " + std::to_string(header->height) +
             " pixels, more than " + std::to_string(maxSide) + " a side";
    }
    return false;
  }
  if (const std::string tooLarge = imageTooLarge(*header); !tooLarge.empty()) {
    if (why) *why = tooLarge;
    return false;
  }
  if (!decoder_) {
    if (why) *why = "there is no image decoder";
    return false;
  }
  return decoder_->decodeData(bytes, why).width > 0;
}

}  // namespace plat

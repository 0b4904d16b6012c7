// System text rasterization and drawing.
#include "platform/systemtext.h"

#include <algorithm>
#include <cmath>

namespace plat {

// Turns a string into one texture through the rasterizer and draws it as a single quad. Creation,
// a changed text and a changed pixel density all end in the same rasterizing step, which rebuilds
// the texture and its size in points. Bounds and drawing only read that result. A text box changes
// the bounds and the crop at drawing time, so setting one never rasterizes again.
std::shared_ptr<SystemText> SystemText::create(std::shared_ptr<TextRasterizer> raster,
                                               std::string fontPath, double fontSize,
                                               double pixelsPerPoint, std::string text, int align,
                                               double wrapWidth) {
  auto t = makeDisplay<SystemText>();
  t->raster_ = std::move(raster);
  t->fontPath_ = std::move(fontPath);
  t->fontSize_ = fontSize;
  t->ppp_ = pixelsPerPoint > 0 ? pixelsPerPoint : 1;
  t->align_ = align;
  t->wrap_ = wrapWidth;
  t->text_ = std::move(text);
  t->rasterize();
  return t;
}

void SystemText::setText(const std::string& t) {
  if (isRemoved() || t == text_) return;
  text_ = t;
  rasterize();
}

void SystemText::setPixelsPerPoint(double ppp) {
  // Written as a negation so that NaN is turned away along with zero and negative values.
  if (isRemoved() || !(ppp > 0) || ppp == ppp_) return;
  ppp_ = ppp;
  rasterize();
}

void SystemText::rasterize() {
  // The old result goes first: with no rasterizer, an empty text or an empty pixmap, the size
  // stays 0 and emit draws nothing.
  texture_.reset();
  width_ = height_ = 0;
  if (!raster_ || text_.empty()) return;
  const int px = std::max(1, static_cast<int>(std::lround(fontSize_ * ppp_)));
  const int wrap = wrap_ > 0 ? static_cast<int>(std::lround(wrap_ * ppp_)) : 0;
  Pixmap pm = raster_->rasterize(fontPath_, px, text_, align_, wrap);
  if (pm.width <= 0 || pm.height <= 0) return;
  // Back from pixels to points: a pixmap 300 pixels wide at 2 pixels per point is 150 points wide.
  width_ = pm.width / ppp_;
  height_ = pm.height / ppp_;
  auto shared = std::make_shared<const Pixmap>(std::move(pm));
  texture_ = std::make_shared<Texture>(shared, width_, height_, "text:" + text_);
}

void SystemText::setBox(double w, double h) {
  boxW_ = std::max(0.0, w);
  boxH_ = std::max(0.0, h);
}

Bounds SystemText::localBounds() const {
  // Both sides must be positive; a box of 100 × 0 counts as none.
  const bool box = boxW_ > 0 && boxH_ > 0;
  const double w = box ? boxW_ : width_, h = box ? boxH_ : height_;
  const double x0 = -anchorX * w, y0 = -anchorY * h;
  return Bounds::of(x0, y0, x0 + w, y0 + h);
}

void SystemText::emit(DrawContext& ctx, const Affine& world, float alpha) const {
  if (!texture_ || width_ <= 0 || height_ <= 0) return;
  const Bounds b = localBounds();
  const Color tint{fill.r, fill.g, fill.b, fill.a * alpha};
  if (!(boxW_ > 0 && boxH_ > 0)) {
    texturedQuad(ctx, world, texture_.get(), b.xMin, b.yMin, b.xMax, b.yMax, 0, 0, 1, 1, tint,
                 blendMode);
    return;
  }
  // At the top of the box, placed by the alignment, cut to the box.
  const double w = std::min(width_, boxW_), h = std::min(height_, boxH_);
  const double x0 = align_ < 0 ? b.xMin : align_ > 0 ? b.xMax - w : b.xMin + (b.width() - w) / 2;
  // The part of the texture to show when the text is wider than the box: 200 points in a box of
  // 100 shows 0 to 0.5 left-aligned, 0.25 to 0.75 centred and 0.5 to 1 right-aligned.
  const double u0 = align_ < 0 ? 0 : align_ > 0 ? 1 - w / width_ : (1 - w / width_) / 2;
  texturedQuad(ctx, world, texture_.get(), x0, b.yMin, x0 + w, b.yMin + h, static_cast<float>(u0),
               0, static_cast<float>(u0 + w / width_), static_cast<float>(h / height_), tint,
               blendMode);
}

}  // namespace plat

// System text rasterization and drawing.
#include "platform/systemtext.h"

#include <cmath>

namespace plat {

std::shared_ptr<SystemText> SystemText::create(std::shared_ptr<TextRasterizer> raster,
                                               std::string fontPath, double fontSize,
                                               double pixelsPerPoint, std::string text, int align,
                                               double wrapWidth) {
  auto t = std::shared_ptr<SystemText>(new SystemText());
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

void SystemText::rasterize() {
  texture_.reset();
  width_ = height_ = 0;
  if (!raster_ || text_.empty()) return;
  const int px = std::max(1, static_cast<int>(std::lround(fontSize_ * ppp_)));
  const int wrap = wrap_ > 0 ? static_cast<int>(std::lround(wrap_ * ppp_)) : 0;
  Pixmap pm = raster_->rasterize(fontPath_, px, text_, align_, wrap);
  if (pm.width <= 0 || pm.height <= 0) return;
  width_ = pm.width / ppp_;
  height_ = pm.height / ppp_;
  auto shared = std::make_shared<const Pixmap>(std::move(pm));
  texture_ = std::make_shared<Texture>(shared, width_, height_, "text:" + text_);
}

Bounds SystemText::localBounds() const {
  const double x0 = -anchorX * width_, y0 = -anchorY * height_;
  return Bounds::of(x0, y0, x0 + width_, y0 + height_);
}

void SystemText::emit(DrawContext& ctx, const Affine& world, float alpha) const {
  if (!texture_) return;
  const Bounds b = localBounds();
  texturedQuad(ctx, world, texture_.get(), b.xMin, b.yMin, b.xMax, b.yMax, 0, 0, 1, 1,
               Color{fill.r, fill.g, fill.b, fill.a * alpha}, blendMode);
}

}  // namespace plat

// System text: a TTF-rendered text object (the bundled font stands in for the platform's).
#pragma once

#include <memory>
#include <string>

#include "platform/display.h"
#include "platform/pixmap.h"

namespace plat {

class SystemText : public DisplayObject {
 public:
  // `pixelsPerPoint` picks the raster resolution so the text stays crisp on the device.
  static std::shared_ptr<SystemText> create(std::shared_ptr<TextRasterizer> raster,
                                            std::string fontPath, double fontSize,
                                            double pixelsPerPoint, std::string text, int align = 0,
                                            double wrapWidth = 0);
  const std::string& text() const { return text_; }
  void setText(const std::string& t);
  // Draws the text again for another number of device pixels per point.
  void setPixelsPerPoint(double ppp);
  double pixelsPerPoint() const { return ppp_; }
  double fontSize() const { return fontSize_; }
  double width() const { return width_; }
  double height() const { return height_; }
  // Makes it a text box of `w` × `h` points whatever its text: the text stands at the box's
  // top, aligned within its width, and what does not fit is cut off. 0 × 0 undoes it.
  void setBox(double w, double h);

  Bounds localBounds() const override;
  void emit(DrawContext& ctx, const Affine& world, float alpha) const override;

 protected:
  SystemText() = default;

 private:
  void rasterize();
  std::shared_ptr<TextRasterizer> raster_;
  std::string fontPath_;
  double fontSize_ = 14;
  double ppp_ = 1;
  int align_ = 0;
  double wrap_ = 0;
  std::string text_;
  TextureRef texture_;
  double width_ = 0, height_ = 0;
  double boxW_ = 0, boxH_ = 0;
};

}  // namespace plat

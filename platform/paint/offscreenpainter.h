// Whole frames painted into memory by the window's own painter: the headless host's
// screenshots, so a screenshot holds, pixel for pixel, what the window shows of that frame.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/paint/pixelpainter.h"
#include "platform/renderer.h"

namespace plat {

class OffscreenPainter : public Renderer {
 public:
  // Paints `list` whole over `clear`, on one thread (the window shares large paints out, to
  // the same pixels).
  void draw(const DrawList& list, int pixelW, int pixelH, Color clear) override;
  // The last frame drawn, opaque RGBA.
  const Pixmap& frame() const { return frame_; }

 private:
  PixelPainter painter_;
  std::vector<uint32_t> words_;  // the frame as the painter paints it, 0xFFRRGGBB
  Pixmap frame_;
};

}  // namespace plat

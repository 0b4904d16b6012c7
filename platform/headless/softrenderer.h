// The offscreen software renderer: draws a DrawList into a pixmap with the same triangles the
// window draws (bilinear texture sampling, vertex colours, the four blend modes).
#pragma once

#include "platform/renderer.h"

namespace plat {

class SoftRenderer : public Renderer {
 public:
  void draw(const DrawList& list, int pixelW, int pixelH, Color clear) override;
  const Pixmap& frame() const { return frame_; }

 private:
  Pixmap frame_;
  std::vector<float> acc_;  // premultiplied RGBA accumulation buffer
};

}  // namespace plat

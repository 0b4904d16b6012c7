// A renderer backend draws one frame's DrawList into device pixels.
#pragma once

#include "platform/drawlist.h"
#include "platform/pixmap.h"

namespace plat {

class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual void draw(const DrawList& list, int pixelW, int pixelH, Color clear) = 0;
};

// Fills fully transparent pixels with the colour of a neighbouring visible pixel (keeping them
// transparent), so smooth scaling does not draw dark fringes around images.
void bleedTransparentEdges(Pixmap& px);

}  // namespace plat

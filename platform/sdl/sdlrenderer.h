// The window's renderer: the frame's triangles through SDL_RenderGeometry, with smooth
// (linear) texture scaling.
#pragma once

#include <SDL.h>

#include "platform/renderer.h"

namespace plat::sdl {

class SdlRenderer : public Renderer {
 public:
  explicit SdlRenderer(SDL_Renderer* r) : r_(r) {}
  void draw(const DrawList& list, int pixelW, int pixelH, Color clear) override;

 private:
  SDL_Texture* textureFor(const Texture& t);
  SDL_Renderer* r_;
};

}  // namespace plat::sdl

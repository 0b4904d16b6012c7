// The window's renderer: the frame's triangles through SDL_RenderGeometry, with smooth
// (linear) texture scaling, drawn into a canvas of the window's size that is then presented,
// so a frame can be drawn again only where it changed.
#pragma once

#include <SDL.h>

#include "platform/renderer.h"

namespace plat::sdl {

class SdlRenderer : public Renderer {
 public:
  explicit SdlRenderer(SDL_Renderer* r) : r_(r) {}
  ~SdlRenderer() override;
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  void draw(const DrawList& list, int pixelW, int pixelH, Color clear) override;
  // Draws the frame into the canvas, only inside `clip` (device pixels) when given — the rest
  // of the canvas keeps the frame before — and presents the canvas. Without a canvas (a driver
  // that cannot draw into a texture) the whole frame is drawn.
  void drawArea(const DrawList& list, int pixelW, int pixelH, Color clear, const SDL_Rect* clip);

 private:
  SDL_Texture* textureFor(const Texture& t);
  bool useCanvas(int pixelW, int pixelH);
  SDL_Renderer* r_;
  SDL_Texture* canvas_ = nullptr;
  int canvasW_ = 0, canvasH_ = 0;
  bool noCanvas_ = false;  // the driver cannot draw into a texture
};

}  // namespace plat::sdl

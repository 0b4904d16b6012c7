// The still part of the window's frame (the layers under what moves, see plat::StillPart),
// kept in a GL texture beside the back buffer: taken from the back buffer once, then
// copied back under each frame's damage, pixel for pixel, instead of drawn again layer by
// layer. Only beside a back buffer that keeps the frame (GlxCopy's presents); the GL functions
// are looked up through SDL (no link to libGL, no GL header).
#pragma once

#include <memory>

struct SDL_Renderer;

namespace plat::sdl {

class StillLayer {
 public:
  // The layer for `renderer`'s current GL context; null when the context cannot blit between
  // framebuffers.
  static std::unique_ptr<StillLayer> find(SDL_Renderer* renderer);
  ~StillLayer();
  StillLayer(const StillLayer&) = delete;
  StillLayer& operator=(const StillLayer&) = delete;
  // Copies the whole back buffer (`w` × `h` pixels) into the layer; false when the layer
  // cannot be made at that size. The renderer must have been flushed.
  bool take(int w, int h);
  // Copies a rectangle of the layer (window pixels, top left origin) back into the back buffer.
  void put(int x, int y, int w, int h) const;
  bool holds(int w, int h) const { return tex_ != 0 && w == w_ && h == h_; }

 private:
  struct Gl;
  explicit StillLayer(std::unique_ptr<Gl> gl);
  void release();
  std::unique_ptr<Gl> gl_;
  unsigned fbo_ = 0, tex_ = 0;
  int w_ = 0, h_ = 0;
};

}  // namespace plat::sdl

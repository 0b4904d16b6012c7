// The window painted on the processor by our own painter (plat::FramePainter), for a desktop
// whose OpenGL is a software driver anyway (a virtual X server, a machine without a GPU):
// each frame is painted straight into the window's surface, which SDL keeps in memory shared
// with the X server, and only the rectangles that changed are sent to it. Nothing but this
// thread works for a frame, and only on the pixels that changed, where the GL driver wakes its
// pool of threads for every frame it draws.
#pragma once

#include <SDL.h>

#include <memory>
#include <span>
#include <vector>

#include "platform/drawlist.h"
#include "platform/paint/pixelpainter.h"

namespace plat::sdl {

class SurfacePresenter {
 public:
  // The presenter for `window` (which must have no renderer); null when SDL gives it no
  // surface, or one whose pixels are not 32-bit 0xXXRRGGBB words.
  static std::unique_ptr<SurfacePresenter> open(SDL_Window* window);
  // Paints the frame, only inside the rectangles of `damage` when it holds any (the rest keeps
  // the frame before), and presents what it painted; `still` as for SdlRenderer::drawArea.
  // False when a still part that was to be kept or used could not be.
  bool drawArea(const DrawList& list, Color clear, std::span<const PixelRect> damage,
                StillPart::Plan still);
  // The window's size in pixels.
  void size(int& w, int& h) const;
  // The last frame could not be painted (SDL gave no surface): the next is to be whole.
  bool missed() const { return missed_; }

 private:
  explicit SurfacePresenter(SDL_Window* window) : window_(window) {}
  SDL_Window* window_;
  FramePainter painter_;
  std::vector<SDL_Rect> sent_;
  bool missed_ = false;
};

}  // namespace plat::sdl

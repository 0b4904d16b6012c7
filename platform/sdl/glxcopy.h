// Presenting only part of the window under X11/GLX: GLX_MESA_copy_sub_buffer (offered by
// Mesa's drivers, the software ones among them) copies a rectangle of the back buffer to the
// window without swapping, so the back buffer keeps the whole frame and the next one needs
// drawing only where it changed. Found only for SDL's OpenGL renderer on an X11 window whose
// GLX offers the extension; elsewhere there is none and the window swaps as usual.
#pragma once

#include <memory>

struct SDL_Window;
struct SDL_Renderer;

namespace plat::sdl {

class GlxCopy {
 public:
  // softwareOnly: only for a driver that draws on the processor (Mesa's llvmpipe, say, as
  // under a virtual X server), where swapping the whole window each frame is what costs;
  // anyDriver: also for a GPU (one whose swaps do not wait for the display anyway).
  enum class When { softwareOnly, anyDriver };
  // The copier for `window`, drawn by `renderer`; null when the renderer is not OpenGL, the
  // window not an X11 one, GLX lacks the extension, or the driver is not the kind asked for.
  static std::unique_ptr<GlxCopy> find(SDL_Window* window, SDL_Renderer* renderer, When when);
  // Copies the rectangle (window pixels, top left origin) of the back buffer to the window;
  // the renderer must have been flushed.
  void copy(int x, int y, int w, int h, int windowHeight) const;

 private:
  using AnyFn = void (*)();  // glXCopySubBufferMESA, kept untyped here (no X11 header)
  GlxCopy(void* display, unsigned long drawable, AnyFn fn)
      : display_(display), drawable_(drawable), copy_(fn) {}
  void* display_;  // the X11 Display
  unsigned long drawable_;
  AnyFn copy_;
};

}  // namespace plat::sdl

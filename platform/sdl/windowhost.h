// The desktop backend: a resizable window (its first size fitted to the screen) that
// letterboxes the content area, HiDPI aware, 60 frames a second (vsync where the driver
// offers it, otherwise the loop paces itself), the mouse as touch and the keyboard as keys
// (Escape and Backspace are "back", F1 and the Menu key are "menu"). Every frame steps the game;
// a frame that would show the same picture as the one on screen is not presented, and the loop
// sleeps to the next frame instead, so a still screen costs next to nothing; a frame that
// changed is drawn and presented only where it changed, when the driver allows (GlxCopy), or
// painted by the game itself where the GL driver is a software one (SurfacePresenter).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/runtime.h"
#include "platform/sdl/glxcopy.h"

struct SDL_Window;
struct SDL_Renderer;

namespace plat::sdl {

class SdlRenderer;
class SurfacePresenter;

class WindowHost {
 public:
  // Opens the window; `error` says why when it cannot (no display, for example). `http` may be
  // null (no network).
  static std::unique_ptr<WindowHost> open(const RuntimeConfig& cfg, std::unique_ptr<Mixer> mixer,
                                          std::unique_ptr<HttpClient> http, std::string* error);
  ~WindowHost();
  Runtime& runtime() { return *rt_; }
  // Runs frames until the window is closed or the game quits.
  void run();

 private:
  WindowHost() = default;
  void pump();
  // Builds the frame and presents it, unless it shows what the screen already shows
  // (`always`: present anyway). True when it was presented.
  bool renderFrame(bool always = false);
  void keepResponsive();
  // Presents by copying changed rectangles when the window can (see GlxCopy).
  void presentChangesOnly(GlxCopy::When when);
  // Paints the window with the game's own painter when the GL driver is a software one
  // (SurfacePresenter); true when it does.
  bool paintOnProcessor();
  void outputSize(int& w, int& h) const;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdlRenderer_ = nullptr;
  std::unique_ptr<SdlRenderer> renderer_;      // the GL or SDL renderer, or
  std::unique_ptr<SurfacePresenter> surface_;  // the game's own painter
  std::unique_ptr<Runtime> rt_;
  bool vsync_ = false;
  bool mouseDown_ = false;
  bool closed_ = false;
  unsigned long long lastRepaint_ = 0;
  int quickPresents_ = 0;  // presents in a row that returned at once although vsync is on
  DrawList list_;
  PresentedFrame shown_;
  Damage damage_;
  StillPart still_;
  int drawnW_ = 0, drawnH_ = 0;  // the size the last frame was drawn at
};

}  // namespace plat::sdl

// The desktop backend: a resizable window (its first size fitted to the screen) that
// letterboxes the content area, HiDPI aware, 60 frames a second (vsync where the driver
// offers it, otherwise the loop paces itself), the mouse as touch and the keyboard as keys
// (Escape and Backspace are "back", F1 and the Menu key are "menu").
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/runtime.h"

struct SDL_Window;
struct SDL_Renderer;

namespace plat::sdl {

class SdlRenderer;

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
  void renderFrame();
  void keepResponsive();
  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdlRenderer_ = nullptr;
  std::unique_ptr<SdlRenderer> renderer_;
  std::unique_ptr<Runtime> rt_;
  bool vsync_ = false;
  bool mouseDown_ = false;
  bool closed_ = false;
  unsigned long long lastRepaint_ = 0;
  DrawList list_;
};

}  // namespace plat::sdl

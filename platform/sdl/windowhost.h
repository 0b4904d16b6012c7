// The desktop backend: a resizable window (its first size fitted to the screen) that
// letterboxes the content area, HiDPI aware, 60 frames a second (vsync where the driver
// offers it, otherwise the loop paces itself), the mouse as touch, the keyboard and gamepads as
// keys (platform/sdl/input.h names them). Every frame steps the game;
// a frame that would show the same picture as the one on screen is not presented, and the loop
// sleeps to the next frame instead, so a still screen costs next to nothing; a frame that
// changed is drawn and presented only where it changed, when the driver allows (GlxCopy), or
// painted by the game itself where the GL driver is a software one (SurfacePresenter).
// F11 and Alt+Enter toggle desktop fullscreen; the window's size, place and fullscreen are kept
// for the next run (the config folder's window.json); a window that loses its focus or is
// minimised tells the game (`queueSuspend`); the art's scale follows the window's pixels.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/runtime.h"
#include "platform/sdl/glxcopy.h"
#include "platform/windowplace.h"

struct SDL_Window;
struct SDL_Renderer;

namespace plat::sdl {

class SdlRenderer;
class SurfacePresenter;
class Gamepads;

// Why the video driver SDL started (`current`) cannot show a window, or null when it can: the
// offscreen and dummy drivers show nothing and are taken only when `asked` names them.
const char* unseenDriver(const char* current, const char* asked);

class WindowHost {
 public:
  // Opens the window; `error` says why when it cannot (no display, for example). The mixer is
  // made only once there is a window, so a start without a display says just that. `http` may
  // be null (no network).
  static std::unique_ptr<WindowHost> open(const RuntimeConfig& cfg,
                                          const std::function<std::unique_ptr<Mixer>()>& mixer,
                                          std::unique_ptr<HttpClient> http, std::string* error);
  ~WindowHost();
  Runtime& runtime() { return *rt_; }
  // Runs frames until the window is closed or the game quits, on from the runtime's clock.
  void run();
  // For a caller that steps the runtime itself (a replay played at normal speed): shows the
  // frame just stepped and waits until its moment has come since the first such call. The
  // player's mouse and keys are dropped meanwhile. False once the window was closed.
  bool showStepped();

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
  // F11 and Alt+Enter: desktop fullscreen or back to the window.
  void toggleFullscreen();
  // Keeps the windowed size and place (for the next run) while the window is not fullscreen.
  void noteWindowedPlace();
  // Works out the content scale from the window's pixels again (resized, fullscreen, another
  // screen): the display swaps its art and text when that asks for finer or coarser ones.
  void rescale();
  void setIcon();
  // The game controller subsystem and the pads plugged in now or later.
  void openGamepads();
  static constexpr const char* kIconImage = "icon.png";
  static constexpr unsigned long long kToggleFocusMs =
      500;  // focus lost this soon after a toggle is ignored
  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdlRenderer_ = nullptr;
  std::unique_ptr<SdlRenderer> renderer_;      // the GL or SDL renderer, or
  std::unique_ptr<SurfacePresenter> surface_;  // the game's own painter
  std::unique_ptr<Runtime> rt_;
  std::unique_ptr<Gamepads> gamepads_;
  bool vsync_ = false;
  bool mouseDown_ = false;
  bool closed_ = false;
  unsigned long long lastRepaint_ = 0;
  int quickPresents_ = 0;  // presents in a row that returned at once although vsync is on
  // `showStepped`'s time base: the counter and the runtime's clock at its first call.
  unsigned long long steppedStart_ = 0;
  double steppedFrom_ = -1;
  DrawList list_;
  PresentedFrame shown_;
  Damage damage_;
  StillPart still_;
  int drawnW_ = 0, drawnH_ = 0;  // the size the last frame was drawn at
  WindowPlace place_;            // the windowed size and place, remembered for the next run
  unsigned long long toggledAt_ = 0;
};

}  // namespace plat::sdl

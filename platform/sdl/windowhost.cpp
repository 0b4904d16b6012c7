// The SDL window, its loop and input mapping.
#include "platform/sdl/windowhost.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "platform/sdl/glprobe.h"
#include "platform/sdl/glxcopy.h"
#include "platform/sdl/imageio.h"
#include "platform/sdl/input.h"
#include "platform/sdl/sdlrenderer.h"
#include "platform/sdl/surfacepresenter.h"
#include "platform/sdl/x11guard.h"
#include "platform/windowplace.h"

namespace plat::sdl {

const char* unseenDriver(const char* current, const char* asked) {
  const std::string now = current ? current : "";
  if (now != "offscreen" && now != "dummy") return nullptr;
  if (asked && now == asked) return nullptr;
  return "no display found";
}

std::unique_ptr<WindowHost> WindowHost::open(const RuntimeConfig& cfgIn,
                                             const std::function<std::unique_ptr<Mixer>()>& mixer,
                                             std::unique_ptr<HttpClient> http, std::string* error) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (!asked || !*asked) {
    auto named = [](const char* var) {
      const char* v = SDL_getenv(var);
      return v && *v;
    };
    if (!named("DISPLAY") && !named("WAYLAND_DISPLAY")) {
      if (error) *error = "no display found";
      return nullptr;
    }
    // Only the kind of display the session names is tried: looking for a Wayland one where
    // there is none prints a complaint of its own.
    if (!named("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  }
  // Whether GL is a software driver is asked of a child while the window opens: the game then
  // never loads a driver it would not draw with. MERIWEN_PAINTER=gl keeps the driver.
  const char* painter = SDL_getenv("MERIWEN_PAINTER");
  GlProbe probe = painter && SDL_strcmp(painter, "gl") == 0 ? GlProbe() : GlProbe::start();
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (error) *error = std::string("no display found (") + SDL_GetError() + ")";
    return nullptr;
  }
  // With no display SDL falls back to drivers that show nothing; a game nobody can see would
  // run until killed. Those are taken only when asked for by name (SDL_VIDEODRIVER).
  if (const char* why = unseenDriver(SDL_GetCurrentVideoDriver(), SDL_getenv("SDL_VIDEODRIVER"))) {
    if (error) *error = why;
    SDL_Quit();
    return nullptr;
  }
  auto host = std::unique_ptr<WindowHost>(new WindowHost());
  // First size: as tall as the screen allows, with the content's aspect.
  int w = 480, h = 720, x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) {
    h = std::max(480, static_cast<int>(usable.h * 0.9));
    w = static_cast<int>(h * cfgIn.contentWidth / cfgIn.contentHeight);
    if (w > usable.w) {
      w = std::max(320, static_cast<int>(usable.w * 0.9));
      h = static_cast<int>(w * cfgIn.contentHeight / cfgIn.contentWidth);
    }
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  // Or as the player left it last time, fitted to the screens there are now.
  const Files files(cfgIn.resources, cfgIn.documents, cfgIn.config, cfgIn.cache);
  if (const auto text = files.read(kWindowPlaceFile, BaseDir::config)) {
    if (const auto last = readWindowPlace(*text)) {
      std::vector<ScreenRect> screens;
      for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayUsableBounds(i, &r) == 0) screens.push_back({r.x, r.y, r.w, r.h});
      }
      const WindowPlace p = fitWindowPlace(*last, screens, 160, 240);
      w = p.w;
      h = p.h;
      if (p.placed) {
        x = p.x;
        y = p.y;
      }
      if (p.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
  }
  // The probe's answer decides the kind of window before it is made: a window that SDL had to
  // make again for its GL renderer would change its id under a desktop that has seen it.
  constexpr int kProbeWaitMs = 3000;
  const bool software = probe.answer(kProbeWaitMs) == GlProbe::Answer::software;
  if (!software) flags |= SDL_WINDOW_OPENGL;
  host->window_ = SDL_CreateWindow("MERIWEN", x, y, w, h, flags);
  if (!host->window_) {
    if (error) *error = std::string("cannot open a window: ") + SDL_GetError();
    SDL_Quit();
    return nullptr;
  }
  if (software) host->surface_ = SurfacePresenter::open(host->window_);
  if (!host->surface_) {
    host->sdlRenderer_ =
        SDL_CreateRenderer(host->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!host->sdlRenderer_) {
      host->sdlRenderer_ = SDL_CreateRenderer(host->window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!host->sdlRenderer_) {
      if (error) *error = std::string("cannot create a renderer: ") + SDL_GetError();
      SDL_DestroyWindow(host->window_);
      SDL_Quit();
      return nullptr;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(host->sdlRenderer_, &info) == 0) {
      host->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 &&
                     (info.flags & SDL_RENDERER_SOFTWARE) == 0;
    }
    host->renderer_ = std::make_unique<SdlRenderer>(host->sdlRenderer_);
  }
  int pw = w, ph = h;
  host->outputSize(pw, ph);
  RuntimeConfig cfg = cfgIn;
  cfg.contentScale = Viewport::letterbox(pw, ph, cfg.contentWidth, cfg.contentHeight).scale;
  Services s;
  s.decoder = makeImageDecoder();
  s.rasterizer = makeTextRasterizer();
  s.mixer = mixer();
  s.system = makeDesktopSystem();
  s.http = std::move(http);
  host->rt_ = std::make_unique<Runtime>(cfg, std::move(s));
  if (host->surface_) {
    host->rt_->log.info(
        "the window is painted by the game itself (the GL driver is a software one)");
  } else if (!host->paintOnProcessor()) {
    if (!host->renderer_) {
      if (error) *error = std::string("cannot create a renderer: ") + SDL_GetError();
      return nullptr;  // the host's destructor closes the window
    }
    host->presentChangesOnly(GlxCopy::When::softwareOnly);
  }
  guardWindow(host->window_);
  host->openGamepads();
  host->setIcon();
  host->noteWindowedPlace();
  host->rescale();
  // The network probe holds the game's thread for up to 3 s: the window keeps answering the
  // desktop meanwhile (and repaints), so it is never marked "not responding".
  WindowHost* self = host.get();
  host->rt_->system().setWhileBlocked([self] { self->keepResponsive(); });
  return host;
}

WindowHost::~WindowHost() {
  if (rt_ && window_ && !windowLost(window_)) {
    // Remembered for the next run: the windowed size and place, and whether it filled the screen.
    WindowPlace p = place_;
    p.fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    std::string why;
    if (p.w > 0 &&
        !rt_->files.write(BaseDir::config, kWindowPlaceFile, writeWindowPlace(p), &why)) {
      rt_->log.info("the window's place is not remembered: " + why);
    }
  }
  gamepads_.reset();
  rt_.reset();
  surface_.reset();
  renderer_.reset();
  if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
  if (window_) destroyGuardedWindow(window_);
  SDL_Quit();
}

void WindowHost::keepResponsive() {
  // Events stay queued for the next frame; pumping is what answers the desktop's pings.
  SDL_PumpEvents();
  const Uint64 now = SDL_GetTicks64();
  if (now - lastRepaint_ >= 100 && !windowLost(window_)) {
    lastRepaint_ = now;
    renderFrame(true);
  }
}

namespace {

// F11, or Alt with Enter: the window fills the screen or goes back.
bool isFullscreenKey(const SDL_Keysym& k) {
  return k.sym == SDLK_F11 ||
         ((k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER) && (k.mod & KMOD_ALT) != 0);
}

}  // namespace

void WindowHost::pump() {
  int ww = 1, wh = 1, pw = 1, ph = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  outputSize(pw, ph);
  // A window squeezed to nothing still maps the mouse to finite points.
  ww = std::max(ww, 1);
  wh = std::max(wh, 1);
  pw = std::max(pw, 1);
  ph = std::max(ph, 1);
  const RuntimeConfig& c = rt_->config();
  const Viewport vp = Viewport::letterbox(pw, ph, c.contentWidth, c.contentHeight);
  auto toContent = [&](int x, int y) {
    return vp.toContent(x * static_cast<double>(pw) / ww, y * static_cast<double>(ph) / wh);
  };
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        closed_ = true;
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) {
          mouseDown_ = true;
          const Point p = toContent(e.button.x, e.button.y);
          rt_->queueTouch(TouchPhase::began, p.x, p.y);
        }
        break;
      case SDL_MOUSEMOTION:
        if (mouseDown_) {
          const Point p = toContent(e.motion.x, e.motion.y);
          rt_->queueTouch(TouchPhase::moved, p.x, p.y);
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
          mouseDown_ = false;
          const Point p = toContent(e.button.x, e.button.y);
          rt_->queueTouch(TouchPhase::ended, p.x, p.y);
        }
        break;
      case SDL_KEYDOWN:
        if (isFullscreenKey(e.key.keysym)) {
          if (!e.key.repeat) toggleFullscreen();
        } else {
          // The arrows and Tab walk on while held; other keys act once.
          const std::string name = keyNameOf(e.key.keysym.sym, e.key.keysym.mod);
          if (!e.key.repeat || repeats(name)) rt_->queueKey(name, KeyPhase::down);
        }
        break;
      case SDL_KEYUP:
        if (!isFullscreenKey(e.key.keysym)) {
          rt_->queueKey(keyNameOf(e.key.keysym.sym, e.key.keysym.mod), KeyPhase::up);
        }
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && mouseDown_) {
          mouseDown_ = false;
          rt_->queueTouch(TouchPhase::cancelled, -1000, -1000);
        }
        // The player turned away: a level being played waits for them. A desktop may take the
        // focus for a moment while the window goes fullscreen or back; that does not count.
        if (e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
            (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST &&
             SDL_GetTicks64() - toggledAt_ > kToggleFocusMs)) {
          rt_->queueSuspend();
        }
        if (e.window.event == SDL_WINDOWEVENT_MOVED ||
            e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          noteWindowedPlace();
        }
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
          rescale();
        }
        // What the desktop shows of the window may be gone: the next frame is presented.
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
            e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN) {
          shown_.forget();
        }
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        shown_.forget();
        break;
      default:
        if (gamepads_) gamepads_->handle(e, static_cast<double>(SDL_GetTicks64()));
        break;
    }
  }
  if (gamepads_) gamepads_->update(static_cast<double>(SDL_GetTicks64()));
}

void WindowHost::toggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    rt_->log.info(std::string("the window cannot change to or from fullscreen: ") + SDL_GetError());
    return;
  }
  toggledAt_ = SDL_GetTicks64();
  shown_.forget();
  rescale();
}

void WindowHost::noteWindowedPlace() {
  const Uint32 flags = SDL_GetWindowFlags(window_);
  if ((flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) != 0) return;
  SDL_GetWindowSize(window_, &place_.w, &place_.h);
  SDL_GetWindowPosition(window_, &place_.x, &place_.y);
  place_.placed = true;
}

void WindowHost::rescale() {
  // The art and the text follow the window: "@2x" art and text drawn for the finer pixels once
  // a content point covers more than one and a half of them, the plain art below.
  int pw = 1, ph = 1;
  outputSize(pw, ph);
  const RuntimeConfig& c = rt_->config();
  rt_->display.setContentScale(
      Viewport::letterbox(std::max(pw, 1), std::max(ph, 1), c.contentWidth, c.contentHeight).scale);
}

void WindowHost::openGamepads() {
  // Without the controller subsystem the game plays on with the keyboard and the mouse.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    rt_->log.info(std::string("no gamepads: ") + SDL_GetError());
    return;
  }
  Runtime* rt = rt_.get();
  gamepads_ = std::make_unique<Gamepads>(
      [rt](const std::string& key, KeyPhase phase) { rt->queueKey(key, phase); },
      [rt](const std::string& line) { rt->log.info(line); });
}

void WindowHost::setIcon() {
  // The game's square icon, from its own assets; a window without one is no failure.
  auto decoder = makeImageDecoder();
  const Pixmap px = decoder->decode(rt_->files.path(kIconImage, BaseDir::resource).string());
  if (px.width <= 0 || px.height <= 0) return;
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(px.rgba.data()), px.width, px.height,
                                         32, px.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!icon) return;
  SDL_SetWindowIcon(window_, icon);
  SDL_FreeSurface(icon);
}

bool WindowHost::renderFrame(bool always) {
  int pw = 1, ph = 1;
  outputSize(pw, ph);
  const RuntimeConfig& c = rt_->config();
  rt_->buildFrame(list_, Viewport::letterbox(pw, ph, c.contentWidth, c.contentHeight));
  const bool partial = !always && !(renderer_ && renderer_->needsWholeFrame()) &&
                       shown_.changedArea(list_, pw, ph, damage_);
  if (partial && damage_.empty()) return false;  // the screen already shows this frame
  // Only where something moved, unless that is most of the window.
  const bool small = partial && static_cast<double>(damage_.area()) < 0.5 * pw * ph;
  if (surface_) {
    if (!surface_->drawArea(list_, Color{0, 0, 0, 1},
                            small ? damage_.rects() : std::span<const PixelRect>{},
                            still_.next(partial, damage_.firstChange()))) {
      still_.lost();
    }
    shown_.presented(list_, pw, ph);
    if (surface_->missed()) shown_.forget();
    return true;
  }
  // Under what moves, the still layers are copied back rather than drawn again.
  const StillPart::Plan still =
      renderer_->presentsByCopy() ? still_.next(partial, damage_.firstChange()) : StillPart::Plan{};
  // A window grown since the last frame: the driver's back buffer takes the new size only
  // when swapped, and copying more than it holds is an X error that ends the program. That
  // frame is swapped, and the next one drawn and copied whole.
  const bool grown = renderer_->presentsByCopy() && (pw > drawnW_ || ph > drawnH_);
  drawnW_ = pw;
  drawnH_ = ph;
  if (grown) renderer_->swapNextFrame();
  if (!renderer_->drawArea(list_, pw, ph, Color{0, 0, 0, 1},
                           small ? damage_.rects() : std::span<const PixelRect>{}, still) ||
      grown) {
    still_.lost();
  }
  shown_.presented(list_, pw, ph);
  if (grown) shown_.forget();
  return true;
}

bool WindowHost::paintOnProcessor() {
  // A software GL driver draws on the processor too, but wakes its whole pool of threads for
  // every frame, however little of it changed; our own painter paints just the changed
  // pixels on this thread. MERIWEN_PAINTER=gl keeps the driver.
  const char* choice = SDL_getenv("MERIWEN_PAINTER");
  if (choice && SDL_strcmp(choice, "gl") == 0) return false;
  if (!GlxCopy::find(window_, sdlRenderer_, GlxCopy::When::softwareOnly)) return false;
  // No frame has been drawn yet, so no texture holds anything of the renderer's.
  renderer_.reset();
  SDL_DestroyRenderer(sdlRenderer_);
  sdlRenderer_ = nullptr;
  surface_ = SurfacePresenter::open(window_);
  if (surface_) {
    vsync_ = false;
    rt_->log.info("the window is painted by the game itself (the GL driver is a software one)");
    return true;
  }
  // No surface to paint into after all: back to the driver.
  sdlRenderer_ =
      SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!sdlRenderer_) sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (sdlRenderer_) renderer_ = std::make_unique<SdlRenderer>(sdlRenderer_);
  return false;
}

void WindowHost::outputSize(int& w, int& h) const {
  if (surface_) {
    surface_->size(w, h);
  } else {
    SDL_GetRendererOutputSize(sdlRenderer_, &w, &h);
  }
}

void WindowHost::presentChangesOnly(GlxCopy::When when) {
  // Swapping shows the whole back buffer and leaves it undefined; where that is not needed to
  // keep in step with the display, copying just what changed from a back buffer that keeps
  // the frame costs far less. The loop then paces itself.
  if (surface_ || renderer_->presentsByCopy()) return;
  if (auto copy = GlxCopy::find(window_, sdlRenderer_, when)) {
    renderer_->presentByCopy(std::move(copy));
    shown_.forget();
    vsync_ = false;
  }
}

bool WindowHost::showStepped() {
  if (closed_) return false;
  const Uint64 freq = SDL_GetPerformanceFrequency();
  if (steppedFrom_ < 0) {
    steppedStart_ = SDL_GetPerformanceCounter();
    steppedFrom_ = rt_->now();
  }
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_KEYDOWN, SDL_MULTIGESTURE);  // keys, text, mouse and touch
  pump();
  if (windowLost(window_)) closed_ = true;
  if (closed_) return false;
  renderFrame();
  const double due = rt_->now() - steppedFrom_;
  const double now = static_cast<double>(SDL_GetPerformanceCounter() - steppedStart_) * 1000.0 /
                     static_cast<double>(freq);
  if (now < due) SDL_Delay(static_cast<Uint32>(due - now));
  return true;
}

void WindowHost::run() {
  const Uint64 freq = SDL_GetPerformanceFrequency();
  const Uint64 start = SDL_GetPerformanceCounter();
  const double frameMs = 1000.0 / 60.0;
  // Time goes on from where the runtime's clock stands (0, or the end of a replay).
  const double base = rt_->now();
  double next = frameMs;
  while (!closed_ && !rt_->system().quitRequested()) {
    pump();
    if (windowLost(window_)) {
      rt_->log.warn("the window was closed from outside; quitting");
      break;
    }
    const double t = (SDL_GetPerformanceCounter() - start) * 1000.0 / static_cast<double>(freq);
    rt_->step(base + t);
    const bool presented = renderFrame();
    const double after = (SDL_GetPerformanceCounter() - start) * 1000.0 / static_cast<double>(freq);
    if (presented && vsync_) {
      // A driver that says it waits for the display but returns at once (a software driver
      // under a virtual display) would spin the loop: it is paced like one without vsync.
      quickPresents_ = after - t < frameMs / 4 ? quickPresents_ + 1 : 0;
      if (quickPresents_ >= 30) {
        vsync_ = false;
        rt_->log.info("presenting does not wait for the display; the loop paces itself");
        presentChangesOnly(GlxCopy::When::anyDriver);
      }
    }
    if (!presented || !vsync_) {
      // Pace the loop ourselves when nothing waited for the display.
      if (after < next) SDL_Delay(static_cast<Uint32>(next - after));
    }
    next = std::max(next + frameMs, after);
  }
}

}  // namespace plat::sdl

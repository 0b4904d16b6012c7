// The window's partial presents under a virtual X server with Mesa's software GL: a frame
// drawn only where it changed, into the back buffer that keeps the last frame, and copied to
// the window rectangle by rectangle, shows on the X server exactly what the same frame drawn
// whole shows — pixel for pixel, changes near the top and the bottom (rows counted from the
// other end by GLX) and at both sides included; so does a frame drawn over the still part
// of the frame kept beside the back buffer. A copy the X server refuses (a rectangle the
// driver's back buffer does not hold, as just after a resize) does not end the program, and the
// next frame is presented whole. Frames the game paints itself into the window's surface show
// what the headless screenshots of the same frames show, bit for bit, after the window grew too.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/drawlist.h"
#include "platform/paint/offscreenpainter.h"
#include "platform/sdl/glprobe.h"
#include "platform/sdl/glxcopy.h"
#include "platform/sdl/sdlrenderer.h"
#include "platform/sdl/surfacepresenter.h"
#include "platform/sdl/x11guard.h"
#include "virtualx.h"

extern char** environ;

using namespace plat;

namespace {

bool have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::shared_ptr<Texture> stripes() {
  auto px = std::make_shared<plat::Pixmap>(8, 8);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      uint8_t* p = px->at(x, y);
      p[0] = static_cast<uint8_t>(x * 32);
      p[1] = static_cast<uint8_t>(y * 32);
      p[2] = (x + y) % 2 ? 255 : 0;
      p[3] = x == 0 ? 0 : 200;  // a transparent column and a blended rest
    }
  }
  return std::make_shared<Texture>(px, 8, 8, "stripes");
}

// A backdrop over the whole window, specks (one of them in another colour when `blink`), a
// striped picture and soft discs at the given places (the second clipped).
DrawList scene(const Texture* tex, const std::vector<Point>& at, int w, int h, bool blink = false) {
  DrawList list;
  DrawContext ctx{list, 1};
  fillConvexAA(ctx, Affine{}, {{0, 0}, {double(w), 0}, {double(w), double(h)}, {0, double(h)}},
               {Color{0.2f, 0.5f, 0.3f, 1}, Color{0.9f, 0.8f, 0.1f, 1}, Color{0.1f, 0.1f, 0.7f, 1},
                Color{0.6f, 0.2f, 0.6f, 1}},
               BlendMode::normal);
  // A still field of specks, so changed rectangles cut through small triangles at every edge.
  int speck = 0;
  for (double y = 1.5; y < h; y += 6.25) {
    for (double x = 0.75; x < w; x += 6.5) {
      const bool other = blink && ++speck == 900;
      texturedQuad(ctx, Affine::translate(x, y), nullptr, 0, 0, 2.5, 1.75, 0, 0, 1, 1,
                   other ? Color{0.1f, 0.9f, 1, 0.9f} : Color{1, 0.3f, 0.2f, 0.8f},
                   BlendMode::normal);
    }
  }
  for (size_t k = 0; k < at.size(); ++k) {
    const Point& p = at[k];
    // The second picture shows only inside a clip that cuts it as it moves.
    if (k == 1) list.setClip(PixelRect{240, 158, 30, 40});
    texturedQuad(ctx, Affine::translate(p.x, p.y), tex, 0, 0, 30.5, 21.25, 0, 0, 1, 1,
                 Color{1, 1, 1, 1}, BlendMode::normal);
    std::vector<Point> disc;
    for (int i = 0; i < 12; ++i) {
      disc.push_back({p.x + 15 + 9 * std::cos(i * 0.5236), p.y + 35 + 9 * std::sin(i * 0.5236)});
    }
    fillConvexAA(ctx, Affine{}, disc, {Color{1, 1, 1, 0.6f}}, BlendMode::normal);
    list.setClip(std::nullopt);
  }
  return list;
}

// Pictures at the top left and the bottom right; each step moves them apart or into another
// row, so the top, the bottom and both sides change.
std::vector<std::vector<Point>> movingPictures() {
  return {{{4, 3}, {250, 150}},
          {{7.5, 3}, {246.25, 160}},
          {{7.5, 40}, {246.25, 160}},
          {{90, 100}, {246.25, 172}},
          {{4, 3}, {250, 150}}};
}

// Until the window is mapped and shown (a second at most).
void waitShown(Display* dpy, ::Window xw) {
  for (int i = 0; i < 50; ++i) {
    SDL_PumpEvents();
    XWindowAttributes a;
    if (XGetWindowAttributes(dpy, xw, &a) && a.map_state == IsViewable) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// A window of `w` × `h` under the virtual display, presenting by copies, and what it shows.
struct CopyWindow {
  SDL_Window* window = nullptr;
  SDL_Renderer* r = nullptr;
  std::unique_ptr<sdl::SdlRenderer> renderer;
  Display* dpy = nullptr;
  ::Window xw = 0;
  int pw = 0, ph = 0;

  // "" when it is up, "skip: …" when this machine has no software GL with the extension.
  std::string open(const std::string& displayName, int w, int h) {
    setenv("DISPLAY", displayName.c_str(), 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return std::string("SDL_Init: ") + SDL_GetError();
    window = SDL_CreateWindow("present", 0, 0, w, h, 0);
    if (!window) return std::string("no window: ") + SDL_GetError();
    r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!r) return std::string("no renderer: ") + SDL_GetError();
    auto copy = sdl::GlxCopy::find(window, r, sdl::GlxCopy::When::softwareOnly);
    if (!copy) return "skip: no software GL with GLX_MESA_copy_sub_buffer here";
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (!SDL_GetWindowWMInfo(window, &wm)) return "no window information";
    dpy = wm.info.x11.display;
    xw = wm.info.x11.window;
    waitShown(dpy, xw);
    pw = w;
    ph = h;
    SDL_GetRendererOutputSize(r, &pw, &ph);
    renderer = std::make_unique<sdl::SdlRenderer>(r);
    renderer->presentByCopy(std::move(copy));
    return "";
  }

  std::vector<unsigned long> shot() const {
    XSync(dpy, False);
    std::vector<unsigned long> px;
    XImage* img = XGetImage(dpy, xw, 0, 0, pw, ph, AllPlanes, ZPixmap);
    if (!img) return px;
    for (int y = 0; y < ph; ++y) {
      for (int xx = 0; xx < pw; ++xx) px.push_back(XGetPixel(img, xx, y) & 0xffffff);
    }
    XDestroyImage(img);
    return px;
  }
};

// "" when `got` is `want`, else where they first differ.
std::string compare(const std::vector<unsigned long>& got, const std::vector<unsigned long>& want,
                    int pw) {
  if (want.empty() || got.size() != want.size()) return "no picture of the window";
  for (size_t i = 0; i < want.size(); ++i) {
    if (got[i] != want[i]) {
      return "the partial frame differs at " + std::to_string(i % pw) + "," +
             std::to_string(i / pw);
    }
  }
  return "";
}

// The checks themselves run in a child process (the GL driver keeps memory of its own to the
// end, which the leak checker of the test program must not see); each gives "" when every
// step matched, "skip: …" when this machine has no software GL with the extension, else what
// went wrong.
std::string presentCheck(const std::string& displayName) {
  CopyWindow win;
  if (std::string why = win.open(displayName, 300, 220); !why.empty()) return why;
  const int pw = win.pw, ph = win.ph;
  sdl::SdlRenderer& renderer = *win.renderer;
  auto tex = stripes();
  const std::vector<std::vector<Point>> steps = movingPictures();
  PresentedFrame shown;
  Damage damage;
  DrawList last = scene(tex.get(), steps[0], pw, ph);
  renderer.drawArea(last, pw, ph, Color{0, 0, 0, 1}, {});
  shown.presented(last, pw, ph);
  for (size_t s = 1; s < steps.size(); ++s) {
    const std::string step = "step " + std::to_string(s) + ": ";
    const std::vector<unsigned long> before = win.shot();
    DrawList next = scene(tex.get(), steps[s], pw, ph);
    if (!shown.changedArea(next, pw, ph, damage) || damage.empty()) return step + "no damage";
    if (damage.area() >= pw * ph / 3) return step + "the damage is most of the window";
    renderer.drawArea(next, pw, ph, Color{0, 0, 0, 1}, damage.rects());
    const std::vector<unsigned long> partial = win.shot();
    DrawList whole = scene(tex.get(), steps[s], pw, ph);
    renderer.drawArea(whole, pw, ph, Color{0, 0, 0, 1}, {});
    const std::vector<unsigned long> full = win.shot();
    if (before == full) return step + "the change does not show";
    if (std::string why = compare(partial, full, pw); !why.empty()) return step + why;
    shown.presented(next, pw, ph);
  }
  return "";
}

// Frames drawn over a kept still part — the backdrop and the specks, then only the backdrop and
// the specks before one that changes colour (a still part ending inside a batch) — show what
// the same frames drawn whole show.
std::string stillCheck(const std::string& displayName) {
  CopyWindow win;
  if (std::string why = win.open(displayName, 300, 220); !why.empty()) return why;
  const int pw = win.pw, ph = win.ph;
  sdl::SdlRenderer& renderer = *win.renderer;
  if (!renderer.keepsStill()) return "no still layer beside the back buffer";
  auto tex = stripes();
  struct Step {
    std::vector<Point> at;
    bool blink;
  };
  const std::vector<Step> steps = {
      {{{4, 3}, {250, 150}}, false},       {{{7.5, 3}, {246.25, 160}}, false},
      {{{7.5, 40}, {246.25, 160}}, false}, {{{7.5, 40}, {246.25, 181.5}}, false},
      {{{90, 100}, {246.25, 172}}, true},  {{{4, 3}, {250, 150}}, true},
      {{{4, 190}, {3, 150}}, true}};
  std::vector<std::vector<unsigned long>> want;
  for (const Step& s : steps) {
    DrawList whole = scene(tex.get(), s.at, pw, ph, s.blink);
    renderer.drawArea(whole, pw, ph, Color{0, 0, 0, 1}, {});
    want.push_back(win.shot());
  }
  PresentedFrame shown;
  Damage damage;
  DrawList last = scene(tex.get(), steps[0].at, pw, ph);
  renderer.drawArea(last, pw, ph, Color{0, 0, 0, 1}, {});
  shown.presented(last, pw, ph);
  StillPart::Plan plan;
  int made = 0, used = 0;
  for (size_t s = 1; s < steps.size(); ++s) {
    const std::string step = "step " + std::to_string(s) + ": ";
    DrawList next = scene(tex.get(), steps[s].at, pw, ph, steps[s].blink);
    if (!shown.changedArea(next, pw, ph, damage) || damage.empty()) return step + "no damage";
    const DrawPos first = damage.firstChange();
    if (plan.step != StillPart::Step::none && plan.upTo <= first) {
      plan.step = StillPart::Step::use;
      ++used;
    } else {
      plan = {StillPart::Step::make, first};
      ++made;
    }
    if (!renderer.drawArea(next, pw, ph, Color{0, 0, 0, 1}, damage.rects(), plan)) {
      return step + "the still part was not kept";
    }
    if (std::string why = compare(win.shot(), want[s], pw); !why.empty()) return step + why;
    shown.presented(next, pw, ph);
  }
  if (made != 2 || used != 4) return "the steps did not keep and use the still part as meant";
  return "";
}

// A copy of a rectangle reaching past the back buffer (what the window's new size asks of a
// buffer that still has the old one) is refused by the server: the program goes on, and the
// next frame is drawn and shown whole although only a corner of it was asked for.
std::string refusedCheck(const std::string& displayName) {
  CopyWindow win;
  if (std::string why = win.open(displayName, 300, 220); !why.empty()) return why;
  const int pw = win.pw, ph = win.ph;
  sdl::SdlRenderer& renderer = *win.renderer;
  sdl::guardWindow(win.window);
  auto tex = stripes();
  DrawList first = scene(tex.get(), {{4, 3}}, pw, ph);
  renderer.drawArea(first, pw, ph, Color{0, 0, 0, 1}, {});
  if (renderer.needsWholeFrame()) return "a whole frame was refused";
  DrawList moved = scene(tex.get(), {{90, 100}}, pw, ph);
  const PixelRect past{0, 0, pw + 400, ph + 300};
  renderer.drawArea(moved, pw, ph, Color{0, 0, 0, 1}, std::span<const PixelRect>(&past, 1));
  XSync(win.dpy, False);
  if (sdl::refusedImages() == 0) return "skip: this driver clips a copy to its back buffer";
  if (!renderer.needsWholeFrame()) return "a refused copy did not ask for a whole frame";
  DrawList again = scene(tex.get(), {{200, 20}}, pw, ph);
  const PixelRect corner{0, 0, 8, 8};
  renderer.drawArea(again, pw, ph, Color{0, 0, 0, 1}, std::span<const PixelRect>(&corner, 1));
  if (renderer.needsWholeFrame()) return "the whole frame after the refusal was refused too";
  const std::vector<unsigned long> after = win.shot();
  renderer.drawArea(again, pw, ph, Color{0, 0, 0, 1}, {});
  if (std::string why = compare(after, win.shot(), pw); !why.empty()) return "after: " + why;
  sdl::destroyGuardedWindow(win.window);
  return "";
}

// The game's own painter into the window's surface: frames painted only where they changed,
// over the kept still part or not, and a frame after the window grew, show on the X server
// exactly the pixels of the headless screenshots of the same frames.
std::string surfaceCheck(const std::string& displayName) {
  setenv("DISPLAY", displayName.c_str(), 1);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return std::string("SDL_Init: ") + SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("surface", 0, 0, 300, 220, SDL_WINDOW_RESIZABLE);
  if (!window) return std::string("no window: ") + SDL_GetError();
  auto presenter = sdl::SurfacePresenter::open(window);
  if (!presenter) return "no surface to paint into";
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (!SDL_GetWindowWMInfo(window, &wm)) return "no window information";
  Display* dpy = wm.info.x11.display;
  const ::Window xw = wm.info.x11.window;
  waitShown(dpy, xw);
  auto tex = stripes();
  OffscreenPainter headless;
  // What the window shows, against the headless screenshot of the frame.
  auto matches = [&](const DrawList& list, int pw, int ph) -> std::string {
    headless.draw(list, pw, ph, Color{0, 0, 0, 1});
    const plat::Pixmap& shot = headless.frame();
    XSync(dpy, False);
    XImage* img = XGetImage(dpy, xw, 0, 0, pw, ph, AllPlanes, ZPixmap);
    if (!img) return "no picture of the window";
    std::string why;
    for (int y = 0; y < ph && why.empty(); ++y) {
      for (int x = 0; x < pw && why.empty(); ++x) {
        const uint8_t* p = shot.at(x, y);
        if ((XGetPixel(img, x, y) & 0xffffff) !=
            (uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2])) {
          why = "differs at " + std::to_string(x) + "," + std::to_string(y);
        }
      }
    }
    XDestroyImage(img);
    return why;
  };
  int pw = 0, ph = 0;
  presenter->size(pw, ph);
  const std::vector<std::vector<Point>> steps = movingPictures();
  PresentedFrame shown;
  Damage damage;
  DrawList list = scene(tex.get(), steps[0], pw, ph);
  presenter->drawArea(list, Color{0, 0, 0, 1}, {}, {});
  if (std::string why = matches(list, pw, ph); !why.empty()) return "first frame: " + why;
  shown.presented(list, pw, ph);
  for (size_t s = 1; s < steps.size(); ++s) {
    const std::string step = "step " + std::to_string(s) + ": ";
    list = scene(tex.get(), steps[s], pw, ph);
    if (!shown.changedArea(list, pw, ph, damage) || damage.empty()) return step + "no damage";
    // The backdrop and the specks (the first batch, which never changes) kept from the second
    // step on.
    StillPart::Plan plan;
    if (s >= 2) plan = {s == 2 ? StillPart::Step::make : StillPart::Step::use, DrawPos{1, 0}};
    if (!presenter->drawArea(list, Color{0, 0, 0, 1}, damage.rects(), plan)) {
      return step + "the still part was not kept";
    }
    if (std::string why = matches(list, pw, ph); !why.empty()) return step + why;
    shown.presented(list, pw, ph);
  }
  SDL_SetWindowSize(window, 340, 260);
  for (int i = 0; i < 20; ++i) {
    SDL_PumpEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  presenter->size(pw, ph);
  if (pw != 340 || ph != 260) return "the window did not grow";
  list = scene(tex.get(), steps[1], pw, ph);
  presenter->drawArea(list, Color{0, 0, 0, 1}, {}, {});
  if (std::string why = matches(list, pw, ph); !why.empty()) return "grown: " + why;
  presenter.reset();
  SDL_DestroyWindow(window);
  return "";
}

// Whether this process has mapped a file whose name holds `part`.
bool mapped(const std::string& part) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    if (line.find(part) != std::string::npos) return true;
  }
  return false;
}

// The software-GL probe answers from a child of its own: under the virtual X server (Mesa's
// software GL) it says so, and this process has loaded no GL driver for it; with no X server
// to reach, or none named, there is no answer.
std::string probeCheck(const std::string& displayName) {
  setenv("DISPLAY", displayName.c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  const sdl::GlProbe::Answer a = sdl::GlProbe::start().answer(20000);
  if (a == sdl::GlProbe::Answer::unknown) return "no answer under the virtual X server";
  if (a == sdl::GlProbe::Answer::other) {
    return "skip: this X server's GL is not a software one that copies part of a window";
  }
  if (mapped("_dri.so") || mapped("libLLVM")) return "the probe loaded a GL driver into the game";
  setenv("DISPLAY", ":9971", 1);  // no X server there
  if (sdl::GlProbe::start().answer(20000) != sdl::GlProbe::Answer::unknown) {
    return "an answer from a display that does not exist";
  }
  unsetenv("DISPLAY");
  if (sdl::GlProbe::start().answer(20000) != sdl::GlProbe::Answer::unknown) {
    return "an answer with no display named";
  }
  return "";
}

// Runs `check` in a child process under a virtual display of its own.
void inChild(std::string (*check)(const std::string&)) {
  if (!have("Xvfb")) GTEST_SKIP() << "Xvfb missing";
  testing_support::VirtualX x("640x480x24");
  ASSERT_TRUE(x.up()) << "Xvfb did not start";
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(out[0]);
    const std::string why = check(x.name());
    if (!why.empty()) (void)!write(out[1], why.data(), why.size());
    _exit(0);  // no exit handlers: the driver's memory goes with the process
  }
  close(out[1]);
  std::string why;
  char buf[256];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof buf)) > 0) why.append(buf, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the check crashed: " << status;
  if (why.rfind("skip: ", 0) == 0) GTEST_SKIP() << why.substr(6);
  EXPECT_EQ(why, "");
}

}  // namespace

TEST(WindowPresent, PartialCopiesShowWhatWholeFramesShow) { inChild(presentCheck); }

TEST(WindowPresent, FramesOverTheKeptStillPartShowWhatWholeFramesShow) { inChild(stillCheck); }

TEST(WindowPresent, ACopyTheServerRefusesIsFollowedByAWholeFrame) { inChild(refusedCheck); }

TEST(WindowPresent, FramesPaintedIntoTheSurfaceShowWhatWholeFramesShow) { inChild(surfaceCheck); }

TEST(WindowPresent, TheSoftwareGlProbeLoadsNoDriverIntoTheGame) { inChild(probeCheck); }

// What the window works out before it draws a frame, on the real idle screens at the window's
// usual 600 × 900 pixels: building the frame's triangles, telling where it differs from the
// frame on screen (`PresentedFrame::changedArea` into `Damage`) and keeping it, and that
// compare alone; and what the game's own painter (the window's where GL is a software driver)
// then does for such a frame over the kept still part, and for a whole frame. The counters
// give how much of the window a frame asks to be drawn again. (What the whole window costs is
// measured on the running window: bench/idle_window.sh.)
#include <benchmark/benchmark.h>

#include "levelui/level.h"
#include "modules/game.h"
#include "platform/headless/headlesshost.h"
#include "platform/paint/pixelpainter.h"

#include "bench_support.h"

namespace {

// A real idle screen and what the window keeps of its frames, at 600 × 900 pixels.
struct Screen {
  std::unique_ptr<plat::HeadlessHost> host;
  std::unique_ptr<meriwen::Game> game;
  static constexpr int w = 600, h = 900;
  const plat::Viewport vp = plat::Viewport::letterbox(w, h, 320, 480);
  plat::DrawList list;
  plat::PresentedFrame shown;
  plat::Damage damage;
  explicit Screen(bool level) {
    host = std::make_unique<plat::HeadlessHost>(bench_support::config(3));
    game = std::make_unique<meriwen::Game>(host->runtime(), meriwen::GameOptions{});
    game->main();
    if (level) {
      game->skipSplash();
      game->level->jumpstart("1", 3);
      game->playLevel();
    }
    // Past the splash and the entrances; on the level, past the start of the hint.
    host->runtime().advance(12000);
  }
};

void damageOf(benchmark::State& state, bool level) {
  Screen s(level);
  plat::Runtime& rt = s.host->runtime();
  const int w = Screen::w, h = Screen::h;
  double pixels = 0, rects = 0, frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    rt.advance(plat::Runtime::kFrameMs);
    state.ResumeTiming();
    rt.buildFrame(s.list, s.vp);
    if (s.shown.changedArea(s.list, w, h, s.damage)) {
      pixels += static_cast<double>(s.damage.area());
      rects += static_cast<double>(s.damage.rects().size());
    } else {
      pixels += w * h;
      rects += 1;
    }
    frames += 1;
    s.shown.presented(s.list, w, h);
  }
  state.counters["window_share_drawn"] = pixels / frames / (w * h);
  state.counters["rects_a_frame"] = rects / frames;
}

// Telling where a frame differs from the last alone (its building not timed): most frames of
// an idle level change nothing, most of the batches of one that does are as they were.
void comparingOf(benchmark::State& state, bool level) {
  Screen s(level);
  plat::Runtime& rt = s.host->runtime();
  const int w = Screen::w, h = Screen::h;
  for (auto _ : state) {
    state.PauseTiming();
    rt.advance(plat::Runtime::kFrameMs);
    rt.buildFrame(s.list, s.vp);
    state.ResumeTiming();
    if (!s.shown.changedArea(s.list, w, h, s.damage) || !s.damage.empty())
      s.shown.presented(s.list, w, h);
  }
}

// What the game's own painter does for a frame of the window (when the GL driver is a
// software one): only the damage, over the still part kept; building and comparing not timed.
void paintingOf(benchmark::State& state, bool level) {
  Screen s(level);
  plat::Runtime& rt = s.host->runtime();
  const int w = Screen::w, h = Screen::h;
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
  const plat::PixelTarget target{pixels.data(), w, h, w};
  plat::FramePainter painter;
  plat::StillPart still;
  double painted = 0, frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bool partial = false;
    for (;;) {  // the next frame that changes anything
      rt.advance(plat::Runtime::kFrameMs);
      rt.buildFrame(s.list, s.vp);
      partial = s.shown.changedArea(s.list, w, h, s.damage);
      if (!partial || !s.damage.empty()) break;
    }
    const plat::StillPart::Plan plan = still.next(partial, s.damage.firstChange());
    const bool small = partial && static_cast<double>(s.damage.area()) < 0.5 * w * h;
    state.ResumeTiming();
    if (!painter.paint(s.list, target, plat::Color{0, 0, 0, 1},
                       small ? s.damage.rects() : std::span<const plat::PixelRect>{}, plan)) {
      still.lost();
    }
    state.PauseTiming();
    for (const plat::PixelRect& r : painter.painted()) painted += static_cast<double>(r.area());
    frames += 1;
    s.shown.presented(s.list, w, h);
    state.ResumeTiming();
  }
  state.counters["window_share_painted"] = painted / frames / (w * h);
}

// A whole frame painted from nothing (a new screen, a resize).
void wholePaintOf(benchmark::State& state, bool level) {
  Screen s(level);
  const int w = Screen::w, h = Screen::h;
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
  plat::FramePainter painter;
  s.host->runtime().buildFrame(s.list, s.vp);
  for (auto _ : state) {
    painter.forget();
    painter.paint(s.list, plat::PixelTarget{pixels.data(), w, h, w}, plat::Color{0, 0, 0, 1}, {},
                  {});
  }
}

void BM_IdleMainScreenFramePaint(benchmark::State& state) { paintingOf(state, false); }
BENCHMARK(BM_IdleMainScreenFramePaint)->Unit(benchmark::kMicrosecond);

void BM_IdleLevelFramePaint(benchmark::State& state) { paintingOf(state, true); }
BENCHMARK(BM_IdleLevelFramePaint)->Unit(benchmark::kMicrosecond);

void BM_WholeMainScreenFramePaint(benchmark::State& state) { wholePaintOf(state, false); }
BENCHMARK(BM_WholeMainScreenFramePaint)->Unit(benchmark::kMillisecond);

void BM_WholeLevelFramePaint(benchmark::State& state) { wholePaintOf(state, true); }
BENCHMARK(BM_WholeLevelFramePaint)->Unit(benchmark::kMillisecond);

void BM_IdleMainScreenFrameCompare(benchmark::State& state) { comparingOf(state, false); }
BENCHMARK(BM_IdleMainScreenFrameCompare)->Unit(benchmark::kMicrosecond);

void BM_IdleLevelFrameCompare(benchmark::State& state) { comparingOf(state, true); }
BENCHMARK(BM_IdleLevelFrameCompare)->Unit(benchmark::kMicrosecond);

void BM_IdleMainScreenFrameDamage(benchmark::State& state) { damageOf(state, false); }
BENCHMARK(BM_IdleMainScreenFrameDamage)->Unit(benchmark::kMicrosecond);

void BM_IdleLevelFrameDamage(benchmark::State& state) { damageOf(state, true); }
BENCHMARK(BM_IdleLevelFrameDamage)->Unit(benchmark::kMicrosecond);

}  // namespace

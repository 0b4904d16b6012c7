// What the window works out before it draws a frame, on the real idle screens at the window's
// usual 600 × 900 pixels: building the frame's triangles, telling where it differs from the
// frame on screen (`PresentedFrame::changedArea` into `Damage`) and keeping it, and that
// compare alone. The counters give how much of the window a frame asks to be drawn again.
// (What the GL driver then costs is measured on the running window: bench/idle_window.sh.)
#include <benchmark/benchmark.h>

#include "app/game.h"
#include "levelui/level.h"
#include "platform/headless/headlesshost.h"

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

void BM_IdleMainScreenFrameCompare(benchmark::State& state) { comparingOf(state, false); }
BENCHMARK(BM_IdleMainScreenFrameCompare)->Unit(benchmark::kMicrosecond);

void BM_IdleLevelFrameCompare(benchmark::State& state) { comparingOf(state, true); }
BENCHMARK(BM_IdleLevelFrameCompare)->Unit(benchmark::kMicrosecond);

void BM_IdleMainScreenFrameDamage(benchmark::State& state) { damageOf(state, false); }
BENCHMARK(BM_IdleMainScreenFrameDamage)->Unit(benchmark::kMicrosecond);

void BM_IdleLevelFrameDamage(benchmark::State& state) { damageOf(state, true); }
BENCHMARK(BM_IdleLevelFrameDamage)->Unit(benchmark::kMicrosecond);

}  // namespace

// The move rules: scanning one line, a whole detection pass over a 9 × 11 board, and whole
// moves (swipe to settled board, animations included) in virtual time, headless.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/game.h"
#include "engine/linescan.h"
#include "levelui/level.h"
#include "platform/runtime.h"
#include "tools/scenario/levelcommands.h"

#include "bench_support.h"

namespace {

void BM_ScanLine(benchmark::State& state) {
  const auto patterns = meriwen::makePatterns();
  const std::string line = state.range(0) == 9 ? "abaabbcab" : "aabbbacddca";
  for (auto _ : state) {
    auto r = meriwen::scanline(meriwen::ScanInput::of(line, 3, 0, false), patterns);
    benchmark::DoNotOptimize(r.line);
  }
}
BENCHMARK(BM_ScanLine)->Arg(9)->Arg(11);

struct Bench {
  std::unique_ptr<plat::Runtime> rt;
  std::unique_ptr<meriwen::Game> game;
  Bench() {
    const plat::RuntimeConfig cfg = bench_support::config(3);
    rt = std::make_unique<plat::Runtime>(cfg, plat::Services{});
    game = std::make_unique<meriwen::Game>(*rt, meriwen::GameOptions{});
    game->level->jumpstart("3", 1);
    game->playLevel();
  }
};

void BM_DetectionPass(benchmark::State& state) {
  Bench b;
  auto& lv = *b.game->level;
  lv.levelstatus.nocurrentmove = true;
  for (auto _ : state) {
    lv.board.detectionpass();
    benchmark::DoNotOptimize(lv.cellmarks.data());
  }
}
BENCHMARK(BM_DetectionPass)->Unit(benchmark::kMicrosecond);

// Swipes random pieces until one makes a match and the board settles again.
void BM_SettledMove(benchmark::State& state) {
  Bench b;
  auto& lv = *b.game->level;
  auto& rt = *b.rt;
  long settledMoves = 0;
  for (auto _ : state) {
    if (lv.levelstatus.status != meriwen::Status::playing) {
      // The level was won or lost: start it again, off the clock.
      state.PauseTiming();
      lv.jumpstart("3", 1);
      b.game->playLevel();
      state.ResumeTiming();
    }
    for (int tries = 0; tries < 200; ++tries) {
      // A piece that may swap that way (the player's own choice costs nothing here).
      const int n = static_cast<int>(rt.random.random(1, lv.cellCount()));
      const auto& piece = lv.candy(n);
      const int d = static_cast<int>(rt.random.random(0, 3));
      const meriwen::Cell& c = lv.cell(n);
      const bool can[4] = {c.canswipe_left, c.canswipe_right, c.canswipe_up, c.canswipe_down};
      if (!piece || !piece->hasbutton || !can[d]) continue;
      const plat::Point p = piece->localToContent(0, 0);
      const double dx = d == 0 ? -40 : d == 1 ? 40 : 0;
      const double dy = d == 2 ? -40 : d == 3 ? 40 : 0;
      rt.injectTouch(plat::TouchPhase::began, p.x, p.y);
      rt.injectTouch(plat::TouchPhase::ended, p.x + dx, p.y + dy);
      if (!lv.levelstatus.swapping) continue;
      rt.advance(1000.0 / 60.0);
      while (!scenario::boardSettled(lv)) rt.advance(1000.0 / 60.0);
      ++settledMoves;
      break;
    }
  }
  state.counters["moves/s"] =
      benchmark::Counter(static_cast<double>(settledMoves), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SettledMove)->Unit(benchmark::kMillisecond);

}  // namespace

// The move rules: scanning one line and a whole detection pass over a 9 × 11 board (whole
// moves are in bench_game.cpp).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/linescan.h"
#include "levelui/level.h"
#include "modules/game.h"
#include "platform/runtime.h"

#include "bench_support.h"

namespace {

// The argument picks the line: 9 gives nine cells with no three equal neighbours, any other value
// the eleven-cell one, which holds the run "bbb". The patterns are built before the loop, so their
// cost is not timed.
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
  // Declared before the game, so it is destroyed after it: the game is built on a reference to
  // this runtime.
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
  // Set once, outside the timing. Nothing is reset between passes, so each starts from the board
  // state the last one left.
  lv.board.levelstatus.nocurrentmove = true;
  for (auto _ : state) {
    lv.board.detectionpass();
    benchmark::DoNotOptimize(lv.board.cellmarks.data());
  }
}
BENCHMARK(BM_DetectionPass)->Unit(benchmark::kMicrosecond);

}  // namespace

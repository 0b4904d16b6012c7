// The board's rules alone, with no picture: settled moves a second on the catalogue's level
// boards, on one core. Each move is the first possible one the rules find (what a simple bot
// plays), played to its settled board; a level that ends starts the next one off the clock (and
// its allocations are not counted).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/board.h"
#include "engine/levelcatalogue.h"
#include "engine/quickplay.h"

#include "allocations.h"

namespace {

std::vector<meriwen::LevelDef> catalogue() {
  std::ifstream in(MERIWEN_ASSETS_DIR "/catalogue.json", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return meriwen::loadCatalogue(text.str(), "catalogue.json").levels;
}

void BM_RulesSettledMove(benchmark::State& state) {
  const std::vector<meriwen::LevelDef> levels = catalogue();
  const char* const modes[] = {"1", "3", "5"};
  meriwen::Board board(1);
  size_t next = 0;
  auto start = [&] {
    const size_t i = next++ % (levels.size() * 3);
    board.setup(modes[i / levels.size()], static_cast<int>(i % levels.size()) + 1,
                levels[i % levels.size()]);
  };
  start();
  meriwen::QuickPlay play(board);
  uint64_t second = 0;
  play.clock = [&second] { return second; };
  long played = 0, swappedback = 0;
  uint64_t startAllocations = 0;  // made by the level starts
  const uint64_t allocationsBefore = bench_support::allocations();
  for (auto _ : state) {
    if (board.levelstatus.status != meriwen::Status::playing) {
      state.PauseTiming();
      const uint64_t before = bench_support::allocations();
      start();
      startAllocations += bench_support::allocations() - before;
      state.ResumeTiming();
    }
    const auto [cell, dir] = board.findswipe();
    if (!cell) {
      play.check();
      continue;
    }
    const auto r = play.move(cell, dir);
    played += r == meriwen::QuickPlay::Result::played;
    swappedback += r == meriwen::QuickPlay::Result::swappedback;
    second += 2;
  }
  state.counters["moves/s"] =
      benchmark::Counter(static_cast<double>(played), benchmark::Counter::kIsRate);
  state.counters["swapped back"] = static_cast<double>(swappedback);
  const uint64_t made = bench_support::allocations() - allocationsBefore - startAllocations;
  state.counters["allocs/move"] =
      static_cast<double>(made) / static_cast<double>(std::max(played, 1L));
}
BENCHMARK(BM_RulesSettledMove)->Unit(benchmark::kMicrosecond);

// One detection pass over a freshly built level board, after a refill (every position allowed).
void BM_RulesDetectionPass(benchmark::State& state) {
  const std::vector<meriwen::LevelDef> levels = catalogue();
  meriwen::Board board(1);
  board.setup("3", 1, levels[0]);
  board.levelstatus.nocurrentmove = true;
  for (auto _ : state) {
    board.detectionpass();
    benchmark::DoNotOptimize(board.cellmarks.data());
  }
}
BENCHMARK(BM_RulesDetectionPass);

}  // namespace

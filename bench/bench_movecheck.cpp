// The possible-move check on a 9 × 11 board: the search on a freshly built level board (a move
// is found early) and on a board without any move (every cell and direction is tried).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "levelui/level.h"
#include "modules/game.h"
#include "platform/runtime.h"
#include "tools/scenario/levelcommands.h"

#include "bench_support.h"

namespace {

struct Board {
  std::unique_ptr<plat::Runtime> rt;
  std::unique_ptr<meriwen::Game> game;
  meriwen::Level* lv = nullptr;
  Board() {
    const plat::RuntimeConfig cfg = bench_support::config(3);
    rt = std::make_unique<plat::Runtime>(cfg, plat::Services{});
    game = std::make_unique<meriwen::Game>(*rt, meriwen::GameOptions{});
    game->level->jumpstart("3", 1);
    lv = game->level.get();
  }
  // Lays diagonals of three kinds around the holes: no swap lines anything up.
  void layDead() {
    std::vector<std::string> rows;
    for (int row = lv->board.rows; row >= 1; --row) {
      std::string line;
      for (int col = 1; col <= lv->board.cols; ++col) {
        const bool hole = lv->board.cell(lv->board.cellAt(col, row)).isBlackhole;
        line += hole ? "- " : std::string(1, "def"[(col + 2 * row) % 3]) + " ";
      }
      rows.push_back(line);
    }
    scenario::applyBoard(*lv, rows);
  }
};

void BM_MoveCheckLevelBoard(benchmark::State& state) {
  Board b;
  for (auto _ : state) {
    auto hint = meriwen::Board::findmove(b.lv->board.cells, b.lv->board.rows);
    benchmark::DoNotOptimize(hint.data());
  }
}
BENCHMARK(BM_MoveCheckLevelBoard)->Unit(benchmark::kMicrosecond);

void BM_MoveCheckNoMove(benchmark::State& state) {
  Board b;
  b.layDead();
  if (!meriwen::Board::findmove(b.lv->board.cells, b.lv->board.rows).empty()) {
    state.SkipWithError("the laid board has a move");
    return;
  }
  for (auto _ : state) {
    auto hint = meriwen::Board::findmove(b.lv->board.cells, b.lv->board.rows);
    benchmark::DoNotOptimize(hint.data());
  }
}
BENCHMARK(BM_MoveCheckNoMove)->Unit(benchmark::kMicrosecond);

}  // namespace

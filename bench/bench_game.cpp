// The whole game headless, on one core: settled moves a second — moves that make a line, from
// the swipe to the settled board, animations, sounds (the virtual mixer) and HUD included, in
// virtual time — on several levels and seeds; the whole game replaying a recorded script of
// 8,000 real moves through the scenario driver; a level start; and one touch's dispatch over a
// level's stage.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "levelui/level.h"
#include "modules/game.h"
#include "platform/headless/headlesshost.h"
#include "tools/scenario/driver.h"
#include "tools/scenario/gamecommands.h"
#include "tools/scenario/levelcommands.h"

#include "allocations.h"
#include "bench_support.h"

namespace {

// A game on the headless host (virtual clock, virtual mixer), playing one level.
struct Play {
  std::unique_ptr<plat::HeadlessHost> host;
  std::unique_ptr<meriwen::Game> game;
  std::string mode;
  int level = 1;
  Play(const std::string& m, int number, uint64_t seed) : mode(m), level(number) {
    host = std::make_unique<plat::HeadlessHost>(bench_support::config(seed));
    game = std::make_unique<meriwen::Game>(host->runtime(), meriwen::GameOptions{});
    start();
  }
  plat::Runtime& rt() { return host->runtime(); }
  meriwen::Level& lv() { return *game->level; }
  void start() {
    lv().jumpstart(mode, level);
    game->playLevel();
  }
  // The piece kinds and specials of every cell, to tell a move that lined up from a swap back.
  std::string pieces() {
    std::string s;
    for (int n = 1; n <= lv().board.cellCount(); ++n) {
      const meriwen::Cell& c = lv().board.cell(n);
      s += static_cast<char>(c.piece.ctypeid);
      s += static_cast<char>(c.piece.special);
    }
    return s;
  }
  // The swipe of the rules' first possible move, as a finger makes it.
  bool swipe(const meriwen::Board::Swipe& m) {
    const auto& piece = lv().candy(m.cell);
    if (!piece) return false;
    const plat::Point p = piece->localToContent(0, 0);
    const double dx = m.dir == meriwen::Dir::left ? -40 : m.dir == meriwen::Dir::right ? 40 : 0;
    const double dy = m.dir == meriwen::Dir::up ? -40 : m.dir == meriwen::Dir::down ? 40 : 0;
    rt().injectTouch(plat::TouchPhase::began, p.x, p.y);
    rt().injectTouch(plat::TouchPhase::ended, p.x + dx, p.y + dy);
    return lv().board.levelstatus.swapping;
  }
};

// Plays the rules' first possible move on a settled board and settles (at most 60 s of virtual
// time: a board that does not settle stops the benchmark with an error). Only moves that lined
// something up and settled are counted; a level that ends starts again off the clock, and so
// does a board without a move (its reshuffle).
void BM_SettledMove(benchmark::State& state) {
  const char* const modes[] = {"1", "3", "5"};
  Play g(modes[state.range(0)], static_cast<int>(state.range(1)),
         static_cast<uint64_t>(state.range(2)));
  long moves = 0, swappedback = 0;
  for (auto _ : state) {
    const meriwen::Board::Swipe m = g.lv().board.findswipe();
    if (g.lv().board.levelstatus.status != meriwen::Status::playing || m.cell == 0) {
      state.PauseTiming();
      g.start();
      state.ResumeTiming();
      continue;
    }
    const std::string before = g.pieces();
    if (!g.swipe(m)) {
      state.SkipWithError("the rules' possible move was refused");
      break;
    }
    const std::string why = scenario::settle(*g.game);
    if (!why.empty()) {
      state.SkipWithError(why.c_str());
      break;
    }
    if (g.pieces() == before) {
      ++swappedback;
    } else {
      ++moves;
    }
  }
  state.SetItemsProcessed(moves);
  state.counters["moves/s"] =
      benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
  state.counters["swapped back"] = static_cast<double>(swappedback);
}
BENCHMARK(BM_SettledMove)
    ->ArgNames({"mode", "level", "seed"})
    ->Args({1, 1, 3})
    ->Args({1, 12, 5})
    ->Args({0, 25, 7})
    ->Args({2, 40, 11})
    ->Args({1, 58, 13})
    ->Unit(benchmark::kMicrosecond);

// The recorded script (bench/scripts/moves8000.txt, made by bench/record_moves.py) replayed
// through the scenario driver from a new game each time: what `meriwen --headless --script`
// does, less the process start.
void BM_ScriptedGame(benchmark::State& state) {
  const std::string path = MERIWEN_BENCH_DIR "/scripts/moves8000.txt";
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string script = text.str();
  // The recorder's first line says how many of the swipes made a line ("# 8000 settled moves");
  // the few it kept that the board refused are not counted. An older script counts its swipes.
  long moves = 0;
  if (script.rfind("# ", 0) == 0) moves = std::strtol(script.c_str() + 2, nullptr, 10);
  if (moves <= 0) {
    for (size_t at = 0; (at = script.find("\nswipe ", at)) != std::string::npos; ++at) ++moves;
  }
  if (moves == 0) {
    state.SkipWithError(("no moves in " + path).c_str());
    return;
  }
  long played = 0;
  uint64_t allocations = 0;  // made while the script runs
  for (auto _ : state) {
    state.PauseTiming();
    auto host = std::make_unique<plat::HeadlessHost>(bench_support::config(7));
    auto game = std::make_unique<meriwen::Game>(host->runtime(), meriwen::GameOptions{});
    std::ostringstream out;
    scenario::Driver driver(host->runtime(), nullptr, out);
    scenario::addGameCommands(*game, driver, host->virtualMixer());
    game->main();
    std::istringstream lines(script);
    state.ResumeTiming();
    const uint64_t before = bench_support::allocations();
    std::string error;
    if (driver.run(lines, path, &error) != 0) {
      state.SkipWithError(error.c_str());
      break;
    }
    allocations += bench_support::allocations() - before;
    played += moves;
    state.PauseTiming();
    game.reset();
    host.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(played);
  state.counters["moves/s"] =
      benchmark::Counter(static_cast<double>(played), benchmark::Counter::kIsRate);
  state.counters["allocs/move"] =
      static_cast<double>(allocations) / static_cast<double>(std::max(played, 1L));
}
BENCHMARK(BM_ScriptedGame)->Unit(benchmark::kMillisecond)->MinTime(2);

// A level start as the player meets it: the previous level freed, the board, HUD and objectives
// panel built, the play button pressed and the board dropped in (`jumpstart` and `play`), on
// each of the sixty levels in turn (the 8,000-move script makes 171 of them).
void BM_LevelStart(benchmark::State& state) {
  Play g("3", 1, 7);
  int level = 1;
  for (auto _ : state) {
    level = level % 60 + 1;
    g.lv().jumpstart("3", level);
    const std::string why = g.game->playLevel();
    if (!why.empty()) {
      state.SkipWithError(why.c_str());
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LevelStart)->Unit(benchmark::kMicrosecond);

// One frame of a level at rest (its timers, per-frame listeners and the virtual mixer run; no
// animation): what every one of the some 80 frames of a settled move costs at the least.
void BM_IdleLevelFrame(benchmark::State& state) {
  Play g("3", 1, 3);
  double t = g.rt().now();
  for (auto _ : state) {
    t += plat::Runtime::kFrameMs;
    g.rt().step(t);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IdleLevelFrame);

// One touch (press and release in place) on a piece of a settled level board: the walk over the
// stage for the objects under the finger, and the piece's own handler.
void BM_TouchDispatch(benchmark::State& state) {
  Play g("3", 1, 3);
  const plat::Point p = g.lv().candy(50)->localToContent(0, 0);
  size_t objects = 0;
  std::vector<plat::DisplayObject*> open{g.rt().display.stage().get()};
  while (!open.empty()) {
    plat::DisplayObject* o = open.back();
    open.pop_back();
    ++objects;
    if (o->isGroup()) {
      for (const auto& c : static_cast<plat::Group*>(o)->children()) open.push_back(c.get());
    }
  }
  for (auto _ : state) {
    g.rt().injectTouch(plat::TouchPhase::began, p.x, p.y);
    g.rt().injectTouch(plat::TouchPhase::ended, p.x, p.y);
  }
  state.SetItemsProcessed(state.iterations() * 2);
  state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_TouchDispatch)->Unit(benchmark::kMicrosecond);

}  // namespace

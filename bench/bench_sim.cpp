// The simulator's games on the rules alone, on one core: whole games of a typical level (12 in
// MEDIUM: a swap limit, pulp and a score cap) by each bot, a new seed each time. The counter
// "games/s" is what one worker of a study plays; a study's speed is this times its workers.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "engine/levelcatalogue.h"
#include "tools/sim/rulesgame.h"

namespace {

const meriwen::LevelDef& level12() {
  static const std::vector<meriwen::LevelDef> all = [] {
    std::ifstream in(MERIWEN_ASSETS_DIR "/catalogue.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return meriwen::loadCatalogue(text.str(), "catalogue.json").levels;
  }();
  return all[11];
}

void BM_SimGame(benchmark::State& state) {
  sim::GamePlan plan;
  plan.level = 12;
  plan.mode = 3;
  plan.bot = static_cast<bot::BotKind>(state.range(0));
  long games = 0, won = 0;
  for (auto _ : state) {
    plan.seed = static_cast<uint64_t>(++games);
    const sim::PlayedGame g = sim::playRules(level12(), plan);
    won += g.outcome.outcome == bot::Outcome::won;
    benchmark::DoNotOptimize(g.outcome.score);
  }
  state.SetLabel(bot::botName(plan.bot));
  state.counters["games/s"] =
      benchmark::Counter(static_cast<double>(games), benchmark::Counter::kIsRate);
  state.counters["won"] = static_cast<double>(won) / static_cast<double>(std::max(1L, games));
}
BENCHMARK(BM_SimGame)
    ->Arg(static_cast<int>(bot::BotKind::random))
    ->Arg(static_cast<int>(bot::BotKind::greedy))
    ->Arg(static_cast<int>(bot::BotKind::mcts))
    ->Unit(benchmark::kMillisecond);

}  // namespace

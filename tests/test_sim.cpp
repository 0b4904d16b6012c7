// The simulator's parts: every bot picks a swipe the rules let stand and leaves out the refused
// ones; a game on the rules is the same game for the same seeds and its replay ends as it did;
// a game checked in the real game agrees with the rules move by move; a study's plan gives each
// game the same seed whatever the shards or the bots; its games list reads back to the same
// files; the Wilson interval and the lists read as they should.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "engine/levelcatalogue.h"
#include "engine/quickplay.h"
#include "run_binary.h"
#include "support.h"
#include "tools/bot/bots.h"
#include "tools/sim/replay.h"
#include "tools/sim/study.h"

namespace bot {
void PrintTo(BotKind k, std::ostream* os) { *os << botName(k); }
}  // namespace bot

namespace {

using bot::BotKind;

const std::vector<meriwen::LevelDef>& levels() {
  static const std::vector<meriwen::LevelDef> all = [] {
    std::ifstream in(MERIWEN_ASSETS_DIR "/catalogue.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return meriwen::loadCatalogue(text.str(), "catalogue.json").levels;
  }();
  return all;
}

std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bot::BotOptions quick() {
  bot::BotOptions o;
  o.rollouts = 40;  // mcts kept short: the sanitizers slow it down
  return o;
}

class EveryBot : public ::testing::TestWithParam<BotKind> {};

TEST_P(EveryBot, PicksASwipeThatStandsAndLeavesOutTheRefused) {
  meriwen::Board board(5);
  board.setup("3", 12, levels()[11]);
  const auto player = bot::makeBot(GetParam(), quick(), 9);
  const meriwen::Board::Swipe first = player->choose(board, 0, {});
  ASSERT_NE(first.cell, 0);
  meriwen::Board copy = board;
  EXPECT_TRUE(bot::playahead(copy, first, 0));
  // Refused, it is not chosen again; with every swipe refused there is none.
  const int code = first.cell * 4 + static_cast<int>(first.dir);
  const meriwen::Board::Swipe second = player->choose(board, 0, {code});
  EXPECT_FALSE(second.cell == first.cell && second.dir == first.dir);
  std::vector<int> all;
  for (const meriwen::Board::Swipe s : bot::Chooser::swipes(board)) {
    all.push_back(s.cell * 4 + static_cast<int>(s.dir));
  }
  EXPECT_EQ(player->choose(board, 0, all).cell, 0);
}

TEST_P(EveryBot, PlaysTheSameGameForTheSameSeedsAndItsReplayEndsAsItDid) {
  sim::Settings s;
  s.levels = {7};
  s.modes = {3};
  s.bots = {GetParam()};
  s.games = 1;
  s.options = quick();
  s.maxMoves = 8;
  const sim::Planned p = sim::plan(s, false).front();
  const sim::GamePlan plan = sim::planOf(s, p);
  const sim::PlayedGame a = sim::playRules(levels()[6], plan);
  const sim::PlayedGame b = sim::playRules(levels()[6], plan);
  ASSERT_NE(a.outcome.outcome, bot::Outcome::fault);
  EXPECT_GT(a.outcome.swaps, 0);
  EXPECT_EQ(a.outcome.score, b.outcome.score);
  EXPECT_EQ(a.outcome.playMs, b.outcome.playMs);
  ASSERT_EQ(a.choices.size(), b.choices.size());
  testing_support::TempDir dir;
  ASSERT_TRUE(sim::writeRulesReplay(dir.path(), s, p, levels(), "test"));
  const std::filesystem::path file = dir.path() / sim::replayName(p, "test");
  EXPECT_EQ(sim::checkRulesReplay(file, levels()), "");
  // A replay whose end was changed is caught.
  std::string text = slurp(file);
  text.replace(text.find("\nend "), 5, "\nend x");
  std::ofstream(file) << text;
  EXPECT_NE(sim::checkRulesReplay(file, levels()), "");
}

INSTANTIATE_TEST_SUITE_P(Sim, EveryBot,
                         ::testing::Values(BotKind::random, BotKind::greedy, BotKind::lookahead,
                                           BotKind::mcts),
                         [](const auto& info) { return std::string(bot::botName(info.param)); });

TEST(Sim, AGameCheckedInTheRealGameAgreesWithTheRulesAndItsReplayEndsTheSame) {
  sim::GamePlan plan;
  plan.level = 2;
  plan.mode = 3;
  plan.bot = BotKind::greedy;
  plan.seed = 17;
  plan.maxMoves = 6;
  const sim::Verified v = sim::verifyGame(plan);
  EXPECT_NE(v.outcome.outcome, bot::Outcome::fault) << v.outcome.note;
  EXPECT_EQ(v.outcome.swaps, 6);
  EXPECT_GE(v.outcome.compared, 5);
  EXPECT_EQ(v.outcome.agreed, v.outcome.compared) << v.outcome.note;
  EXPECT_GT(v.outcome.longestSettleMs, 0);
  // The program plays the replay headless to the same last frame (board, powers and score),
  // whether it skips the idle frames or steps every one.
  testing_support::TempDir dir;
  const std::filesystem::path file = dir.path() / "game.txt";
  std::ofstream(file) << sim::verifiedReplay(plan, v);
  std::ofstream(dir.path() / "dump.txt") << "dump\n";
  const nlohmann::json want = nlohmann::json::parse(v.dump);
  for (const std::string mode : {"", " --every-frame"}) {
    const auto run =
        testing_support::runMeriwen("--headless --quiet" + mode + " --replay " + file.string() +
                                    " --script " + (dir.path() / "dump.txt").string());
    ASSERT_EQ(run.exitCode, 0) << mode << ": " << run.out;
    const nlohmann::json got = nlohmann::json::parse(run.out.substr(run.out.find('{')));
    for (const char* key : {"board", "specials", "scorebuffer", "movesleft", "time", "status",
                            "layout", "hud", "texts", "sounds"}) {
      EXPECT_EQ(got.at(key), want.at(key)) << mode << ": " << key;
    }
  }
  // A replay carries its seed: another one, or a file that is no replay, is refused.
  for (const std::string& args : {"--headless --seed 3 --replay " + file.string(),
                                  "--headless --replay " + (dir.path() / "dump.txt").string(),
                                  "--replay " + file.string() + " --level 3 2"}) {
    const auto bad = testing_support::runMeriwen(args);
    EXPECT_EQ(bad.exitCode, 2) << args << ": " << bad.out;
  }
}

TEST(Sim, ShardsSplitThePlanAndEveryGameKeepsItsSeeds) {
  sim::Settings s;
  s.levels = {1, 4};
  s.modes = {2, 5};
  s.bots = {BotKind::random, BotKind::greedy, BotKind::mcts};
  s.games = 7;
  const std::vector<sim::Planned> all = sim::plan(s, false);
  ASSERT_EQ(all.size(), 2u * 2u * 3u * 7u);
  std::vector<int> seen(all.size(), 0);
  s.shards = 5;
  for (s.shard = 1; s.shard <= 5; ++s.shard) {
    for (const sim::Planned& p : sim::plan(s, true)) {
      ++seen[static_cast<size_t>(p.index)];
      EXPECT_EQ(p.seed, all[static_cast<size_t>(p.index)].seed);
      EXPECT_EQ(p.verify, all[static_cast<size_t>(p.index)].verify);
    }
  }
  for (int c : seen) EXPECT_EQ(c, 1);
  // Every bot meets the same boards, a game's seeds do not hang on the other bots played, and
  // each first game is checked.
  sim::Settings one = s;
  one.shards = 1;
  one.shard = 1;
  one.bots = {BotKind::greedy};
  for (const sim::Planned& p : sim::plan(one, false)) {
    const auto same = std::find_if(all.begin(), all.end(), [&](const sim::Planned& q) {
      return q.level == p.level && q.mode == p.mode && q.game == p.game && q.bot == p.bot;
    });
    ASSERT_NE(same, all.end());
    EXPECT_EQ(same->seed, p.seed);
    EXPECT_EQ(same->verify, p.verify);
    if (p.game == 0) {
      EXPECT_TRUE(p.verify);
    }
  }
  for (const sim::Planned& p : all) {
    if (p.bot != BotKind::random) continue;
    EXPECT_EQ(p.seed, all[static_cast<size_t>(p.index) + 7].seed);  // the greedy game beside it
  }
  // Another master seed, other games.
  sim::Settings other = one;
  other.seed = 2;
  EXPECT_NE(sim::plan(other, false).front().seed, sim::plan(one, false).front().seed);
}

TEST(Sim, AStudyReadBackWritesTheSameFiles) {
  sim::Settings s;
  s.levels = {3};
  s.modes = {1, 4};
  s.bots = {BotKind::random, BotKind::mcts};
  s.games = 3;
  s.verify = 2;
  std::vector<sim::GameRecord> games;
  for (const sim::Planned& p : sim::plan(s, false)) {
    sim::GameRecord g;
    g.plan = p;
    g.rules.outcome = p.game == 1 ? bot::Outcome::outoftime : bot::Outcome::won;
    g.rules.swaps = 10 + p.game;
    g.rules.playMs = 12345 * (p.game + 1);
    g.rules.score = 1000L * p.mode;
    g.rules.progress = p.game == 1 ? 654321 : 1000000;
    g.rules.longestSettle = p.level + p.game;
    if (p.verify) {
      g.real.outcome = bot::Outcome::won;
      g.real.compared = 9;
      g.real.agreed = 8;
      g.real.firstDivergence = 4;
    }
    g.done = true;
    games.push_back(g);
  }
  testing_support::TempDir a, b;
  std::string error;
  // Given out of order, written in the plan's order.
  std::vector<sim::GameRecord> shuffled(games.rbegin(), games.rend());
  ASSERT_TRUE(sim::writeStudy(a.path(), s, shuffled, &error)) << error;
  sim::Settings back;
  std::vector<sim::GameRecord> read;
  ASSERT_TRUE(sim::readSettings(a.path() / "settings.json", back, &error)) << error;
  ASSERT_TRUE(sim::readGames(a.path() / "games.csv", back, read, &error)) << error;
  ASSERT_EQ(read.size(), games.size());
  ASSERT_TRUE(sim::writeStudy(b.path(), back, read, &error)) << error;
  for (const char* f : {"settings.json", "games.csv", "study.csv", "study.json", "pages.txt"}) {
    EXPECT_EQ(slurp(a.path() / f), slurp(b.path() / f)) << f;
  }
  const std::string table = slurp(a.path() / "study.csv");
  // Two wins of three, their interval, and the loss's progress; mcts less random is nothing.
  EXPECT_NE(table.find("3,1,random,3,2,0.6667,0.2077,0.9385,"), std::string::npos) << table;
  EXPECT_NE(table.find(",0.6543,"), std::string::npos);
  // A games list with a game the study does not plan, a changed seed or a line cut short is
  // refused.
  const std::string text = slurp(a.path() / "games.csv");
  const std::string seed = "," + std::to_string(games.front().plan.seed) + ",";
  for (const auto& [from, to] :
       std::vector<std::pair<std::string, std::string>>{{"\n3,1,random,0,", "\n3,2,random,0,"},
                                                        {"\n3,1,random,0,", "\n3,1,random,9,"},
                                                        {seed, ",1" + seed.substr(1)},
                                                        {seed, ","}}) {
    std::string bad = text;
    bad.replace(bad.find(from), from.size(), to);
    std::ofstream(a.path() / "games.csv") << bad;
    read.clear();
    EXPECT_FALSE(sim::readGames(a.path() / "games.csv", back, read, &error)) << to;
  }
}

TEST(Sim, WilsonIntervalsAndLists) {
  struct Case {
    long wins, n;
    double low, high;
  };
  for (const Case& c :
       {Case{0, 10, 0.0, 0.2775}, Case{10, 10, 0.7225, 1.0}, Case{5, 10, 0.2366, 0.7634},
        Case{50, 100, 0.4038, 0.5962}, Case{0, 0, 0.0, 1.0}}) {
    const sim::Interval w = sim::wilson(c.wins, c.n);
    EXPECT_NEAR(w.low, c.low, 5e-4) << c.wins << "/" << c.n;
    EXPECT_NEAR(w.high, c.high, 5e-4) << c.wins << "/" << c.n;
  }
  std::vector<int> out;
  EXPECT_TRUE(bot::parseList("1,5,7-9,5", 1, 60, out));
  EXPECT_EQ(out, (std::vector<int>{1, 5, 7, 8, 9}));
  for (const char* bad : {"", "0", "61", "3-1", "1,,2", "a", "1-", "2x"}) {
    EXPECT_FALSE(bot::parseList(bad, 1, 60, out)) << bad;
  }
  std::vector<BotKind> bots;
  EXPECT_TRUE(sim::parseBots("mcts,random,mcts", bots));
  EXPECT_EQ(bots, (std::vector<BotKind>{BotKind::mcts, BotKind::random}));
  EXPECT_FALSE(sim::parseBots("random,smart", bots));
}

}  // namespace

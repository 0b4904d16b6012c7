// The rules alone end where the game ends: a level played in the game, move by move, and the same
// moves played by the rules on a copy of the board the game started with, given the second of
// each move's praise, leave the same board, score and counters after every move.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/quickplay.h"
#include "levelui/level.h"
#include "rules/codes_print.h"
#include "tools/soak/session.h"

namespace {

struct Game {
  const char* name;
  const char* mode;
  int level;
  uint64_t seed;
};
void PrintTo(const Game& g, std::ostream* os) { *os << g.name; }

class RulesAloneMatchTheGame : public ::testing::TestWithParam<Game> {};

TEST_P(RulesAloneMatchTheGame, MoveByMove) {
  const Game& g = GetParam();
  soak::ScratchDir docs;
  soak::Session session(g.seed, docs.path());
  ASSERT_EQ(session.run("start " + std::string(g.mode) + " " + std::to_string(g.level) + "\nplay"),
            "");
  meriwen::Level& lv = session.level();
  meriwen::Board rules = lv.board;
  meriwen::QuickPlay quick(rules);
  quick.clock = [&lv] { return lv.board.lastpraise; };
  int moves = 0;
  for (int i = 0; i < 25 && lv.levelstatus.status == meriwen::Status::playing; ++i) {
    const auto [cell, dir] = lv.board.findswipe();
    if (!cell) break;
    ASSERT_EQ(session.run("swipe " + std::to_string(cell) + " " + std::string(meriwen::text(dir)) +
                          "\nsettle"),
              "");
    ASSERT_EQ(quick.move(cell, dir), meriwen::QuickPlay::Result::played) << "move " << i + 1;
    ++moves;
    // A level that ended has its encore and panels timed by the picture: stop there.
    if (lv.levelstatus.status != meriwen::Status::playing) break;
    const meriwen::LevelStatus &a = lv.levelstatus, &b = rules.levelstatus;
    ASSERT_EQ(b.scorebuffer, a.scorebuffer) << "move " << i + 1;
    ASSERT_EQ(b.moves, a.moves);
    ASSERT_EQ(rules.def.movesleft, lv.def.movesleft);
    ASSERT_EQ(b.cascaders, a.cascaders);
    ASSERT_EQ(b.matchpitch, a.matchpitch);
    ASSERT_EQ(b.jellycount, a.jellycount);
    ASSERT_EQ(b.keycount, a.keycount) << "move " << i + 1;
    ASSERT_EQ(b.keyholecount, a.keyholecount) << "move " << i + 1;
    for (int n = 1; n <= lv.cellCount(); ++n) {
      ASSERT_EQ(rules.cell(n).ctypeid, lv.cell(n).ctypeid) << "move " << i + 1 << " cell " << n;
      ASSERT_EQ(rules.cell(n).special, lv.cell(n).special) << "move " << i + 1 << " cell " << n;
      ASSERT_EQ(rules.cell(n).pulp, lv.cell(n).pulp) << "move " << i + 1 << " cell " << n;
    }
  }
  EXPECT_GE(moves, 10);
}

INSTANTIATE_TEST_SUITE_P(Levels, RulesAloneMatchTheGame,
                         ::testing::Values(Game{"Medium39", "3", 39, 3},
                                           Game{"Expert41", "5", 41, 8},
                                           Game{"Relaxed8", "1", 8, 5}, Game{"Hard2", "4", 2, 21},
                                           // both keyholes open into their star candy
                                           Game{"Medium20", "3", 20, 3},
                                           Game{"Relaxed31", "1", 31, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

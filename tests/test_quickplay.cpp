// The rules alone end where the game ends: a level played in the game, move by move, and the same
// moves played by the rules on a copy of the board the game started with, given the second of
// each move's praise, leave the same board, score and counters after every move; a level won
// ends on the same final score (the completed panel's tally included), the one the game saves.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "app/gameconfig.h"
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
  bool wins = false;  // the first possible moves win the level within 25 moves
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
  bool won = false;
  for (int i = 0; i < 25 && lv.board.levelstatus.status == meriwen::Status::playing; ++i) {
    const auto [cell, dir] = lv.board.findswipe();
    if (!cell) break;
    ASSERT_EQ(session.run("swipe " + std::to_string(cell) + " " + std::string(meriwen::text(dir)) +
                          "\nsettle"),
              "");
    // The level timer is the caller's clock: the seconds the game counted up to the end of its
    // move (its timer stops when the level is won) are counted before the rules' move.
    while (rules.levelstatus.elapsed < lv.board.levelstatus.elapsed) rules.ticktimer();
    ASSERT_EQ(quick.move(cell, dir), meriwen::QuickPlay::Result::played) << "move " << i + 1;
    ++moves;
    if (lv.board.levelstatus.status == meriwen::Status::encore ||
        lv.board.levelstatus.status == meriwen::Status::completed) {
      // Won: the game's encore, celebration and tally take their time; the rules took them at
      // once.
      ASSERT_EQ(session.run("settle\nwait 10000"), "");
      ASSERT_EQ(lv.board.levelstatus.status, meriwen::Status::completed);
      ASSERT_TRUE(lv.board.levelstatus.endwatchscore) << "the tally has not ended";
      EXPECT_EQ(rules.levelstatus.status, meriwen::Status::completed);
      EXPECT_EQ(rules.levelstatus.scorebuffer, lv.board.levelstatus.scorebuffer);
      EXPECT_TRUE(rules.levelstatus.endwatchscore);
      const meriwen::ProgressEntry saved =
          session.game().gameconfig->openLevelMenuStats()[g.mode][std::to_string(g.level)];
      EXPECT_EQ(saved.score, lv.board.levelstatus.scorebuffer);
      won = true;
      break;
    }
    // A level lost ends with its panel: stop there.
    if (lv.board.levelstatus.status != meriwen::Status::playing) break;
    const meriwen::LevelStatus &a = lv.board.levelstatus, &b = rules.levelstatus;
    ASSERT_EQ(b.scorebuffer, a.scorebuffer) << "move " << i + 1;
    ASSERT_EQ(b.moves, a.moves);
    ASSERT_EQ(rules.def.movesleft, lv.board.def.movesleft);
    ASSERT_EQ(b.cascaders, a.cascaders);
    ASSERT_EQ(b.matchpitch, a.matchpitch);
    ASSERT_EQ(b.jellycount, a.jellycount);
    ASSERT_EQ(b.keycount, a.keycount) << "move " << i + 1;
    ASSERT_EQ(b.keyholecount, a.keyholecount) << "move " << i + 1;
    for (int n = 1; n <= lv.board.cellCount(); ++n) {
      ASSERT_EQ(rules.cell(n).ctypeid, lv.board.cell(n).ctypeid)
          << "move " << i + 1 << " cell " << n;
      ASSERT_EQ(rules.cell(n).special, lv.board.cell(n).special)
          << "move " << i + 1 << " cell " << n;
      ASSERT_EQ(rules.cell(n).pulp, lv.board.cell(n).pulp) << "move " << i + 1 << " cell " << n;
    }
  }
  EXPECT_GE(moves, g.wins ? 1 : 10);
  EXPECT_EQ(won, g.wins);
}

INSTANTIATE_TEST_SUITE_P(Levels, RulesAloneMatchTheGame,
                         ::testing::Values(Game{"Medium39", "3", 39, 3},
                                           Game{"Expert41", "5", 41, 8},
                                           Game{"Relaxed8", "1", 8, 5}, Game{"Hard2", "4", 2, 21},
                                           // both keyholes open into their star candy
                                           Game{"Medium20", "3", 20, 3},
                                           Game{"Relaxed31", "1", 31, 4},
                                           // won: the score cap and the swaps left
                                           Game{"Relaxed7Won", "1", 7, 2, true},
                                           // won: the cap, the pulp, the time and swaps left
                                           Game{"Medium2Won", "3", 2, 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

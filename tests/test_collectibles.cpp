// The collectibles as the player sees them, in a whole game through the scenario driver: a laid
// board (`setboard`) with items put in directly through the rules and drawn by their pictures'
// entry points; the carrots' flights and the CARROT box, a chick's stages and its angel, a
// bunny's spring and an egg's flight, and a game destroyed while they fly.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "levelui/level.h"
#include "platform/image.h"
#include "scenario_fixture.h"

namespace {

using meriwen::Kind;
using meriwen::Level;

class Collect : public testing_support::ScenarioTest {
 protected:
  Level& lv() { return *game->level; }
  int at(int col, int row) { return lv().board.cellAt(col, row); }

  // Starts the level and lays a quiet board of "d", "e" and "f" on diagonals (no line, and no
  // swap of two of them makes one; the level's holes stay), with "a" in (1, r), (2, r) and
  // (3, r + 1) for the row r = `line` ((3, r + 1) swiped down lines up row r, columns 1 to 3),
  // and the tokens of `items` by {column, row}, which win over those.
  void lay(const std::string& mode, int level, int line = 5,
           const std::map<std::pair<int, int>, std::string>& items = {}) {
    line_ = line;
    run("start " + mode + " " + std::to_string(level) + "\nplay");
    std::string script = "setboard\n";
    for (int row = lv().board.rows; row >= 1; --row) {
      for (int col = 1; col <= lv().board.cols; ++col) {
        const bool a = (row == line && col <= 2) || (row == line + 1 && col == 3);
        std::string token(1, static_cast<char>('d' + (col + 2 * row) % 3));
        if (a) token = "a";
        if (auto it = items.find({col, row}); it != items.end()) token = it->second;
        if (lv().board.cell(at(col, row)).isBlackhole) token = "-";
        script += token + (col < lv().board.cols ? " " : "\n");
      }
    }
    run(script);
  }
  void swipeLine() { run("swipe " + std::to_string(at(3, line_ + 1)) + " down"); }
  int line_ = 5;
  // The sounds played so far, by file.
  std::set<std::string> sounds() {
    std::set<std::string> out;
    for (const auto& r : mixer->history()) out.insert(file(r));
    return out;
  }
  // Objects of the stage that no level group holds (the flights).
  size_t onstage() { return rt->display.stage()->numChildren(); }
};

// Two carrots on bottom cells come down at the first pass of the move: the CARROT box counts
// them, each flies off the board above everything while the refill fills its cell, and the level
// whose objective they were is won.
TEST_F(Collect, CarrotsFlyOffTheBottomRowAndTheLevelIsWon) {
  lay("1", 5, 5, {{{4, 1}, "*"}, {{7, 1}, "*"}});
  const auto carrot = lv().candy(at(4, 1));
  ASSERT_TRUE(carrot);
  EXPECT_TRUE(carrot->hasbutton) << "a carrot can be swapped";
  EXPECT_NE(carrot->lightuptimer, 0u) << "it sways";
  const size_t before = onstage();
  swipeLine();
  wait(250);
  nlohmann::json d = dump();
  EXPECT_EQ(d["hud"]["CARROT"], "2 / 2");
  EXPECT_EQ(d["ingdone"], 2);
  EXPECT_EQ(carrot->parent(), rt->display.stage()) << "it flies above everything";
  EXPECT_GT(onstage(), before);
  EXPECT_TRUE(sounds().count("wrapper.ogg"));
  run("settle");
  d = dump();
  EXPECT_GE(d["scorebuffer"].get<long>(), 3 * 50 + 2000);
  wait(3000);
  EXPECT_TRUE(carrot->isRemoved());
  EXPECT_EQ(dump()["status"], "completed");
}

// A chick under a line is hit: it grows, gives way to its next stage and settles, holding the
// board meanwhile; at its last hit it hides and an angel flies off the top of the screen.
TEST_F(Collect, AChickShowsItsStagesAndFliesOffAsAnAngel) {
  lay("1", 14, 5, {{{2, 4}, "C4"}});
  const int n = at(2, 4);
  auto chick = lv().candy(n);
  ASSERT_TRUE(chick);
  EXPECT_FALSE(chick->hasbutton) << "a chick cannot be touched";
  swipeLine();
  wait(200);
  EXPECT_FALSE(lv().flow.idle());
  run("settle");
  EXPECT_EQ(lv().board.cell(n).isworm, 3);
  auto next = lv().candy(n);
  ASSERT_TRUE(next);
  EXPECT_NE(next, chick);
  EXPECT_TRUE(chick->isRemoved());
  EXPECT_DOUBLE_EQ(next->xScale, 1.0);
  EXPECT_FALSE(next->hasbutton);
  EXPECT_TRUE(sounds().count("winding.ogg"));
  EXPECT_EQ(dump()["layout"][11 - 4].get<std::string>().substr(2, 2), "C3");
  // Its last hit.
  lay("1", 14, 5, {{{2, 4}, "C1"}});
  const size_t before = onstage();
  swipeLine();
  wait(200);
  EXPECT_GE(onstage(), before + 2) << "the angel and its shadow";
  EXPECT_TRUE(sounds().count("swarm.ogg"));
  run("settle");
  EXPECT_EQ(lv().board.cell(n).isworm, 0);
  wait(3000);
  EXPECT_LE(onstage(), before) << "the angel has flown off and gone";
}

// A bunny springs out of its cleared candy (the board waits for the spring's squeeze) and an
// egg flies off; the BUNNY box counts the bunnies that left.
TEST_F(Collect, ABunnySpringsAndAnEggFliesWhenTheirLineClears) {
  // Row 5 of level 6 has holes; the bunny and the egg stand in row 3's line.
  lay("1", 6, 3, {{{1, 3}, "aB"}, {{2, 3}, "aE"}, {{6, 6}, "bB"}});
  const size_t before = onstage();
  swipeLine();
  wait(200);
  EXPECT_FALSE(lv().flow.idle()) << "the spring holds the board";
  EXPECT_GE(onstage(), before + 2);
  nlohmann::json d = dump();
  EXPECT_EQ(d["hud"]["BUNNY"], "1 / 2");  // the laid board's two bunnies, one left
  EXPECT_EQ(d["bearcount"], 1);
  EXPECT_TRUE(sounds().count("eggup.ogg"));
  run("settle");
  EXPECT_TRUE(sounds().count("boing.ogg"));
  EXPECT_GE(dump()["scorebuffer"].get<long>(), 3 * 50 + 50 + 100);
  wait(3000);
  EXPECT_LE(onstage(), before) << "the flights are over";
  EXPECT_EQ(dump()["status"], "playing") << "a bunny is left";
}

// The game goes while a bunny springs, an egg and an angel fly and a carrot falls off the
// screen: what is left on the stage finishes by itself, calling into nothing that has gone.
TEST_F(Collect, AGameDestroyedWhileItsCollectiblesFlyLeavesNothingBehind) {
  lay("1", 3, 5, {{{1, 5}, "aB"}, {{2, 5}, "aE"}, {{6, 1}, "*"}, {{2, 4}, "C1"}});
  swipeLine();
  wait(200);
  ASSERT_EQ(lv().board.cell(at(2, 4)).isworm, 0) << "the chick was freed";
  game.reset();
  rt->advance(5000);
  SUCCEED();
}

}  // namespace

// The board model and its setup: cell numbering, neighbour and swap flags around holes and
// nets, the edge table, boards without lines of three for every level and mode, and freeing.
#include <gtest/gtest.h>

#include "app/levels.h"
#include "levelui/level.h"
#include "modules/game.h"
#include "support.h"

using namespace meriwen;

class BoardTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  std::unique_ptr<plat::Runtime> rt = testing_support::makeRuntime(dir.path());
  Game game{*rt, GameOptions{}};
  Level& lv = *game.level;
};

TEST_F(BoardTest, CellsAreNumberedByColumnFromTheBottom) {
  lv.jumpstart("3", 1);
  ASSERT_TRUE(lv.loaded);
  EXPECT_EQ(lv.board.cols, 9);
  EXPECT_EQ(lv.board.rows, 11);
  EXPECT_EQ(lv.board.columnOf(1), 1);
  EXPECT_EQ(lv.board.rowOf(1), 1);
  EXPECT_EQ(lv.board.rowOf(11), 11);    // top left
  EXPECT_EQ(lv.board.columnOf(12), 2);  // bottom of column 2
  EXPECT_EQ(lv.board.rowOf(99), 11);
  EXPECT_EQ(lv.board.columnOf(99), 9);
  // Row 1 is lowest on screen, column 1 leftmost.
  EXPECT_GT(lv.board.cell(1).y, lv.board.cell(11).y);
  EXPECT_LT(lv.board.cell(1).x, lv.board.cell(12).x);
  EXPECT_DOUBLE_EQ(lv.board.cell(1).x, 1 * 35 - 2);
  EXPECT_DOUBLE_EQ(lv.board.cell(1).y, 11 * 35 - 2);
  EXPECT_FALSE(lv.board.cell(2).canlookdown);  // row 2
  EXPECT_TRUE(lv.board.cell(3).canlookdown);
  EXPECT_FALSE(lv.board.cell(12).canlookleft);  // column 2
  EXPECT_TRUE(lv.board.cell(23).canlookleft);
  EXPECT_EQ(lv.board.layout.bottom.size(), 9u);
  EXPECT_EQ(lv.board.layout.bottom[1], 12);
}

TEST_F(BoardTest, SwapFlagsStopAtHolesNetsAndBlockers) {
  lv.jumpstart("3", 2);
  // Take a plain cell next to a hole: find one.
  int next = 0, hole = 0;
  for (int n = 1; n <= 99 && !next; ++n) {
    if (lv.board.cell(n).isBlackhole || lv.board.columnOf(n) == 9) continue;
    if (lv.board.cell(n + 11).isBlackhole) {
      next = n;
      hole = n + 11;
    }
  }
  ASSERT_NE(next, 0);
  EXPECT_TRUE(lv.board.cell(next).has_right);
  EXPECT_FALSE(lv.board.cell(next).canswipe_right);
  // A net stops swaps both ways.
  int a = 0;
  for (int n = 2; n <= 98 && !a; ++n) {
    if (!lv.board.cell(n).isBlackhole && !lv.board.cell(n + 1).isBlackhole &&
        lv.board.rowOf(n) < 11 && lv.board.cell(n).canswipe_up) {
      a = n;
    }
  }
  ASSERT_NE(a, 0);
  lv.board.cell(a + 1).islock = true;
  lv.board.updateswipeflags();
  EXPECT_FALSE(lv.board.cell(a).canswipe_up);
  EXPECT_FALSE(lv.board.cell(a + 1).canswipe_down);
  EXPECT_FALSE(lv.board.cell(a + 1).canswipe_up);
  lv.board.cell(a + 1).islock = false;
  lv.board.cell(a + 1).istwirl = true;
  lv.board.updateswipeflags();
  EXPECT_FALSE(lv.board.cell(a).canswipe_up);
  (void)hole;
}

TEST_F(BoardTest, EdgesNameTheFirstAndLastUsableCells) {
  lv.jumpstart("3", 1);
  for (int n = 1; n <= 99; ++n) lv.board.cell(n).isBlackhole = false;
  // Column 4 loses its two top cells, row 3 its cells in columns 1 and 8, column 6 all.
  for (int n : {lv.board.cellAt(4, 11), lv.board.cellAt(4, 10), lv.board.cellAt(1, 3),
                lv.board.cellAt(8, 3)}) {
    lv.board.cell(n).isBlackhole = true;
  }
  for (int r = 1; r <= 11; ++r) lv.board.cell(lv.board.cellAt(6, r)).isBlackhole = true;
  lv.board.computeedges();
  auto edge = [&](int c, int r) {
    return lv.board.layout.edges[static_cast<size_t>(lv.board.cellAt(c, r))];
  };
  EXPECT_EQ(edge(4, 5).top, lv.board.cellAt(4, 9));
  EXPECT_EQ(edge(4, 5).bottom, lv.board.cellAt(4, 1));
  EXPECT_EQ(edge(5, 3).left, lv.board.cellAt(2, 3));
  EXPECT_EQ(edge(5, 3).right, lv.board.cellAt(9, 3));
  EXPECT_EQ(edge(6, 4).top, 0);  // a column of holes keeps 0
  EXPECT_EQ(edge(6, 4).bottom, 0);
  EXPECT_EQ(edge(2, 4).left, lv.board.cellAt(1, 4));
}

TEST_F(BoardTest, HolesInRelaxModeAreBorderHolesOnly) {
  lv.jumpstart("1", 1);
  for (int n : {17, 46, 54, 83}) {
    EXPECT_FALSE(lv.board.cell(n).isBlackhole) << n;
    EXPECT_NE(lv.board.cell(n).ctypeid, meriwen::Kind::hole) << n;
  }
  int holes = 0;
  for (int n = 1; n <= 99; ++n) holes += lv.board.cell(n).isBlackhole;
  EXPECT_EQ(holes, 16);
  lv.jumpstart("2", 1);
  holes = 0;
  for (int n = 1; n <= 99; ++n) holes += lv.board.cell(n).isBlackhole;
  EXPECT_EQ(holes, 20);
}

// The board rule checked the way a player sees it: no three equal kinds in a line.
bool hasLineOfThree(const Level& lv) {
  auto kind = [&](int c, int r) { return lv.board.cell(lv.board.cellAt(c, r)).ctypeid; };
  for (int c = 1; c <= lv.board.cols; ++c) {
    for (int r = 1; r <= lv.board.rows; ++r) {
      const meriwen::Kind k = kind(c, r);
      if (!meriwen::isPlain(k)) continue;
      if (r + 2 <= lv.board.rows && kind(c, r + 1) == k && kind(c, r + 2) == k) return true;
      if (c + 2 <= lv.board.cols && kind(c + 1, r) == k && kind(c + 2, r) == k) return true;
    }
  }
  return false;
}

TEST(BoardSetup, EveryLevelInEveryModeStartsWithoutALineOfThree) {
  testing_support::TempDir dir;
  for (uint64_t seed : {1, 2, 3}) {
    auto rt = testing_support::makeRuntime(dir.path(), seed);
    Game game(*rt, GameOptions{});
    ASSERT_EQ(game.levels->size(), 60u);
    for (int id = 1; id <= 60; ++id) {
      for (const char* mode : {"1", "2", "3", "4", "5"}) {
        game.level->jumpstart(mode, id);
        ASSERT_TRUE(game.level->loaded);
        ASSERT_FALSE(hasLineOfThree(*game.level))
            << "level " << id << " mode " << mode << " seed " << seed;
        // Every cell holds exactly one piece, and holes hold the hidden one.
        for (int n = 1; n <= 99; ++n) ASSERT_TRUE(game.level->candy(n)) << n;
      }
    }
  }
}

TEST_F(BoardTest, RestartRebuildsFromTheCatalogue) {
  lv.jumpstart("4", 2);
  const int moves = lv.board.def.movesleft;
  const int pulp = lv.board.levelstatus.jellynumber;
  lv.board.def.movesleft = 1;
  lv.board.levelstatus.jellynumber = 999;
  lv.board.levelstatus.scorebuffer = 5000;
  const size_t before = lv.candyLayer->numChildren();
  lv.jumpstart("4", 2);
  EXPECT_EQ(lv.board.def.movesleft, moves);
  EXPECT_EQ(lv.board.levelstatus.jellynumber, pulp);
  EXPECT_EQ(lv.board.levelstatus.scorebuffer, 0);
  EXPECT_EQ(lv.candyLayer->numChildren(), before);
  EXPECT_EQ(lv.board.def.movesleft, 31);  // 35 swaps lowered by a tenth
  lv.free();
  EXPECT_FALSE(lv.loaded);
  EXPECT_TRUE(lv.board.cells.empty());
  EXPECT_EQ(rt->timers.count(), 0u);
  EXPECT_EQ(lv.board.layout.mysteryitems.size(), 8u);
  EXPECT_EQ(lv.board.layout.bombrange[0], 80);  // kept from the last level
}

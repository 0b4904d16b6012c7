// One move end to end on laid boards: reading the swipe, the exchange and the swap back,
// lines of three, four and five with their specials on the right cell, L shapes, blasts, wraps
// exploding twice, refills through holes, and the board's invariants once it has settled.
#include "level_fixture.h"
#include "tests/rules/casename.h"

using testing_support::LevelFixture;

class Move : public LevelFixture {
 protected:
  void SetUp() override { open(); }
};

TEST_F(Move, ThreeInARowClearsScoresAndRefills) {
  lay({{{1, 1}, "a"}, {{2, 1}, "a"}, {{3, 1}, "b"}, {{4, 1}, "a"}});
  swipe(at(4, 1), "left");
  EXPECT_TRUE(lv.board.levelstatus.swapping);
  commit();
  EXPECT_EQ(markText(1, 1), "x");
  EXPECT_EQ(markText(2, 1), "x");
  EXPECT_EQ(markText(3, 1), "x");
  EXPECT_EQ(markText(4, 1), "");
  EXPECT_EQ(lv.board.levelstatus.cascadecount, 3);
  settle();
  EXPECT_GE(lv.board.levelstatus.scorebuffer, 150);
  EXPECT_EQ(lv.board.levelstatus.moves, 0);  // no move limit on this level: moves are not counted
  EXPECT_GE(lv.board.levelstatus.matchpitch, 1);
  checkInvariants();
}

TEST_F(Move, TheSwipeIsJudgedOnReleaseWithItsThresholdAndTie) {
  lay({});
  const int c = at(5, 5);
  drag(c, 10, -10);  // ten points on both axes: nothing
  EXPECT_FALSE(lv.board.levelstatus.swapping);
  drag(c, 11, 0);  // eleven on one axis: a swipe to the right
  EXPECT_TRUE(lv.board.levelstatus.swapping);
  EXPECT_EQ(lv.board.levelstatus.lastdirection, meriwen::Axis::horizontal);
  settle();
  drag(c, 20, 20);  // a tie is vertical: down
  EXPECT_TRUE(lv.board.levelstatus.swapping);
  EXPECT_EQ(lv.board.levelstatus.lastdirection, meriwen::Axis::vertical);
  settle();
  checkInvariants();
}

TEST_F(Move, ASwapThatMatchesNothingGoesBackAndCostsNothing) {
  lay({});
  const std::string before = kindText(5, 5) + kindText(6, 5);
  swipe(at(5, 5), "right");
  commit();
  // Exchanged, then on its way back.
  EXPECT_TRUE(lv.board.levelstatus.swapping);
  rt->advance(150);
  EXPECT_FALSE(lv.board.levelstatus.swapping);
  EXPECT_EQ(kindText(5, 5) + kindText(6, 5), before);
  EXPECT_EQ(lv.board.levelstatus.scorebuffer, 0);
  checkInvariants();
}

TEST_F(Move, ATouchPressedWhileBusyDoesNothingWhenReleasedLater) {
  lay({{{1, 1}, "a"}, {{2, 1}, "a"}, {{3, 1}, "b"}, {{4, 1}, "a"}});
  swipe(at(4, 1), "left");
  commit();
  const plat::Point p = candyAt(7, 7)->localToContent(0, 0);
  rt->injectTouch(plat::TouchPhase::began, p.x, p.y);  // the board is busy
  settle();
  rt->injectTouch(plat::TouchPhase::ended, p.x + 40, p.y);
  EXPECT_FALSE(lv.board.levelstatus.swapping);
}

struct FourCase {
  const char* name;
  std::map<std::pair<int, int>, std::string> pieces;
  std::pair<int, int> swiped;
  const char* dir;
  std::vector<std::pair<int, int>> cleared;
  std::pair<int, int> special;  // {0,0} when none forms
  const char* mark;
};
void PrintTo(const FourCase& c, std::ostream* os) { *os << c.name; }

class Fours : public Move, public ::testing::WithParamInterface<FourCase> {};

TEST_P(Fours, TheSpecialFormsOnTheMovedCellOnly) {
  const FourCase& c = GetParam();
  lay(c.pieces);
  swipe(at(c.swiped.first, c.swiped.second), c.dir);
  commit();
  for (auto [col, row] : c.cleared)
    EXPECT_EQ(markText(col, row), "x") << c.name << " " << col << "," << row;
  if (c.special.first) {
    EXPECT_EQ(markText(c.special.first, c.special.second), c.mark) << c.name;
    const std::string expect = std::string(c.mark) == "1"   ? "1"
                               : std::string(c.mark) == "L" ? "2"
                                                            : "z";
    EXPECT_EQ(specialText(c.special.first, c.special.second), expect) << c.name;
  } else {
    for (int n = 1; n <= lv.board.cellCount(); ++n) {
      EXPECT_FALSE(lv.board.cell(n).special == meriwen::Special::line ||
                   lv.board.cell(n).special == meriwen::Special::wrap)
          << c.name;
    }
  }
  settle();
  checkInvariants();
}

INSTANTIATE_TEST_SUITE_P(
    Lines, Fours,
    ::testing::Values(
        FourCase{"horizontal, completed towards the right",
                 {{{3, 3}, "a"}, {{4, 3}, "b"}, {{5, 3}, "a"}, {{6, 3}, "a"}, {{7, 3}, "a"}},
                 {3, 3},
                 "right",
                 {{5, 3}, {6, 3}, {7, 3}},
                 {4, 3},
                 "1"},
        FourCase{"horizontal, completed towards the left",
                 {{{2, 3}, "a"}, {{3, 3}, "a"}, {{4, 3}, "a"}, {{5, 3}, "b"}, {{6, 3}, "a"}},
                 {6, 3},
                 "left",
                 {{2, 3}, {3, 3}, {4, 3}, {5, 3}},
                 {0, 0},
                 ""},
        FourCase{"vertical, completed upwards",
                 {{{5, 3}, "a"}, {{5, 4}, "b"}, {{5, 5}, "a"}, {{5, 6}, "a"}, {{5, 7}, "a"}},
                 {5, 3},
                 "up",
                 {{5, 5}, {5, 6}, {5, 7}},
                 {5, 4},
                 "1"},
        FourCase{"vertical, completed downwards",
                 {{{5, 2}, "a"}, {{5, 3}, "a"}, {{5, 4}, "a"}, {{5, 5}, "b"}, {{5, 6}, "a"}},
                 {5, 6},
                 "down",
                 {{5, 2}, {5, 3}, {5, 4}, {5, 5}},
                 {0, 0},
                 ""},
        FourCase{"a column four through a horizontal swap",
                 {{{4, 5}, "a"}, {{5, 5}, "b"}, {{5, 3}, "a"}, {{5, 4}, "a"}, {{5, 6}, "a"}},
                 {4, 5},
                 "right",
                 {{5, 3}, {5, 4}, {5, 6}},
                 {5, 5},
                 "1"},
        FourCase{"five in a row forms a colour bomb",
                 {{{2, 4}, "a"},
                  {{3, 4}, "a"},
                  {{4, 4}, "b"},
                  {{5, 4}, "a"},
                  {{6, 4}, "a"},
                  {{4, 5}, "a"}},
                 {4, 5},
                 "down",
                 {{2, 4}, {3, 4}, {5, 4}, {6, 4}},
                 {4, 4},
                 "w"},
        FourCase{"an L forms a wrap at its corner",
                 {{{3, 2}, "a"},
                  {{4, 2}, "a"},
                  {{5, 2}, "b"},
                  {{6, 2}, "a"},
                  {{5, 3}, "a"},
                  {{5, 4}, "a"}},
                 {6, 2},
                 "left",
                 {{3, 2}, {4, 2}, {5, 3}, {5, 4}},
                 {5, 2},
                 "L"}),
    testing_support::CaseName());

TEST_F(Move, ALineCandyBlastsAlongTheSwipeAxisNotTheRunAxis) {
  // A column four after a horizontal swipe: the new line candy lies horizontal.
  lay({{{4, 5}, "a"}, {{5, 5}, "b"}, {{5, 3}, "a"}, {{5, 4}, "a"}, {{5, 6}, "a"}});
  swipe(at(4, 5), "right");
  commit();
  EXPECT_EQ(pieceAt(5, 5).direction, meriwen::Axis::horizontal);
  EXPECT_DOUBLE_EQ(candyAt(5, 5)->addrotation, 90);
  settle();
  // A horizontal line candy that is matched blasts its whole row.
  lay({{{2, 3}, "aH"}, {{2, 4}, "a"}, {{2, 5}, "b"}, {{3, 5}, "a"}});
  swipe(at(3, 5), "left");
  commit();
  for (int col = 1; col <= 9; ++col) EXPECT_EQ(markText(col, 3), "x") << col;
  EXPECT_EQ(markText(2, 2), "");
  EXPECT_EQ(pieceAt(2, 3).wasspecial, meriwen::Fired::line);
  settle();
  checkInvariants();
}

TEST_F(Move, AWrapExplodesOnceStaysArmedAndExplodesAgainAfterTheRefill) {
  lay({{{5, 3}, "aW"}, {{5, 4}, "a"}, {{5, 5}, "b"}, {{6, 5}, "a"}});
  swipe(at(6, 5), "left");
  commit();
  // First explosion: the wrap stays, armed, and its eight neighbours are marked.
  EXPECT_EQ(specialText(5, 3), "3");
  EXPECT_EQ(markText(5, 3), "");
  for (auto [c, r] :
       std::vector<std::pair<int, int>>{{4, 2}, {4, 3}, {4, 4}, {6, 2}, {6, 3}, {6, 4}, {5, 2}}) {
    EXPECT_EQ(markText(c, r), "x") << c << "," << r;
  }
  settle();
  for (int n = 1; n <= lv.board.cellCount(); ++n) {
    EXPECT_NE(lv.board.cell(n).special, meriwen::Special::armed) << n;
    EXPECT_NE(lv.board.cell(n).special, meriwen::Special::wrap) << n;
  }
  EXPECT_GE(lv.board.levelstatus.scorebuffer, 1000 + 50 * 10);
  checkInvariants();
}

TEST_F(Move, ASpecialWhereLinesCrossDoesNotFireAndBecomesAWrap) {
  lay({{{3, 2}, "a"}, {{4, 2}, "b"}, {{4, 3}, "a"}, {{5, 2}, "aV"}, {{5, 3}, "a"}, {{5, 4}, "a"}});
  swipe(at(4, 3), "down");
  commit();
  EXPECT_EQ(specialText(5, 2), "2");
  EXPECT_EQ(markText(5, 7), "");  // the vertical line candy did not blast its column
  EXPECT_EQ(markText(5, 1), "");
  settle();
  checkInvariants();
}

TEST_F(Move, AWrapWhereANewWrapWouldFormFiresSoABlockOfNineEnds) {
  // A block of three by three of one kind once the swap is made: each of its cells lies on a
  // row run and a column run, so nine wraps form. The next pass finds the same block again; its
  // wraps fire instead of forming once more (which went on for ever, the board never settling).
  std::map<std::pair<int, int>, std::string> pieces;
  for (int c = 4; c <= 6; ++c) {
    for (int r = 2; r <= 4; ++r) pieces[{c, r}] = "a";
  }
  pieces[{5, 4}] = "b";
  pieces[{5, 5}] = "a";
  lay(pieces);
  swipe(at(5, 5), "down");
  commit();
  for (int c = 4; c <= 6; ++c) {
    for (int r = 2; r <= 4; ++r) EXPECT_EQ(markText(c, r), "L") << c << "," << r;
  }
  rt->advance(650);  // the nine have popped: the next pass has run
  EXPECT_EQ(specialText(5, 3), "3");
  settle();
  checkInvariants();
}

TEST_F(Move, AfterARefillSixLeaveTheirSixthAndThreePlusThreeMakeABomb) {
  std::map<std::pair<int, int>, std::string> pieces;
  for (int r = 1; r <= 6; ++r) pieces[{5, r}] = "a";
  for (int c = 1; c <= 3; ++c) pieces[{c, 9}] = "b";
  for (int c = 4; c <= 6; ++c) pieces[{c, 9}] = "c";
  lay(pieces);
  lv.board.levelstatus.nocurrentmove = true;
  lv.board.detectionpass();
  EXPECT_EQ(markText(5, 1), "w");
  for (int r = 2; r <= 5; ++r) EXPECT_EQ(markText(5, r), "x") << r;
  EXPECT_EQ(markText(5, 6), "");
  EXPECT_EQ(markText(1, 9), "w");
  for (int c = 2; c <= 6; ++c) EXPECT_EQ(markText(c, 9), "x") << c;
}

TEST_F(Move, TheRefillFallsPastHolesAndNeverFillsThem) {
  lay({{{5, 1}, "a"}, {{5, 2}, "a"}, {{5, 3}, "b"}, {{6, 3}, "a"}});
  for (int n : {at(5, 4), at(5, 11)}) {
    lv.board.cell(n).isBlackhole = true;
    lv.board.cell(n).ctypeid = meriwen::Kind::hole;
    lv.board.cell(n).piece.ctypeid = meriwen::Kind::hole;
    lv.removeListener(*lv.candy(n));
  }
  lv.board.computeedges();
  lv.board.updateswipeflags();
  const auto fromAbove = candyAt(5, 5);
  swipe(at(6, 3), "left");
  settle();
  EXPECT_TRUE(lv.board.cell(at(5, 4)).isBlackhole);
  EXPECT_EQ(kindText(5, 4), "-");
  EXPECT_EQ(kindText(5, 11), "-");
  // The piece above the hole fell past it to the bottom (unless a chain took it since).
  if (!fromAbove->isRemoved()) {
    EXPECT_EQ(fromAbove->index, at(5, 1));
  }
  checkInvariants();
}

TEST_F(Move, ManyRandomMovesKeepTheBoardWhole) {
  // Drive the real game with random swipes on a real level and check the board after each.
  lv.jumpstart("3", 2);
  game.playLevel();
  int moves = 0;
  for (int i = 0; i < 150 && moves < 40; ++i) {
    const int n = static_cast<int>(rt->random.random(1, lv.board.cellCount()));
    const char* dirs[] = {"left", "right", "up", "down"};
    if (!lv.candy(n) || !lv.candy(n)->hasbutton) continue;
    swipe(n, dirs[rt->random.random(0, 3)]);
    if (!lv.board.levelstatus.swapping) continue;
    ++moves;
    settle();
    checkInvariants();
    if (HasFailure()) return;
  }
  EXPECT_GT(moves, 10);
}

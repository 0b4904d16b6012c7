// The possible-move check on laid boards: the search order and what the hint shows, the
// special test, a busy board waiting, the pulse between 1 and 1.5, hints switched off, and the
// reshuffle of plain candies (with everything else kept, a board of excluded cells, the options
// panel and a level that ends meanwhile).
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "app/gameconfig.h"
#include "level_fixture.h"
#include "run_binary.h"

using meriwen::CandyRef;
using meriwen::Cell;
using meriwen::CellContent;
using meriwen::Level;
using testing_support::LevelFixture;

class MoveCheck : public LevelFixture {
 protected:
  void SetUp() override {
    open();
    lv.cancelhint();  // each test schedules its own check
  }

  template <class F>
  void setContent(int col, int row, F f) {
    Cell& c = lv.board.cell(at(col, row));
    f(static_cast<CellContent&>(c));
    f(static_cast<CellContent&>(c.piece));
    lv.board.updateswipeflags();
  }
  std::vector<int> found() const { return meriwen::Board::findmove(lv.board.cells, lv.board.rows); }
  int delay() const { return game.gameconfig->getAppConfig().hintdelay; }
  // Schedules a check and runs the clock just past it.
  void checkNow() {
    lv.checkmoves();
    rt->advance(delay() + 20);
  }
  std::vector<CandyRef> pieces() const {
    std::vector<CandyRef> out;
    for (int n = 1; n <= lv.board.cellCount(); ++n) out.push_back(lv.candy(n));
    return out;
  }
  // Whether three equal kinds stand in a line anywhere.
  bool anyLine() const {
    auto k = [&](int c, int r) { return lv.board.cell(at(c, r)).ctypeid; };
    for (int c = 1; c <= lv.board.cols; ++c) {
      for (int r = 1; r <= lv.board.rows; ++r) {
        if (c + 2 <= lv.board.cols && k(c, r) == k(c + 1, r) && k(c, r) == k(c + 2, r)) return true;
        if (r + 2 <= lv.board.rows && k(c, r) == k(c, r + 1) && k(c, r) == k(c, r + 2)) return true;
      }
    }
    return false;
  }
};

struct SearchCase {
  const char* name;
  std::map<std::pair<int, int>, std::string> pieces;
  std::vector<std::pair<int, int>> hint;   // the cells hinted, mover last; empty: no move
  std::pair<int, int> keyhole;             // {0, 0}: none
  std::vector<std::pair<int, int>> boxes;  // mystery boxes
};
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class Search : public MoveCheck, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(Search, FindsTheFirstMoveInCellOrderWithItsPartners) {
  const SearchCase& k = GetParam();
  lay(k.pieces);
  if (k.keyhole.first) {
    setContent(k.keyhole.first, k.keyhole.second,
               [](CellContent& c) { c.iskeyhole = meriwen::Kind::a; });
    lv.board.cell(at(k.keyhole.first, k.keyhole.second)).piece.ctypeid = meriwen::Kind::blocker;
  }
  for (auto [c, r] : k.boxes) setContent(c, r, [](CellContent& x) { x.ismystery = true; });
  std::vector<int> want;
  for (auto [c, r] : k.hint) want.push_back(at(c, r));
  EXPECT_EQ(found(), want);
}

INSTANTIATE_TEST_SUITE_P(
    Laid, Search,
    ::testing::Values(
        SearchCase{"QuietBoard", {}, {}, {}, {}},
        // Moving right into (3, 3): the two to its right.
        SearchCase{"RightPair",
                   {{{2, 3}, "a"}, {{4, 3}, "a"}, {{5, 3}, "a"}},
                   {{4, 3}, {5, 3}, {2, 3}},
                   {},
                   {}},
        // Moving down into (3, 4): the two below it.
        SearchCase{"LowerPair",
                   {{{3, 5}, "a"}, {{3, 3}, "a"}, {{3, 2}, "a"}},
                   {{3, 3}, {3, 2}, {3, 5}},
                   {},
                   {}},
        // Moving down into (4, 1): one on each side; the lower, left and right pairs fail first.
        SearchCase{"HorizontalMiddle",
                   {{{3, 1}, "a"}, {{5, 1}, "a"}, {{4, 2}, "a"}},
                   {{3, 1}, {5, 1}, {4, 2}},
                   {},
                   {}},
        // A keyhole keeps its hidden kind in the Cell but is never a partner.
        SearchCase{
            "KeyholeIsNoPartner", {{{2, 3}, "a"}, {{4, 3}, "a"}, {{5, 3}, "a"}}, {}, {5, 3}, {}},
        // Two wraps side by side: the mover's right neighbour alone is hinted with it.
        SearchCase{"TwoWraps", {{{5, 5}, "aW"}, {{6, 5}, "bW"}}, {{6, 5}, {5, 5}}, {}, {}},
        SearchCase{"WrapAndLine", {{{5, 5}, "aW"}, {{5, 6}, "bV"}}, {{5, 6}, {5, 5}}, {}, {}},
        // A colour bomb swaps with any plain piece.
        SearchCase{"ColourBomb", {{{5, 5}, "z"}}, {{6, 5}, {5, 5}}, {}, {}},
        // ...but not with a mystery box.
        SearchCase{"ColourBombBetweenBoxes",
                   {{{1, 1}, "z"}, {{2, 1}, "a"}, {{1, 2}, "a"}},
                   {},
                   {},
                   {{2, 1}, {1, 2}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MoveCheck, AnIdleBoardHintsItsMoveAfterTheDelayAndPulsesBetweenOneAndOneAndAHalf) {
  lay({{{5, 5}, "z"}});
  lv.checkmoves();
  EXPECT_TRUE(lv.checkPending);
  rt->advance(delay() - 100);
  EXPECT_TRUE(lv.hint.empty());
  rt->advance(120);
  EXPECT_FALSE(lv.checkPending);
  EXPECT_EQ(lv.hint, (std::vector<int>{at(6, 5), at(5, 5)}));
  EXPECT_EQ(lv.board.levelstatus.status,
            meriwen::Status::playing);  // a colour bomb swap is a move: no reshuffle
  const CandyRef bomb = candyAt(5, 5);
  EXPECT_EQ(lv.candyLayer->children().back(), bomb);  // the hinted pieces come to the front
  double lo = 2, hi = 0;
  for (int i = 0; i < 120; ++i) {
    rt->advance(1000.0 / 60.0);
    lo = std::min(lo, bomb->xScale);
    hi = std::max(hi, bomb->xScale);
  }
  EXPECT_GE(lo, 1.0 - 1e-9);
  EXPECT_LE(hi, 1.5 + 1e-9);
  EXPECT_GT(hi, 1.45);
  EXPECT_LT(lo, 1.1);
  // A move ends the pulse and brings the pieces back to size.
  swipe(at(5, 5), "right");
  EXPECT_TRUE(lv.hint.empty());
  EXPECT_DOUBLE_EQ(bomb->xScale, 1.0);
  settle();
  EXPECT_TRUE(lv.checkPending);  // the settled board is checked again
  checkInvariants();
}

TEST_F(MoveCheck, ABusyBoardWaitsAnotherDelay) {
  lay({{{5, 5}, "z"}});
  lv.checkmoves();
  lv.flow.addanimation(1);
  rt->advance(delay() + 20);
  EXPECT_TRUE(lv.hint.empty());
  EXPECT_TRUE(lv.checkPending);
  lv.flow.addanimation(-1);
  rt->advance(delay());
  EXPECT_FALSE(lv.checkPending);
  EXPECT_EQ(lv.hint.size(), 2u);
}

TEST_F(MoveCheck, WithHintsOffNothingPulsesButADeadBoardStillReshuffles) {
  game.gameconfig->getAppConfig().hintstate = meriwen::Switch::off;
  lay({{{5, 5}, "z"}});
  checkNow();
  EXPECT_EQ(lv.hint.size(), 2u);
  rt->advance(500);
  EXPECT_DOUBLE_EQ(candyAt(5, 5)->xScale, 1.0);
  lay({});
  checkNow();
  EXPECT_EQ(lv.board.levelstatus.status, meriwen::Status::reshuffling);
}

TEST_F(MoveCheck, AReshuffleReplacesThePlainCandiesOnlyAndPlaysOn) {
  lay({{{2, 2}, "aH"}, {{3, 7}, "bW"}, {{6, 6}, "z"}, {{1, 1}, "a"}, {{9, 11}, "a"}});
  // Every kind of kept piece, on a board that offers no move (nothing that can be swapped
  // next to the specials).
  for (auto [c, r] : {std::pair{2, 1},
                      {2, 3},
                      {1, 2},
                      {3, 2},
                      {3, 6},
                      {3, 8},
                      {2, 7},
                      {4, 7},
                      {5, 6},
                      {7, 6},
                      {6, 5},
                      {6, 7}}) {
    setContent(c, r, [](CellContent& x) { x.islock = true; });
  }
  setContent(1, 1, [](CellContent& x) { x.isbear = true; });
  setContent(9, 11, [](CellContent& x) { x.isegg = true; });
  setContent(8, 1, [](CellContent& x) { x.iskey = true; });
  setContent(8, 3, [](CellContent& x) { x.ismystery = true; });
  setContent(5, 10, [](CellContent& x) {
    x.ctypeid = meriwen::Kind::carrot;
    x.eng = true;
  });
  // A counting bomb: the rules know the piece carries one, its picture counts the seconds.
  lv.board.cell(at(9, 9)).piece.bomb = true;
  const CandyRef timed = candyAt(9, 9);
  timed->bombtimer = rt->timers.performWithDelay(
      1000, [] {}, 0);
  ASSERT_TRUE(found().empty());
  const auto before = pieces();
  std::set<int> kept;
  for (int n = 1; n <= lv.board.cellCount(); ++n) {
    const Cell& c = lv.board.cell(n);
    if (c.special != meriwen::Special::none || c.islock || c.isbear || c.isegg || c.iskey ||
        c.ismystery || c.eng || lv.candy(n) == timed) {
      kept.insert(n);
    }
  }
  checkNow();
  EXPECT_EQ(lv.board.levelstatus.status, meriwen::Status::reshuffling);
  EXPECT_TRUE(lv.hint.empty());
  EXPECT_TRUE(rt->timers.isPaused(timed->bombtimer));
  rt->advance(250);
  EXPECT_LT(before[at(5, 5) - 1]->xScale, 0.7);  // shrinking
  EXPECT_DOUBLE_EQ(candyAt(2, 2)->xScale, 1.0);
  rt->advance(500);
  // The plain pieces have given way to new ones, which are growing.
  for (int n = 1; n <= lv.board.cellCount(); ++n) {
    if (kept.count(n)) {
      EXPECT_EQ(lv.candy(n), before[n - 1]) << "cell " << n;
    } else {
      EXPECT_NE(lv.candy(n), before[n - 1]) << "cell " << n;
      EXPECT_TRUE(before[n - 1]->isRemoved());
    }
  }
  EXPECT_LT(candyAt(5, 5)->xScale, 0.9);
  EXPECT_EQ(lv.board.levelstatus.status, meriwen::Status::reshuffling);
  rt->advance(300);
  EXPECT_EQ(lv.board.levelstatus.status, meriwen::Status::playing);
  EXPECT_DOUBLE_EQ(candyAt(5, 5)->xScale, 1.0);
  EXPECT_FALSE(rt->timers.isPaused(timed->bombtimer));
  EXPECT_TRUE(lv.checkPending);
  EXPECT_FALSE(anyLine());
  EXPECT_EQ(special(2, 2), meriwen::Special::line);
  EXPECT_EQ(kind(5, 10), meriwen::Kind::carrot);
  checkInvariants();
}

TEST_F(MoveCheck, ADeadBoardOfExcludedCellsReshufflesEveryDelayWithoutChanging) {
  lay({});
  for (int c = 1; c <= lv.board.cols; ++c) {
    for (int r = 1; r <= lv.board.rows; ++r)
      setContent(c, r, [](CellContent& x) { x.islock = true; });
  }
  const auto before = pieces();
  lv.checkmoves();
  for (int round = 0; round < 3; ++round) {
    rt->advance(delay() - 50);
    EXPECT_EQ(lv.board.levelstatus.status, meriwen::Status::playing);
    EXPECT_TRUE(lv.checkPending);
    rt->advance(70);
    // Nothing to replace: the reshuffle ends at once and the next check is due.
    EXPECT_EQ(lv.board.levelstatus.status, meriwen::Status::playing);
    EXPECT_TRUE(lv.checkPending) << "round " << round;
    EXPECT_EQ(pieces(), before);
  }
}

TEST_F(MoveCheck, TheOptionsPanelStopsSchedulingButAPendingCheckStillRuns) {
  lay({});
  lv.board.levelstatus.status = meriwen::Status::options;
  lv.checkmoves();
  EXPECT_FALSE(lv.checkPending);
  lv.board.levelstatus.status = meriwen::Status::playing;
  lv.checkmoves();
  lv.board.levelstatus.status = meriwen::Status::options;
  const auto before = pieces();
  rt->advance(delay() + 20);
  EXPECT_FALSE(lv.checkPending);
  // The dead board is reshuffled, but the panel keeps its status (no touch reaches the board,
  // and the bombs stay paused until it closes).
  EXPECT_EQ(lv.board.levelstatus.status, meriwen::Status::options);
  rt->advance(1100);
  EXPECT_NE(pieces(), before);
  EXPECT_EQ(lv.board.levelstatus.status, meriwen::Status::options);
  EXPECT_FALSE(lv.checkPending);
}

TEST_F(MoveCheck, APanelClosedDuringAReshuffleLetsNoTouchInBeforeItEnds) {
  lay({});
  lv.checkmoves();
  lv.board.levelstatus.status = meriwen::Status::options;
  rt->advance(delay() + 20);
  rt->advance(300);
  lv.board.levelstatus.status =
      meriwen::Status::playing;  // the panel closes while the pieces shrink
  swipe(at(5, 5), "right");
  EXPECT_FALSE(lv.board.levelstatus.swapping);
  rt->advance(800);
  EXPECT_TRUE(lv.flow.idle());
  EXPECT_TRUE(lv.checkPending);  // and the board is checked again
  checkInvariants();
  for (int n = 1; n <= lv.board.cellCount(); ++n) EXPECT_DOUBLE_EQ(lv.candy(n)->xScale, 1.0);
}

TEST_F(MoveCheck, ALevelThatEndsDuringAReshuffleStaysEnded) {
  lay({});
  checkNow();
  ASSERT_EQ(lv.board.levelstatus.status, meriwen::Status::reshuffling);
  lv.board.levelstatus.status = meriwen::Status::gameover;
  rt->advance(1100);
  EXPECT_EQ(lv.board.levelstatus.status, meriwen::Status::gameover);
  EXPECT_FALSE(lv.checkPending);
  // A check that comes due on a lost level does nothing.
  lv.board.levelstatus.status = meriwen::Status::playing;
  lv.checkmoves();
  lv.board.levelstatus.status = meriwen::Status::gameover;
  rt->advance(delay() + 20);
  EXPECT_EQ(lv.board.levelstatus.status, meriwen::Status::gameover);
  EXPECT_TRUE(lv.hint.empty());
}

// The whole loop through the program's script driver: a hint after five idle seconds, shown by
// `dump`, gone with the next move, and a fresh check pending once the board has settled; then a
// board without moves reshuffled.
TEST(MoveCheckScript, AnIdleBoardHintsAndADeadOneReshuffles) {
  // Level 1's holes in MEDIUM, top row first; every other cell gets a quiet diagonal.
  const char* const holes[11] = {"--xx-xx--", "-xxx-xxx-", "xxxxxxxxx", "xxxxxxxxx",
                                 "xxxxxxxxx", "--xxxxx--", "xxxxxxxxx", "xxxxxxxxx",
                                 "xxxxxxxxx", "-xxx-xxx-", "--xx-xx--"};
  auto board = [&](bool bomb) {
    std::string out = "setboard\n";
    for (int r = 0; r < 11; ++r) {
      const int row = 11 - r;
      for (int col = 1; col <= 9; ++col) {
        std::string t = holes[r][col - 1] == '-' ? "-" : std::string(1, "def"[(col + 2 * row) % 3]);
        if (bomb && col == 5 && row == 5) t = "z";
        out += t + (col < 9 ? " " : "\n");
      }
    }
    return out;
  };
  testing_support::TempDir dir;
  const auto script = dir.path() / "hint.txt";
  std::ofstream(script) << "start 3 1\nplay\n"
                        << board(true) << "wait 5100\ndump\nswipe 49 right\ndump\nsettle\ndump\n"
                        << board(false) << "wait 5100\ndump\nsettle\ndump\n";
  auto r = testing_support::runMeriwen("--headless --quiet --documents " + dir.path().string() +
                                       " --script " + script.string());
  ASSERT_EQ(r.exitCode, 0) << r.out;
  std::vector<nlohmann::json> dumps;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) dumps.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(dumps.size(), 5u) << r.out;
  EXPECT_EQ(dumps[0]["hint"], (std::vector<int>{60, 49}));  // the bomb and its right neighbour
  EXPECT_EQ(dumps[0]["checkpending"], false);
  EXPECT_EQ(dumps[1]["hint"].size(), 0u);  // the move took the hint away
  EXPECT_EQ(dumps[2]["checkpending"], true);
  EXPECT_EQ(dumps[3]["status"], "reshuffling");
  EXPECT_EQ(dumps[4]["status"], "playing");
  EXPECT_EQ(dumps[4]["checkpending"], true);
  EXPECT_NE(dumps[4]["board"], dumps[3]["board"]);
}

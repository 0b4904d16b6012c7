// Blockers with the rules alone: pulp layers and what takes them, twirls, icings and chicks hit
// by their cleared neighbours once a pass, nets in lines, the swipes they refuse, and the order
// in which the level start places every item.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "casename.h"
#include "codes_print.h"
#include "engine/board.h"
#include "engine/quickplay.h"

using namespace meriwen;

namespace {

using Pieces = std::map<std::pair<int, int>, std::pair<Kind, Special>>;
const std::pair<Kind, Special> kA{Kind::a, Special::none};

// A 9 × 11 board with no holes laid from pieces on a quiet background of "d", "e" and "f" on
// diagonals (no line, and no swap of two of them makes one).
struct Board9 {
  Board b{7};
  explicit Board9(const Pieces& pieces = {}) {
    LevelDef def;
    def.id = "1";
    b.setup("3", 1, def);
    lay(pieces);
  }
  void lay(const Pieces& pieces) {
    for (int col = 1; col <= b.cols; ++col) {
      for (int row = 1; row <= b.rows; ++row) {
        auto it = pieces.find({col, row});
        const Kind quiet = plainKind(4 + (col + 2 * row) % 3);
        const auto [kind, special] =
            it != pieces.end() ? it->second : std::pair{quiet, Special::none};
        b.lay(at(col, row), kind, special, Axis::none);
      }
    }
    b.updateswipeflags();
    b.takeevents();
  }
  int at(int col, int row) const { return b.cellAt(col, row); }
  // A chick of `strength` in `n` (the cell and its piece).
  void chick(int n, int strength) {
    Cell& c = b.cell(n);
    c.ctypeid = c.piece.ctypeid = Kind::blocker;
    c.isworm = c.piece.isworm = strength;
    b.updateswipeflags();
  }
  // The player's move: one pass, its events.
  Events move(int n, Dir d) {
    const int other = b.startmove(n, d);
    EXPECT_NE(other, 0);
    EXPECT_NE(b.commit(n, other, true), Board::Commit::swapback);
    return b.takeevents();
  }
};

template <class E>
std::vector<E> all(const Events& events) {
  std::vector<E> out;
  for (const Event& e : events) {
    if (const auto* x = std::get_if<E>(&e)) out.push_back(*x);
  }
  return out;
}

bool cleared(const Events& events, int n) {
  for (const ev::Cleared& c : all<ev::Cleared>(events)) {
    if (c.cell == n) return true;
  }
  return false;
}

// Row 4, columns 4 to 6: "a" "a" and an "a" below the third; the move up lines them up under
// the cell (5, 5), which sees three of them (below, lower left, lower right).
const Pieces kLineUnder55{{{4, 4}, kA}, {{5, 4}, kA}, {{6, 3}, kA}};

// [pulp] -----------------------------------------------------------------------------------------

TEST(Pulp, EachRemovalFromTheCellTakesOneLayer) {
  Board9 t;
  const int n = t.at(5, 4);
  t.b.cell(n).pulp = 3;
  long score = 0;
  for (int pass = 1; pass <= 3; ++pass) {
    t.lay(kLineUnder55);
    const Events events = t.move(t.at(6, 3), Dir::up);
    ASSERT_EQ(all<ev::PulpHit>(events).size(), 1u) << "pass " << pass;
    EXPECT_EQ(t.b.cell(n).pulp, 3 - pass);
    EXPECT_EQ(t.b.levelstatus.scorebuffer - score, 3 * 50 + 500);
    score = t.b.levelstatus.scorebuffer;
  }
  // A fourth clearing finds no pulp left and scores only the line.
  t.lay(kLineUnder55);
  EXPECT_TRUE(all<ev::PulpHit>(t.move(t.at(6, 3), Dir::up)).empty());
  EXPECT_EQ(t.b.cell(n).pulp, 0);
}

TEST(Pulp, ClearingANeighbourLeavesTheCellsPulp) {
  Board9 t(kLineUnder55);
  t.b.cell(t.at(5, 5)).pulp = 2;
  t.move(t.at(6, 3), Dir::up);
  EXPECT_EQ(t.b.cell(t.at(5, 5)).pulp, 2);
}

TEST(Pulp, AWrapCandyTakesALayerAtEachOfItsTwoExplosions) {
  Board9 t({{{4, 4}, kA}, {{5, 4}, {Kind::a, Special::wrap}}, {{6, 3}, kA}});
  const int n = t.at(5, 4);
  t.b.cell(n).pulp = 3;
  t.move(t.at(6, 3), Dir::up);
  EXPECT_EQ(t.b.cell(n).pulp, 2);  // the first explosion; the wrap stays, armed
  EXPECT_EQ(t.b.cell(n).special, Special::armed);
  t.b.resolvematches(false);  // the next pass: the second explosion and its clearing
  t.b.takeevents();
  EXPECT_EQ(t.b.cell(n).pulp, 1);
}

TEST(Pulp, AColourBombWithAPlainCandyTakesTwoFromEachPickedCell) {
  // The bomb at (5, 5) swapped with the "a" above it picks every plain "a".
  Board9 t({{{5, 5}, {Kind::bomb, Special::bomb}},
            {{5, 6}, kA},
            {{2, 2}, kA},
            {{8, 9}, kA},
            {{3, 10}, {Kind::a, Special::line}}});
  // After the swap the "a" stands in (5, 5).
  const std::vector<int> picked{t.at(5, 5), t.at(2, 2), t.at(8, 9)};
  for (int n : picked) t.b.cell(n).pulp = 3;
  t.b.cell(t.at(3, 10)).pulp = 3;  // a special of the kind is marked but never picked
  const int other = t.b.startmove(t.at(5, 5), Dir::up);
  ASSERT_EQ(t.b.commit(t.at(5, 5), other, true), Board::Commit::combined);
  for (int n : picked) EXPECT_EQ(t.b.cell(n).pulp, 2) << "the pick, cell " << n;
  t.b.finishcombination();
  t.b.resolvematches(true);
  for (int n : picked) EXPECT_EQ(t.b.cell(n).pulp, 1) << "the clearing, cell " << n;
  EXPECT_EQ(t.b.cell(t.at(3, 10)).pulp, 2);
}

// [twirls, icings and chicks] --------------------------------------------------------------------

TEST(Twirl, TwoClearedNeighboursHitItOnceAndItLeavesThreeLayers) {
  Board9 t(kLineUnder55);
  const int n = t.at(5, 5);
  t.b.placetwirl(n, true);
  t.b.updateswipeflags();
  EXPECT_EQ(t.b.levelstatus.jellynumber, 4);
  EXPECT_EQ(t.b.cell(n).ctypeid, Kind::blocker);
  t.b.takeevents();
  const Events events = t.move(t.at(6, 3), Dir::up);
  EXPECT_EQ(all<ev::TwirlHit>(events).size(), 1u);
  EXPECT_TRUE(cleared(events, n));
  EXPECT_EQ(t.b.cell(n).pulp, 3);
  EXPECT_FALSE(t.b.cell(n).istwirl);
  EXPECT_EQ(t.b.cell(n).ctypeid, Kind::none);  // a gap for the refill
  EXPECT_EQ(t.b.levelstatus.scorebuffer, 3 * 50 + 50 + 500);
  // The objective, once the refill has filled the gap: 4 units placed, 3 left on the cell.
  t.b.docascade();
  t.b.checklevelend();
  EXPECT_EQ(t.b.levelstatus.jellycount, 1);
}

TEST(Twirl, AWrapBlastThatMarksItWithoutAHitLeavesNoPulp) {
  // A column of three ending in a wrap at (5, 5) clears in a pass; the wrap's first explosion
  // marks the twirl above it, and every other neighbour of the twirl is a colour bomb, which no
  // blast marks: the twirl is cleared by the blast alone.
  const std::pair<Kind, Special> bomb{Kind::bomb, Special::bomb};
  Board9 t({{{5, 3}, kA},
            {{5, 4}, kA},
            {{5, 5}, {Kind::a, Special::wrap}},
            {{4, 5}, bomb},
            {{6, 5}, bomb},
            {{4, 6}, bomb},
            {{6, 6}, bomb}});
  const int n = t.at(5, 6);
  t.b.placetwirl(n, true);
  t.b.updateswipeflags();
  t.b.takeevents();
  ASSERT_TRUE(t.b.resolvematches(false));
  const Events events = t.b.takeevents();
  EXPECT_TRUE(all<ev::TwirlHit>(events).empty());
  ASSERT_TRUE(cleared(events, n));
  for (const ev::Cleared& c : all<ev::Cleared>(events)) {
    if (c.cell == n) {
      EXPECT_EQ(c.piece.outtype, Outtype::popn);
    }
  }
  EXPECT_EQ(t.b.cell(n).pulp, 0);
  EXPECT_FALSE(t.b.cell(n).istwirl);
}

struct HitCase {
  std::string name;
  std::string blocker;  // "icing", "chick N"
  int pulp;             // layers under it
  int strengthAfter;    // chicks: strength left (0: freed)
  bool clearedAfter;
  long score;  // points of the pass
};

void PrintTo(const HitCase& c, std::ostream* os) { *os << c.name; }

class BlockerHit : public ::testing::TestWithParam<HitCase> {};

TEST_P(BlockerHit, OnceAPassHoweverManyNeighboursAreCleared) {
  const HitCase& c = GetParam();
  Board9 t(kLineUnder55);
  const int n = t.at(5, 5);
  t.b.cell(n).pulp = c.pulp;
  if (c.blocker == "icing") {
    t.b.placeicing(n, true);
    t.b.updateswipeflags();
  } else {
    t.chick(n, std::stoi(c.blocker.substr(6)));
  }
  t.b.takeevents();
  const Events events = t.move(t.at(6, 3), Dir::up);
  EXPECT_EQ(cleared(events, n), c.clearedAfter);
  EXPECT_EQ(t.b.levelstatus.scorebuffer, c.score);
  if (c.blocker == "icing") {
    EXPECT_EQ(all<ev::IcingHit>(events).size(), 1u);
  } else {
    EXPECT_EQ(t.b.cell(n).isworm, c.strengthAfter);
    EXPECT_EQ(all<ev::ChickHit>(events).size(), c.strengthAfter > 0 ? 1u : 0u);
    EXPECT_EQ(all<ev::ChickFreed>(events).size(), c.strengthAfter > 0 ? 0u : 1u);
    if (c.strengthAfter > 0) {
      EXPECT_EQ(t.b.mark(n), Mark::none);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Blockers, BlockerHit,
    ::testing::Values(
        // the line's 150, the hit's 100, the icing's own clearing 50 (and 500 with pulp)
        HitCase{"icing popped", "icing", 0, 0, true, 150 + 100 + 50},
        HitCase{"icing popped over pulp", "icing", 1, 0, true, 150 + 100 + 50 + 500},
        HitCase{"chick of four loses one", "chick 4", 0, 3, false, 150},
        HitCase{"chick of two loses one", "chick 2", 0, 1, false, 150},
        HitCase{"chick of one is freed and cleared", "chick 1", 0, 0, true, 150 + 50}),
    testing_support::CaseName{});

TEST(BlockerHit, AHitNeverPassesFromOneBlockerToTheNext) {
  // Icings at (5, 5) and (5, 6): the upper one has no cleared neighbour.
  Board9 t(kLineUnder55);
  t.b.placeicing(t.at(5, 5), true);
  t.b.placeicing(t.at(5, 6), true);
  t.b.updateswipeflags();
  t.b.takeevents();
  const Events events = t.move(t.at(6, 3), Dir::up);
  EXPECT_TRUE(cleared(events, t.at(5, 5)));
  EXPECT_FALSE(cleared(events, t.at(5, 6)));
  EXPECT_TRUE(t.b.cell(t.at(5, 6)).isicing);
}

TEST(BlockerHit, LineBlastsPassOverBlockersThatTheirClearedCellsThenHit) {
  // A vertical line candy in column 3 fires; the twirl at (3, 8) in its column is not marked by
  // the blast, but the blasted cells below and above it hit it.
  Board9 t({{{1, 1}, kA}, {{2, 1}, kA}, {{3, 2}, {Kind::a, Special::line}}});
  t.b.cell(t.at(3, 2)).piece.direction = Axis::vertical;
  t.b.placetwirl(t.at(3, 8), true);
  t.b.placeicing(t.at(5, 8), true);  // out of reach: no cleared neighbour
  t.b.updateswipeflags();
  t.b.takeevents();
  const Events events = t.move(t.at(3, 2), Dir::down);
  EXPECT_EQ(all<ev::TwirlHit>(events).size(), 1u);
  EXPECT_TRUE(cleared(events, t.at(3, 8)));
  EXPECT_EQ(t.b.cell(t.at(3, 8)).pulp, 3);
  EXPECT_TRUE(t.b.cell(t.at(5, 8)).isicing);
}

// [nets] -----------------------------------------------------------------------------------------

TEST(Net, ANettedCandyInALineLosesItsNetAndKeepsItsCell) {
  Board9 t(kLineUnder55);
  const int netted = t.at(5, 4);
  t.b.placenet(netted);
  t.b.updateswipeflags();
  EXPECT_EQ(t.b.levelstatus.netcount, 1);
  t.b.takeevents();
  const Events events = t.move(t.at(6, 3), Dir::up);
  EXPECT_EQ(all<ev::NetOff>(events).size(), 1u);
  const Cell& c = t.b.cell(netted);
  EXPECT_FALSE(c.islock);
  EXPECT_EQ(c.ctypeid, Kind::a);  // it stays: no gap, not refilled
  EXPECT_EQ(t.b.cell(t.at(4, 4)).ctypeid, Kind::none);
  EXPECT_EQ(t.b.cell(t.at(6, 4)).ctypeid, Kind::none);
  EXPECT_EQ(t.b.levelstatus.scorebuffer, 2 * 50);
  t.b.finishclear(netted, true);
  EXPECT_EQ(t.b.levelstatus.scorebuffer, 2 * 50 + 150);
  EXPECT_FALSE(t.b.cell(netted).piece.procdel);  // it can be cleared again
}

TEST(Net, AFourWhoseSpecialCellIsNettedFormsNothing) {
  const Pieces four{{{2, 1}, kA}, {{3, 1}, kA}, {{4, 1}, kA}, {{5, 1}, kA}};
  Board9 t(four);
  // Where a pass (no move) would form the line candy of this four.
  t.b.detectionpass();
  int special = 0;
  for (int n = 1; n <= t.b.cellCount(); ++n) {
    if (t.b.mark(n) == Mark::line) special = n;
  }
  ASSERT_NE(special, 0);
  t.lay(four);
  t.b.placenet(special);
  t.b.updateswipeflags();
  t.b.takeevents();
  ASSERT_TRUE(t.b.resolvematches(false));
  const Events events = t.b.takeevents();
  EXPECT_TRUE(all<ev::Formed>(events).empty());
  EXPECT_EQ(all<ev::NetOff>(events).size(), 1u);
  EXPECT_EQ(t.b.cell(special).ctypeid, Kind::a);
  EXPECT_EQ(t.b.cell(special).special, Special::none);
  EXPECT_EQ(t.b.levelstatus.scorebuffer, 3 * 50);
}

// [swipes] ---------------------------------------------------------------------------------------

struct SwipeCase {
  std::string name;
  std::string into;  // what the cell right of the mover holds
};

void PrintTo(const SwipeCase& c, std::ostream* os) { *os << c.name; }

class Swipe : public ::testing::TestWithParam<SwipeCase> {};

TEST_P(Swipe, NoCandyGoesIntoABlockedCell) {
  // (4, 5) right into (5, 5) would line up three "a" in column 5 but for what (5, 5) holds.
  Board9 t({{{4, 5}, kA}, {{5, 4}, kA}, {{5, 6}, kA}});
  const int mover = t.at(4, 5), into = t.at(5, 5);
  const std::string& what = GetParam().into;
  if (what == "twirl") t.b.placetwirl(into, true);
  if (what == "icing") t.b.placeicing(into, true);
  if (what == "net") t.b.placenet(into);
  if (what == "hole") {
    t.b.cell(into).isBlackhole = true;
    t.b.cell(into).ctypeid = t.b.cell(into).piece.ctypeid = Kind::hole;
  }
  t.b.updateswipeflags();
  if (what == "chick") t.chick(into, 4);
  EXPECT_FALSE(t.b.cell(mover).canswipe_right);
  EXPECT_TRUE(t.b.cell(mover).canswipe_left);  // the other sides stay open
  QuickPlay play(t.b);
  EXPECT_EQ(play.move(mover, Dir::right), QuickPlay::Result::refused);
  EXPECT_EQ(t.b.levelstatus.moves, 0);
}

INSTANTIATE_TEST_SUITE_P(Blockers, Swipe,
                         ::testing::Values(SwipeCase{"twirl", "twirl"}, SwipeCase{"icing", "icing"},
                                           SwipeCase{"chick", "chick"},
                                           SwipeCase{"netted candy", "net"},
                                           SwipeCase{"hole", "hole"}),
                         testing_support::CaseName{});

TEST(Swipe, ANettedCandyCannotBeSwipedAnyWay) {
  Board9 t({{{4, 5}, kA}, {{5, 4}, kA}, {{5, 6}, kA}});
  const int netted = t.at(4, 5);
  t.b.placenet(netted);
  t.b.updateswipeflags();
  const Cell& c = t.b.cell(netted);
  EXPECT_FALSE(c.canswipe_left || c.canswipe_right || c.canswipe_up || c.canswipe_down);
  QuickPlay play(t.b);
  for (Dir d : {Dir::left, Dir::right, Dir::up, Dir::down}) {
    EXPECT_EQ(play.move(netted, d), QuickPlay::Result::refused);
  }
}

// [setup] ----------------------------------------------------------------------------------------

// Where each item comes in the level start's order.
int stepOf(Placement p) {
  switch (p) {
    case Placement::carrot:
      return 1;
    case Placement::icing:
      return 2;
    case Placement::twirl:
      return 3;
    case Placement::mystery:
    case Placement::egg:
      return 4;
    case Placement::chick:
      return 5;
    case Placement::bomb:
      return 6;
    case Placement::bunny:
      return 7;
    case Placement::net:
      return 8;
    case Placement::key:
    case Placement::keyhole:
    case Placement::star:
      return 9;
  }
  return 0;
}

TEST(Setup, EveryItemIsPlacedInTheLevelStartsOrder) {
  LevelDef def;
  def.id = "60";
  def.blackhole = {1};
  def.jelly = {{20, 2}, {30, 1}};
  def.ing = {95};
  def.icing = {40, 41, 70};
  def.twirl = {50, 51, 70};  // 70 is listed twice: the later step, the twirl, holds it
  def.mystery = {60, 61};
  def.worm = {80};
  def.bomb = {85};
  def.bear = {86};
  def.lock = {87, 88, 1};  // cell 1 is a hole: no net goes there
  def.key.keyhole = {90};
  def.key.keys = {91};
  def.egg = 1;
  def.movesleft = 30;
  Board b(3);
  b.setup("3", 60, def);
  const Events events = b.takeevents();
  std::vector<ev::Placed> placed = all<ev::Placed>(events);
  ASSERT_FALSE(placed.empty());
  EXPECT_TRUE(std::is_sorted(placed.begin(), placed.end(), [](const auto& x, const auto& y) {
    return stepOf(x.what) < stepOf(y.what);
  }));
  auto count = [&](Placement p) {
    return std::count_if(placed.begin(), placed.end(), [p](const auto& e) { return e.what == p; });
  };
  EXPECT_EQ(count(Placement::icing), 3);
  EXPECT_EQ(count(Placement::twirl), 3);
  EXPECT_EQ(count(Placement::net), 2);
  // Pulp first, the twirls' 4 units each on top; the nets placed; cell 70 a twirl.
  EXPECT_EQ(b.levelstatus.jellynumber, 3 + 3 * 4);
  EXPECT_EQ(b.levelstatus.netcount, 2);
  EXPECT_TRUE(b.cell(70).istwirl);
  EXPECT_FALSE(b.cell(70).isicing);
  EXPECT_TRUE(b.cell(40).isicing);
  EXPECT_EQ(b.cell(40).ctypeid, Kind::blocker);
  EXPECT_TRUE(b.cell(87).piece.islock);
  EXPECT_FALSE(b.cell(1).islock);
  // The swipe flags come last: nothing goes into a blocker, a netted candy goes nowhere.
  EXPECT_FALSE(b.cell(39).canswipe_up);  // into the icing at 40
  EXPECT_FALSE(b.cell(87).canswipe_up);
  EXPECT_FALSE(b.cell(87 + 11).canswipe_left);
}

}  // namespace

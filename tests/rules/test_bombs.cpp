// Mystery boxes and bombs with the rules alone: what each box item becomes when its box is
// cleared in a line (and that the encore's boxes only pop), the Easter eggs' draw, a bomb's
// start value, and a bomb's countdown: idle seconds only, waiting at 0 while a swap runs, and
// going off into an obstacle that grows its objective.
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
#include "engine/flow.h"
#include "engine/quickplay.h"

using namespace meriwen;

namespace {

// A 9 × 11 board with no holes on a quiet background of "d", "e" and "f" on diagonals (no
// line, and no swap of two of them makes one), in MEDIUM unless told otherwise.
struct Quiet {
  Board board{7};
  explicit Quiet(LevelDef def = {}, const std::string& mode = "3") {
    def.id = "1";
    board.setup(mode, 1, def);
    for (int col = 1; col <= board.cols; ++col) {
      for (int row = 1; row <= board.rows; ++row) {
        board.lay(at(col, row), plainKind(4 + (col + 2 * row) % 3), Special::none, Axis::none);
      }
    }
    board.updateswipeflags();
    board.takeevents();
  }
  int at(int col, int row) const { return board.cellAt(col, row); }
  Cell& cell(int col, int row) { return board.cell(at(col, row)); }
  // An "a" in (col, row), a mystery box holding `item` when one is given.
  void candy(int col, int row, Item item = Item::none) {
    board.lay(at(col, row), Kind::a, Special::none, Axis::none);
    if (item == Item::none) return;
    Cell& c = cell(col, row);
    c.ismystery = c.piece.ismystery = true;
    c.piece.theitem = item;
  }
  template <class E>
  int count(const Events& events) const {
    return static_cast<int>(std::count_if(
        events.begin(), events.end(), [](const Event& e) { return std::holds_alternative<E>(e); }));
  }
};

// [boxes] ----------------------------------------------------------------------------------------

struct BoxCase {
  const char* name;
  Item item;
  bool encore;
  // What the box's cell holds right after the pass that opened it.
  Kind kind;
  Special special;
  Mark mark;
  bool pulpTaken;  // the layer of pulp under the box went
  long points;     // the pass's points: the box, its line's two other candies, any pulp
  void (*check)(const Cell& c, const LevelStatus& s, const LevelDef& def);
};

void nothing(const Cell&, const LevelStatus&, const LevelDef&) {}

const BoxCase kBoxes[] = {
    {"line candy", Item::line, false, Kind::a, Special::line, Mark::line, true,
     100 + 1000 + 100 + 500, nothing},
    {"wrap candy", Item::wrap, false, Kind::a, Special::wrap, Mark::wrap, true,
     100 + 1000 + 100 + 500, nothing},
    {"colour bomb", Item::bomb, false, Kind::bomb, Special::bomb, Mark::bomb, true,
     100 + 1000 + 100 + 500, nothing},
    {"icing", Item::pie, false, Kind::blocker, Special::none, Mark::wasmystery, false, 50 + 100,
     [](const Cell& c, const LevelStatus&, const LevelDef&) {
       EXPECT_TRUE(c.isicing && c.piece.isicing);
     }},
    {"twirl", Item::crate, false, Kind::blocker, Special::none, Mark::wasmystery, false, 50 + 100,
     [](const Cell& c, const LevelStatus& s, const LevelDef&) {
       EXPECT_TRUE(c.istwirl && c.piece.istwirl);
       EXPECT_EQ(s.jellynumber, 1 + 4) << "the twirl's 4 units join the pulp objective";
     }},
    {"netted candy", Item::lock, false, Kind::a, Special::none, Mark::wasmystery, true,
     50 + 100 + 500,
     [](const Cell& c, const LevelStatus&, const LevelDef& def) {
       EXPECT_TRUE(c.islock && c.piece.islock);
       EXPECT_FALSE(c.piece.procdel);
       EXPECT_EQ(def.netnumber, 1) << "the net joins the net objective";
     }},
    {"chick", Item::worm, false, Kind::blocker, Special::none, Mark::wasmystery, false, 50 + 100,
     [](const Cell& c, const LevelStatus& s, const LevelDef&) {
       EXPECT_EQ(c.isworm, s.wormmax);
       EXPECT_EQ(c.piece.isworm, s.wormmax);
       EXPECT_EQ(s.wormnumber, 1) << "the chick joins the chick objective";
     }},
    {"bomb counting at once", Item::timebomb, false, Kind::a, Special::none, Mark::wasmystery, true,
     50 + 100 + 500,
     [](const Cell& c, const LevelStatus&, const LevelDef&) {
       EXPECT_TRUE(c.piece.bomb);
       EXPECT_GE(c.piece.bombvalue, 100);
       EXPECT_LE(c.piece.bombvalue, 180);
     }},
    {"easter egg", Item::egg, false, Kind::a, Special::none, Mark::wasmystery, false, 50 + 100,
     [](const Cell& c, const LevelStatus&, const LevelDef&) {
       EXPECT_TRUE(c.isegg && c.piece.isegg);
     }},
    {"encore pops whatever it held", Item::pie, true, Kind::none, Special::none, Mark::clear, true,
     100 + 50 + 100 + 500, nothing},
    {"encore pops a special item too", Item::wrap, true, Kind::none, Special::none, Mark::clear,
     true, 100 + 50 + 100 + 500, nothing},
};

void PrintTo(const BoxCase& k, std::ostream* os) { *os << k.name; }

class BoxOpens : public ::testing::TestWithParam<BoxCase> {};

TEST_P(BoxOpens, InALineOfThree) {
  const BoxCase& k = GetParam();
  Quiet q;
  // a, box, a along the bottom row once (3, 2) comes down; one layer of pulp under the box.
  q.candy(1, 1);
  q.candy(2, 1, k.item);
  q.candy(3, 2);
  q.cell(2, 1).pulp = 1;
  q.board.levelstatus.jellynumber = 1;
  if (k.encore) q.board.levelstatus.status = Status::encore;
  const int box = q.at(2, 1);
  const int mover = q.at(3, 2);
  ASSERT_NE(q.board.startmove(mover, Dir::down), 0);
  ASSERT_EQ(q.board.commit(mover, q.at(3, 1), true), Board::Commit::matched);
  const Events events = q.board.takeevents();

  const Cell& c = q.board.cell(box);
  EXPECT_EQ(c.ctypeid, k.kind);
  EXPECT_EQ(c.special, k.special);
  EXPECT_EQ(q.board.mark(box), k.mark);
  EXPECT_FALSE(c.ismystery || c.piece.ismystery) << "the box is open";
  EXPECT_EQ(c.pulp, k.pulpTaken ? 0 : 1);
  EXPECT_EQ(q.board.levelstatus.scorebuffer, k.points);
  if (k.kind != Kind::none) {
    EXPECT_EQ(c.ctypeid, c.piece.ctypeid);
    EXPECT_EQ(c.piece.index, box);
  }
  // An obstacle or an egg pops, and its pop is the report the pass counted for the cell.
  const bool pops = k.mark == Mark::wasmystery;
  EXPECT_EQ(q.count<ev::BoxOpened>(events), pops ? 1 : 0);
  EXPECT_EQ(q.board.levelstatus.cascadecount, 3);
  k.check(c, q.board.levelstatus, q.board.def);
}

INSTANTIATE_TEST_SUITE_P(Items, BoxOpens, ::testing::ValuesIn(kBoxes), testing_support::CaseName{});

TEST(MysteryBoxes, AnOpenedBoxPlaysOnToASettledBoard) {
  for (Item item : {Item::line, Item::pie, Item::lock, Item::timebomb, Item::egg}) {
    Quiet q;
    q.candy(1, 1);
    q.candy(2, 1, item);
    q.candy(3, 2);
    QuickPlay play(q.board);
    ASSERT_EQ(play.move(q.at(3, 2), Dir::down), QuickPlay::Result::played) << text(item);
    const LevelStatus& s = q.board.levelstatus;
    EXPECT_EQ(s.cascadecount, 0) << text(item);
    EXPECT_EQ(s.cascadedone, 0) << text(item);
    EXPECT_FALSE(s.gotmatch || s.cascading || s.swapping) << text(item);
    for (int n = 1; n <= q.board.cellCount(); ++n) {
      EXPECT_EQ(q.board.mark(n), Mark::none) << text(item) << " cell " << n;
      EXPECT_NE(q.board.cell(n).ctypeid, Kind::none) << text(item) << " cell " << n;
    }
  }
}

// Two colour bombs empty every cell before the boxes open: an egg still comes out of its box,
// in a kind of its own, and the board plays on.
TEST(MysteryBoxes, AnEggComesOutOfABoxTheTwoColourBombsEmptied) {
  Quiet q;
  q.board.lay(q.at(4, 1), Kind::bomb, Special::bomb, Axis::none);
  q.board.lay(q.at(5, 1), Kind::bomb, Special::bomb, Axis::none);
  q.candy(2, 5, Item::egg);
  q.board.updateswipeflags();
  QuickPlay play(q.board);
  ASSERT_EQ(play.move(q.at(4, 1), Dir::right), QuickPlay::Result::played);
  int eggs = 0;
  for (int n = 1; n <= q.board.cellCount(); ++n) {
    const Cell& c = q.board.cell(n);
    EXPECT_FALSE(c.ismystery || c.piece.ismystery) << "cell " << n;
    if (!c.isegg) continue;
    ++eggs;
    EXPECT_TRUE(c.piece.isegg) << "cell " << n;
    EXPECT_TRUE(isPlain(c.ctypeid)) << "cell " << n;
    EXPECT_EQ(c.ctypeid, c.piece.ctypeid) << "cell " << n;
  }
  EXPECT_EQ(eggs, 1) << "the egg came out of its box (and fell with the rest)";
  const LevelStatus& s = q.board.levelstatus;
  EXPECT_EQ(s.cascadecount, 0);
  EXPECT_EQ(s.cascadedone, 0);
  for (int n = 1; n <= q.board.cellCount(); ++n) {
    EXPECT_EQ(q.board.mark(n), Mark::none) << "cell " << n;
    EXPECT_NE(q.board.cell(n).ctypeid, Kind::none) << "cell " << n;
  }
}

TEST(MysteryBoxes, ANettedBoxOnlyLosesItsNetAndStaysClosed) {
  Quiet q;
  q.candy(1, 1);
  q.candy(2, 1, Item::wrap);
  q.candy(3, 2);
  Cell& box = q.cell(2, 1);
  box.islock = box.piece.islock = true;
  QuickPlay play(q.board);
  ASSERT_EQ(play.move(q.at(3, 2), Dir::down), QuickPlay::Result::played);
  const Cell& c = q.board.cell(q.at(2, 1));
  EXPECT_TRUE(c.ismystery && c.piece.ismystery);
  EXPECT_EQ(c.piece.theitem, Item::wrap);
  EXPECT_FALSE(c.islock || c.piece.islock);
  EXPECT_EQ(c.special, Special::none);
}

TEST(MysteryBoxes, AKeyOnABoxThatBecomesAnObstacleStillReachesTheKeyhole) {
  Quiet q;
  q.candy(1, 1);
  q.candy(2, 1, Item::pie);
  q.candy(3, 2);
  Cell& box = q.cell(2, 1);
  box.iskey = box.piece.iskey = true;
  ASSERT_NE(q.board.startmove(q.at(3, 2), Dir::down), 0);
  q.board.commit(q.at(3, 2), q.at(3, 1), true);
  const Events events = q.board.takeevents();
  EXPECT_EQ(q.count<ev::KeyTaken>(events), 1);
  EXPECT_TRUE(q.board.cell(q.at(2, 1)).isicing);
}

// The boxes' items: each box draws from the level's list, and `egg` of them, chosen apart,
// hide eggs — none when there are fewer boxes than eggs.
TEST(MysteryBoxes, TheEggsAreHiddenInDifferentBoxesOnlyWhenThereAreEnoughBoxes) {
  const std::vector<int> cells{5, 16, 27, 38, 49};
  struct EggCase {
    int eggs;
    int hidden;
  };
  for (const EggCase k : {EggCase{3, 3}, EggCase{5, 5}, EggCase{6, 0}, EggCase{0, 0}}) {
    for (uint64_t seed = 1; seed <= 20; ++seed) {
      LevelDef def;
      def.id = "1";
      def.mystery = cells;
      def.egg = k.eggs;
      def.jelly = {{60, 2}};
      Board board{seed};
      board.setup("4", 1, def);
      int eggs = 0;
      for (int n : cells) {
        const Cell& c = board.cell(n);
        ASSERT_TRUE(c.ismystery && c.piece.ismystery) << "cell " << n;
        EXPECT_TRUE(isPlain(c.ctypeid));
        const Item item = c.piece.theitem;
        eggs += item == Item::egg;
        if (item == Item::egg) continue;
        const auto& list = board.layout.mysteryitems;
        EXPECT_NE(std::find(list.begin(), list.end(), item), list.end())
            << text(item) << " is not in the level's list";
      }
      EXPECT_EQ(eggs, k.hidden) << k.eggs << " eggs, seed " << seed;
    }
  }
}

// [bombs] ----------------------------------------------------------------------------------------

struct StartCase {
  const char* name;
  const char* mode;
  int expires;    // the time left, -1 for none
  int low, high;  // the start value lies in here
};

const StartCase kStarts[] = {
    {"untimed MEDIUM draws from 100 to 180", "3", -1, 100, 180},
    {"untimed EXPERT draws from 60 to 120", "5", -1, 60, 120},
    {"time left above the range draws from it", "3", 200, 100, 180},
    {"time left at the range top draws from it", "3", 180, 100, 180},
    {"150 s left starts at 75", "3", 150, 75, 75},
    {"151 s left rounds up to 76", "3", 151, 76, 76},
    {"6 s left starts at 3", "3", 6, 3, 3},
    {"5 s left starts at 5", "3", 5, 5, 5},
    {"4 s left starts at 5", "3", 4, 5, 5},
};

void PrintTo(const StartCase& k, std::ostream* os) { *os << k.name; }

class BombStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(BombStart, FollowsTheTimeLeft) {
  const StartCase& k = GetParam();
  LevelDef def;
  def.expires = k.expires;
  Quiet q(def, k.mode);
  for (int i = 0; i < 30; ++i) {
    q.board.placebomb(q.at(5, 5), false);
    const int v = q.cell(5, 5).piece.bombvalue;
    EXPECT_GE(v, k.low);
    EXPECT_LE(v, k.high);
  }
}

INSTANTIATE_TEST_SUITE_P(Values, BombStart, ::testing::ValuesIn(kStarts),
                         testing_support::CaseName{});

TEST(Bombs, SetupBombsWaitAndOnlyCandiesCarryThem) {
  LevelDef def;
  def.id = "1";
  def.bomb = {10, 20};
  def.blackhole = {20};
  def.expires = 150;
  Board board{3};
  board.setup("3", 1, def);
  EXPECT_TRUE(board.cell(10).piece.bomb);
  EXPECT_EQ(board.cell(10).piece.bombvalue, 75);
  EXPECT_FALSE(board.cell(20).piece.bomb) << "a hole carries no bomb";
  int placed = 0;
  for (const Event& e : board.events) {
    if (const auto* b = std::get_if<ev::BombPlaced>(&e)) {
      EXPECT_FALSE(b->counting) << "setup bombs wait for play to start";
      ++placed;
    }
  }
  EXPECT_EQ(placed, 1);
  // RELAX and EASY have no bombs at all.
  board.setup("2", 1, def);
  EXPECT_FALSE(board.cell(10).piece.bomb);
}

TEST(Bombs, CountOnlyWhileIdleWaitAtZeroDuringASwapThenGoOff) {
  Quiet q;
  const int n = q.at(5, 5);
  q.board.placebomb(n, true, 2);
  LevelStatus& s = q.board.levelstatus;
  Piece& p = q.board.cell(n).piece;
  Flow flow(q.board);

  EXPECT_TRUE(flow.tickbomb(n));
  EXPECT_EQ(p.bombvalue, 1);
  {
    const AnimationHold running = flow.animations().take();  // the second does not count
    EXPECT_FALSE(flow.tickbomb(n));
    EXPECT_EQ(p.bombvalue, 1);
  }
  s.status = Status::options;  // nor while the level is paused
  EXPECT_FALSE(flow.tickbomb(n));
  s.status = Status::playing;

  s.swapping = true;  // at 0 a running swap holds it
  EXPECT_TRUE(flow.tickbomb(n));
  EXPECT_TRUE(flow.tickbomb(n));
  EXPECT_EQ(p.bombvalue, 0);
  EXPECT_TRUE(p.bomb);
  q.board.takeevents();

  s.swapping = false;
  EXPECT_TRUE(flow.tickbomb(n));
  const Events events = q.board.takeevents();
  EXPECT_EQ(q.count<ev::BombOff>(events), 1);
  const Cell& c = q.board.cell(n);
  // MEDIUM with no pulp, nets or chicks draws "PIE" or "BOMB": an icing either way.
  EXPECT_TRUE(c.isicing && c.piece.isicing);
  EXPECT_FALSE(c.piece.bomb);
  EXPECT_EQ(c.piece.index, n);
  EXPECT_FALSE(q.board.cell(n - q.board.rows).canswipe_right) << "the swipe flags follow at once";
  EXPECT_FALSE(flow.tickbomb(n)) << "it went off once";
}

TEST(Bombs, ABombClearedInALineIsDefused) {
  Quiet q;
  q.candy(1, 1);
  q.candy(2, 1);
  q.candy(3, 2);
  q.board.placebomb(q.at(2, 1), true, 1);
  QuickPlay play(q.board);
  ASSERT_EQ(play.move(q.at(3, 2), Dir::down), QuickPlay::Result::played);
  for (int n = 1; n <= q.board.cellCount(); ++n) {
    EXPECT_FALSE(q.board.cell(n).piece.bomb) << "cell " << n;
  }
  EXPECT_FALSE(q.board.tickbomb(q.at(2, 1)));
}

struct OffCase {
  const char* name;
  const char* item;  // the one entry past the specials, so the draw cannot miss it
  void (*check)(const Cell& c, const LevelStatus& s, const LevelDef& def);
};

const OffCase kOffs[] = {
    {"PIE leaves an icing", "PIE",
     [](const Cell& c, const LevelStatus&, const LevelDef&) { EXPECT_TRUE(c.isicing); }},
    {"BOMB leaves an icing", "BOMB",
     [](const Cell& c, const LevelStatus&, const LevelDef&) { EXPECT_TRUE(c.isicing); }},
    {"CRATE leaves a twirl and 4 pulp units", "CRATE",
     [](const Cell& c, const LevelStatus& s, const LevelDef&) {
       EXPECT_TRUE(c.istwirl);
       EXPECT_EQ(s.jellynumber, 4);
     }},
    {"LOCK nets a new candy of the same kind", "LOCK",
     [](const Cell& c, const LevelStatus&, const LevelDef& def) {
       EXPECT_TRUE(c.islock && c.piece.islock);
       EXPECT_EQ(c.ctypeid, Kind::a);
       EXPECT_EQ(def.netnumber, 1);
     }},
    {"WORM leaves a chick", "WORM",
     [](const Cell& c, const LevelStatus& s, const LevelDef&) {
       EXPECT_EQ(c.isworm, s.wormmax);
       EXPECT_EQ(s.wormnumber, 1);
     }},
};

void PrintTo(const OffCase& k, std::ostream* os) { *os << k.name; }

class BombGoesOff : public ::testing::TestWithParam<OffCase> {};

TEST_P(BombGoesOff, IntoItsObstacleGrowingItsObjective) {
  const OffCase& k = GetParam();
  Quiet q;
  q.candy(5, 5);
  const int n = q.at(5, 5);
  Item item = Item::none;
  ASSERT_TRUE(itemFrom(k.item, item)) << k.item;
  q.board.layout.mysteryitems = {Item::line, Item::wrap, Item::bomb, item};
  q.board.placebomb(n, true, 1);
  ASSERT_TRUE(q.board.tickbomb(n));
  const Cell& c = q.board.cell(n);
  EXPECT_FALSE(c.piece.bomb);
  EXPECT_EQ(c.ctypeid, c.piece.ctypeid);
  k.check(c, q.board.levelstatus, q.board.def);
}

INSTANTIATE_TEST_SUITE_P(Items, BombGoesOff, ::testing::ValuesIn(kOffs),
                         testing_support::CaseName{});

}  // namespace

// The collectibles' rules alone: carrots brought down to the bottom row, chicks weakened and
// freed, bunnies (netted or not) and Easter eggs set free by clearing their candy, the counters
// they feed, and the level won once none is left.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <variant>

#include "casename.h"
#include "codes_print.h"
#include "engine/board.h"
#include "engine/levelcatalogue.h"
#include "engine/quickplay.h"

using namespace meriwen;

namespace {

// A 9 × 11 board with no holes, laid from `pieces` on a quiet background of "d", "e" and "f"
// on diagonals (no line, and no swap of two of them makes one); `def` gives the objectives.
struct Laid {
  Board board{5};
  explicit Laid(const std::map<std::pair<int, int>, Kind>& pieces = {}, LevelDef def = {}) {
    def.id = "1";
    board.setup("3", 1, def);
    layall(pieces);
  }
  // Lays the board again, all but the cell `keep`.
  void layall(const std::map<std::pair<int, int>, Kind>& pieces, int keep = 0) {
    for (int col = 1; col <= board.cols; ++col) {
      for (int row = 1; row <= board.rows; ++row) {
        if (at(col, row) == keep) continue;
        auto it = pieces.find({col, row});
        const Kind quiet = plainKind(4 + (col + 2 * row) % 3);
        board.lay(at(col, row), it != pieces.end() ? it->second : quiet, Special::none, Axis::none);
      }
    }
    board.updateswipeflags();
    board.takeevents();
  }
  int at(int col, int row) const { return board.cellAt(col, row); }
  // A cell of the 9 × 11 board before there is one.
  static int cellOf(int col, int row) { return (col - 1) * 11 + row; }
  // The swipe of (3, 6) down lines up "a" in row 5, columns 1 to 3.
  static std::map<std::pair<int, int>, Kind> rowFive() {
    return {{{1, 5}, Kind::a}, {{2, 5}, Kind::a}, {{3, 6}, Kind::a}};
  }
};

template <class E>
std::vector<E> eventsOf(const Events& events) {
  std::vector<E> out;
  for (const Event& e : events) {
    if (const auto* x = std::get_if<E>(&e)) out.push_back(*x);
  }
  return out;
}

// [carrots] --------------------------------------------------------------------------------------

// Two carrots standing on bottom cells are collected by the first pass of a move that lines up
// anything, in column order, 1,000 points each; the cells are left for the refill.
TEST(Collectibles, CarrotsOnTheBottomRowGoInColumnOrderAtAPassWithActivity) {
  Laid l(Laid::rowFive());
  Board& b = l.board;
  b.placecarrot(l.at(8, 1), true);
  b.placecarrot(l.at(5, 1), true);
  b.takeevents();
  ASSERT_NE(b.startmove(l.at(3, 6), Dir::down), 0);
  ASSERT_EQ(b.commit(l.at(3, 6), l.at(3, 5), true), Board::Commit::matched);
  const auto collected = eventsOf<ev::CarrotCollected>(b.takeevents());
  ASSERT_EQ(collected.size(), 2u);
  EXPECT_EQ(collected[0].cell, l.at(5, 1));
  EXPECT_EQ(collected[1].cell, l.at(8, 1));
  EXPECT_EQ(b.levelstatus.ingdone, 2);
  EXPECT_EQ(b.levelstatus.scorebuffer, 3 * 50 + 2 * 1000);
  EXPECT_EQ(b.levelstatus.cascadecount, 3 + 2);  // each carrot's cell reports when refilled
  for (int col : {5, 8}) {
    EXPECT_FALSE(b.cell(l.at(col, 1)).eng);
    EXPECT_EQ(b.cell(l.at(col, 1)).ctypeid, Kind::none);
  }
}

// A pass without activity collects nothing: the swap that lines up nothing goes back and leaves
// the carrot where it stands, and so does a pass run on a quiet board.
TEST(Collectibles, APassWithoutActivityLeavesACarrotOnTheBottomRow) {
  Laid l;
  Board& b = l.board;
  b.placecarrot(l.at(4, 1), true);
  b.updateswipeflags();
  QuickPlay play(b);
  EXPECT_EQ(play.move(l.at(6, 6), Dir::right), QuickPlay::Result::swappedback);
  b.levelstatus.cascaders = 0;
  b.resolvematches(false);
  EXPECT_TRUE(b.cell(l.at(4, 1)).eng);
  EXPECT_EQ(b.levelstatus.ingdone, 0);
  EXPECT_EQ(b.levelstatus.scorebuffer, 0);
}

// A carrot falls like any piece: the cleared cell under it brings it down to the bottom row, and
// the next pass of the same move collects it; the level whose carrot that was is won.
TEST(Collectibles, ACarrotThatFallsToTheBottomIsCollectedAndTheLevelIsWon) {
  LevelDef def;
  def.ing = {Laid::cellOf(2, 2)};
  // (3, 2) swiped down lines up "a" in row 1, under the carrot.
  Laid l({{{1, 1}, Kind::a}, {{2, 1}, Kind::a}, {{3, 2}, Kind::a}}, def);
  Board& b = l.board;
  b.placecarrots();
  b.updateswipeflags();
  EXPECT_EQ(b.cell(l.at(2, 2)).ctypeid, Kind::carrot);
  QuickPlay play(b);
  ASSERT_EQ(play.move(l.at(3, 2), Dir::down), QuickPlay::Result::played);
  EXPECT_EQ(b.levelstatus.ingdone, 1);
  EXPECT_GE(b.levelstatus.scorebuffer, 3 * 50 + 1000);
  for (int n = 1; n <= b.cellCount(); ++n) EXPECT_FALSE(b.cell(n).eng) << "cell " << n;
  EXPECT_EQ(b.levelstatus.status, Status::completed);
}

// [chicks] ---------------------------------------------------------------------------------------

// A chick of strength 4 loses one strength a hit, keeping the hit it took in the pass, and the
// fourth hit frees it: its cell holds no chick any more while its piece waits to be cleared.
TEST(Collectibles, AChickLosesAStrengthAHitAndTheFourthFreesIt) {
  Laid l;
  Board& b = l.board;
  const int n = l.at(5, 5);
  b.placechick(n, true, b.levelstatus.wormmax);
  ASSERT_EQ(eventsOf<ev::Placed>(b.takeevents()).size(), 1u);
  EXPECT_EQ(b.cell(n).ctypeid, Kind::blocker);
  EXPECT_EQ(b.cell(n).piece.isworm, 4);
  EXPECT_FALSE(b.isblastable(n));
  for (int strength = 3; strength >= 1; --strength) {
    b.cell(n).isimmune = b.cell(n).piece.isimmune = true;
    b.hitchick(n);
    const auto hits = eventsOf<ev::ChickHit>(b.takeevents());
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].strength, strength);
    EXPECT_EQ(b.cell(n).isworm, strength);
    EXPECT_EQ(b.cell(n).piece.isworm, strength);
    EXPECT_TRUE(b.cell(n).isimmune && b.cell(n).piece.isimmune);
  }
  b.hitchick(n);
  const Events events = b.takeevents();
  EXPECT_EQ(eventsOf<ev::ChickFreed>(events).size(), 1u);
  EXPECT_TRUE(eventsOf<ev::ChickHit>(events).empty());
  EXPECT_EQ(b.cell(n).isworm, 0);
  EXPECT_EQ(b.cell(n).piece.isworm, 1);
}

// A chick under a line of three is next to all three cleared cells and loses one strength a
// pass; the fourth pass that hits it frees it, and its level is won.
TEST(Collectibles, AChickOfFourIsFreedByTheFourthPassThatHitsIt) {
  LevelDef def;
  def.worm = {Laid::cellOf(2, 4)};
  Laid l(Laid::rowFive(), def);
  Board& b = l.board;
  const int n = l.at(2, 4);
  b.placechicks();
  b.updateswipeflags();
  QuickPlay play(b);
  for (int pass = 1; pass <= 4; ++pass) {
    l.layall(Laid::rowFive(), n);
    ASSERT_EQ(play.move(l.at(3, 6), Dir::down), QuickPlay::Result::played) << "pass " << pass;
    if (pass < 4) {
      EXPECT_EQ(b.cell(n).isworm, 4 - pass);
      EXPECT_EQ(b.levelstatus.wormcount, 0);
      EXPECT_EQ(b.levelstatus.status, Status::playing);
    }
  }
  for (int i = 1; i <= b.cellCount(); ++i) EXPECT_EQ(b.cell(i).piece.isworm, 0) << "cell " << i;
  EXPECT_EQ(b.levelstatus.wormcount, 1);
  EXPECT_EQ(b.levelstatus.status, Status::completed);
}

// A chick walled in by icings is never hit: only a pair of colour bombs sweeps it away, and then
// like a plain piece. Its cell must be refilled like any: no cell keeps reading as a chick, no
// candy that falls or drops in turns into one, and the chick counts as freed.
TEST(Collectibles, AWalledInChickSweptByTwoColourBombsLeavesNoChickBehind) {
  LevelDef def;
  def.worm = {Laid::cellOf(1, 1)};
  Laid l({}, def);
  Board& b = l.board;
  const int chick = l.at(1, 1);
  b.placechicks();
  for (const auto& [col, row] : {std::pair{2, 1}, {1, 2}, {2, 2}})
    b.placeicing(l.at(col, row), true);
  b.lay(l.at(5, 5), Kind::bomb, Special::bomb, Axis::none);
  b.lay(l.at(5, 6), Kind::bomb, Special::bomb, Axis::none);
  b.updateswipeflags();
  b.takeevents();
  QuickPlay play(b);
  ASSERT_EQ(play.move(l.at(5, 5), Dir::up), QuickPlay::Result::played);
  for (int n = 1; n <= b.cellCount(); ++n) {
    const Cell& c = b.cell(n);
    EXPECT_EQ(c.isworm, 0) << "cell " << n;
    EXPECT_EQ(static_cast<const CellContent&>(c), static_cast<const CellContent&>(c.piece))
        << "cell " << n << " and its piece differ";
    EXPECT_NE(c.ctypeid, Kind::none) << "cell " << n << " was never refilled";
  }
  EXPECT_NE(b.cell(chick).ctypeid, Kind::blocker);
  EXPECT_EQ(b.levelstatus.wormcount, 1);
}

// [bunnies and eggs] -----------------------------------------------------------------------------

// A netted bunny in a line only loses its net; a second line frees it (50 points) and the
// BUNNY count follows.
TEST(Collectibles, ANettedBunnyNeedsTwoLines) {
  LevelDef def;
  def.bear = {Laid::cellOf(1, 5)};
  Laid l(Laid::rowFive(), def);
  Board& b = l.board;
  b.placebunnies();
  const int n = l.at(1, 5);
  b.cell(n).islock = b.cell(n).piece.islock = true;
  b.updateswipeflags();
  b.takeevents();
  QuickPlay play(b);
  ASSERT_EQ(play.move(l.at(3, 6), Dir::down), QuickPlay::Result::played);
  EXPECT_TRUE(b.cell(n).isbear && b.cell(n).piece.isbear);
  EXPECT_FALSE(b.cell(n).islock);
  EXPECT_EQ(b.levelstatus.bearcount, 1);
  EXPECT_EQ(b.levelstatus.status, Status::playing);
  const long before = b.levelstatus.scorebuffer;
  l.layall(Laid::rowFive(), n);
  ASSERT_NE(b.startmove(l.at(3, 6), Dir::down), 0);
  ASSERT_EQ(b.commit(l.at(3, 6), l.at(3, 5), true), Board::Commit::matched);
  const Events events = b.takeevents();
  const auto freed = eventsOf<ev::BunnyFreed>(events);
  ASSERT_EQ(freed.size(), 1u);
  EXPECT_EQ(freed[0].cell, n);
  EXPECT_EQ(freed[0].kind, Kind::a);
  EXPECT_EQ(eventsOf<ev::BunniesCounted>(events).size(), 1u);
  EXPECT_EQ(b.levelstatus.bearcount, 0);
  EXPECT_EQ(b.levelstatus.scorebuffer - before, 3 * 50 + 50);
}

// An egg laid directly (as an opened box lays it) is counted, flies when its line clears it
// (100 points) and the count follows; an egg still hidden in a box counts as one to find.
TEST(Collectibles, AnEggLaidDirectlyIsCountedAndFliesWhenCleared) {
  LevelDef def;
  def.egg = 2;
  Laid l(Laid::rowFive(), def);
  Board& b = l.board;
  const int n = l.at(2, 5), box = l.at(7, 7);
  b.placeegg(n);
  b.cell(box).ismystery = b.cell(box).piece.ismystery = true;
  b.cell(box).piece.theitem = Item::egg;
  b.recounteggs();
  EXPECT_EQ(b.levelstatus.eggcount, 2);
  EXPECT_EQ(b.cell(n).ctypeid, Kind::a);
  EXPECT_TRUE(b.cell(n).isegg && b.cell(n).piece.isegg);
  b.takeevents();
  ASSERT_NE(b.startmove(l.at(3, 6), Dir::down), 0);
  ASSERT_EQ(b.commit(l.at(3, 6), l.at(3, 5), true), Board::Commit::matched);
  const Events events = b.takeevents();
  const auto found = eventsOf<ev::EggFound>(events);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].cell, n);
  EXPECT_EQ(found[0].kind, Kind::a);
  EXPECT_EQ(b.levelstatus.eggcount, 1);
  EXPECT_EQ(b.levelstatus.scorebuffer, 3 * 50 + 100);
  EXPECT_FALSE(b.cell(n).isegg);
}

// The level is won once the last of its items has gone, and not before.
struct WinCase {
  const char* name;
  bool carrot, bunny, egg;  // what stands in the line of row 5 (the carrot under it)
  bool extra;               // a second item of that objective left elsewhere
  Status after;
};

void PrintTo(const WinCase& c, std::ostream* os) { *os << c.name; }

class CollectiblesWin : public testing::TestWithParam<WinCase> {};

TEST_P(CollectiblesWin, TheLevelIsWonOnceNoItemIsLeft) {
  const WinCase& c = GetParam();
  LevelDef def;
  if (c.carrot) def.ing = {Laid::cellOf(4, 1)};
  if (c.bunny) def.bear = {Laid::cellOf(1, 5)};
  if (c.bunny && c.extra) def.bear.push_back(Laid::cellOf(8, 9));
  if (c.egg) def.egg = c.extra ? 2 : 1;
  auto pieces = Laid::rowFive();
  if (c.carrot) {
    // The carrot waits on the bottom cell of column 4 for a pass with activity: row 5's.
    pieces = {{{4, 5}, Kind::a}, {{5, 5}, Kind::a}, {{6, 6}, Kind::a}};
  }
  Laid l(pieces, def);
  Board& b = l.board;
  b.placecarrots();
  b.placebunnies();
  if (c.egg) b.placeegg(l.at(2, 5));
  if (c.egg && c.extra) b.placeegg(l.at(9, 9));
  if (c.carrot && c.extra) b.placecarrot(l.at(9, 9), true);
  b.updateswipeflags();
  QuickPlay play(b);
  const int mover = c.carrot ? l.at(6, 6) : l.at(3, 6);
  ASSERT_EQ(play.move(mover, Dir::down), QuickPlay::Result::played);
  EXPECT_EQ(b.levelstatus.status, c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Collectibles, CollectiblesWin,
    testing::Values(
        WinCase{"the last carrot comes down", true, false, false, false, Status::completed},
        WinCase{"a carrot is left", true, false, false, true, Status::playing},
        WinCase{"the last bunny is freed", false, true, false, false, Status::completed},
        WinCase{"a bunny is left", false, true, false, true, Status::playing},
        WinCase{"the last egg is found", false, false, true, false, Status::completed},
        WinCase{"an egg is left", false, false, true, true, Status::playing}),
    testing_support::CaseName{});

// [setup] ----------------------------------------------------------------------------------------

// Every level of the shipped catalogue in every mode places its carrots, chicks (at full
// strength) and bunnies where its data says, and counts them.
TEST(Collectibles, TheCatalogueLevelsPlaceTheirCollectibles) {
  std::ifstream in(MERIWEN_ASSETS_DIR "/catalogue.json", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const CatalogueResult catalogue = loadCatalogue(text.str(), "catalogue.json");
  ASSERT_EQ(catalogue.levels.size(), 60u);
  Board board(3);
  for (size_t i = 0; i < catalogue.levels.size(); ++i) {
    for (const char* mode : {"1", "3", "5"}) {
      board.setup(mode, static_cast<int>(i) + 1, catalogue.levels[i]);
      const LevelDef& def = board.def;
      const std::string where = "level " + std::to_string(i + 1) + " mode " + mode;
      for (int n : def.ing) {
        EXPECT_TRUE(board.cell(n).eng && board.cell(n).piece.eng) << where << " cell " << n;
        EXPECT_EQ(board.cell(n).ctypeid, Kind::carrot) << where;
      }
      for (int n : def.worm) {
        EXPECT_EQ(board.cell(n).piece.isworm, 4) << where << " cell " << n;
        EXPECT_EQ(board.cell(n).ctypeid, Kind::blocker) << where;
      }
      for (int n : def.bear) {
        EXPECT_TRUE(board.cell(n).isbear && board.cell(n).piece.isbear) << where << " " << n;
        EXPECT_TRUE(isPlain(board.cell(n).ctypeid)) << where;
      }
      EXPECT_EQ(board.levelstatus.wormnumber, static_cast<int>(def.worm.size())) << where;
      EXPECT_EQ(board.levelstatus.bearnumber, static_cast<int>(def.bear.size())) << where;
    }
  }
}

}  // namespace

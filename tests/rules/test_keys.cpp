// Keys, the keyhole and the star candy with the rules alone: keys go with their candies, the
// keyhole opens into the star candy only when the last key has gone, nothing but its opening
// takes the keyhole, and the star candy's objective is met when it fires.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "casename.h"
#include "codes_print.h"
#include "engine/board.h"
#include "engine/levelcatalogue.h"
#include "engine/quickplay.h"

using namespace meriwen;

namespace {

// Level "1"'s geometry with a score cap no move reaches (so no move wins the level), laid on a
// quiet background of "d", "e" and "f" on diagonals: no line, and no swap of two makes one.
struct Keys {
  Board board{11};
  QuickPlay play{board};
  Keys() {
    LevelDef def;
    def.id = "1";
    def.scorecap = 10'000'000;
    board.setup("3", 1, def);
    for (int col = 1; col <= board.cols; ++col) {
      for (int row = 1; row <= board.rows; ++row) lay(col, row, background(col, row));
    }
    board.updateswipeflags();
    board.takeevents();
  }
  static Kind background(int col, int row) { return plainKind(4 + (col + 2 * row) % 3); }
  int at(int col, int row) const { return board.cellAt(col, row); }
  void lay(int col, int row, Kind k, Special s = Special::none, Axis a = Axis::none) {
    board.lay(at(col, row), k, s, a);
  }
  const Cell& cell(int col, int row) const { return board.cell(at(col, row)); }
  QuickPlay::Result move(int col, int row, Dir d) {
    board.updateswipeflags();
    return play.move(at(col, row), d);
  }
  // The cells holding a keyhole, and those holding the star candy.
  std::vector<int> where(bool keyhole) const {
    std::vector<int> out;
    for (int n = 1; n <= board.cellCount(); ++n) {
      const Cell& c = board.cell(n);
      if (keyhole ? c.iskeyhole != Kind::none : c.special == Special::star) out.push_back(n);
    }
    return out;
  }
  // Three "a" at the bottom left, lined up by swiping (3, 2) down: row 1, columns 1 to 3 clear.
  void rowofthree() {
    lay(1, 1, Kind::a);
    lay(2, 1, Kind::a);
    lay(3, 2, Kind::a);
  }
};

TEST(Keys, TheLastKeyOfTwoOpensTheKeyholeIntoTheStarCandyOfItsKind) {
  Keys k;
  k.rowofthree();
  // A second row of three at the bottom right, lined up by swiping (8, 2) down.
  k.lay(7, 1, Kind::c);
  k.lay(9, 1, Kind::c);
  k.lay(8, 2, Kind::c);
  k.lay(5, 6, Kind::b);
  ASSERT_TRUE(k.board.placekey(k.at(1, 1)));
  ASSERT_TRUE(k.board.placekey(k.at(8, 2)));
  ASSERT_TRUE(k.board.placekeyhole(k.at(5, 6)));
  const LevelStatus& s = k.board.levelstatus;
  EXPECT_EQ(s.keycount, 2);
  EXPECT_EQ(s.keyholecount, 1);
  EXPECT_EQ(s.currentkeyholeidx, k.at(5, 6));
  EXPECT_EQ(k.cell(5, 6).ctypeid, Kind::b);  // the Cell keeps the hidden kind
  EXPECT_EQ(k.cell(5, 6).piece.ctypeid, Kind::blocker);

  // The first key goes: the keyhole stays closed.
  ASSERT_EQ(k.move(3, 2, Dir::down), QuickPlay::Result::played);
  EXPECT_EQ(s.keycount, 1);
  EXPECT_EQ(k.where(true), std::vector<int>{k.at(5, 6)});
  EXPECT_TRUE(k.where(false).empty());

  // The second key goes: the keyhole opens into a "b" star candy, still to be removed.
  ASSERT_EQ(k.move(8, 2, Dir::down), QuickPlay::Result::played);
  EXPECT_EQ(s.keycount, 0);
  EXPECT_TRUE(k.where(true).empty());
  ASSERT_EQ(k.where(false), std::vector<int>{k.at(5, 6)});
  const Cell& star = k.cell(5, 6);
  EXPECT_EQ(star.ctypeid, Kind::b);
  EXPECT_EQ(star.piece.ctypeid, Kind::b);
  EXPECT_EQ(star.piece.special, Special::star);
  EXPECT_EQ(star.piece.iskeyhole, Kind::none);
  EXPECT_TRUE(star.canswipe_left);  // the star candy can be swapped again
  EXPECT_EQ(s.keyholecount, 1);
  EXPECT_EQ(s.cascadecount, 0);
  EXPECT_EQ(s.cascadedone, 0);
}

TEST(Keys, TwoKeysClearedInOnePassOpenTheKeyhole) {
  Keys k;
  k.rowofthree();
  k.board.placekey(k.at(1, 1));
  k.board.placekey(k.at(2, 1));
  k.board.placekeyhole(k.at(6, 8));
  ASSERT_EQ(k.move(3, 2, Dir::down), QuickPlay::Result::played);
  EXPECT_EQ(k.board.levelstatus.keycount, 0);
  EXPECT_EQ(k.where(false), std::vector<int>{k.at(6, 8)});
}

TEST(Keys, AKeyGoesWithItsCandyWhenItIsSwappedAndWhenItFalls) {
  Keys k;
  k.rowofthree();
  k.board.placekeyhole(k.at(6, 8));
  // (3, 1) is swapped up into (3, 2), then falls back into (3, 1) when the row clears.
  k.board.placekey(k.at(3, 1));
  k.board.placekey(k.at(1, 5));  // falls one cell
  ASSERT_EQ(k.move(3, 2, Dir::down), QuickPlay::Result::played);
  EXPECT_EQ(k.board.levelstatus.keycount, 2);
  for (auto [col, row] : {std::pair{3, 1}, std::pair{1, 4}}) {
    EXPECT_TRUE(k.cell(col, row).piece.iskey) << col << "," << row;
    EXPECT_TRUE(k.cell(col, row).iskey) << col << "," << row;
  }
  EXPECT_FALSE(k.cell(1, 5).piece.iskey);
  EXPECT_EQ(k.board.countkeys(), 2);
}

// What each case lays around the keyhole (column 5, row 6, hiding the background "f"), and the
// swipe that fires it.
struct Untouched {
  const char* name;
  void (*lay)(Keys&);
  int col, row;
  Dir dir;
};
void PrintTo(const Untouched& c, std::ostream* os) { *os << c.name; }

const Untouched kUntouched[] = {
    {"a line candy blasts the keyhole's row",
     [](Keys& k) {
       k.lay(1, 6, Kind::a, Special::line, Axis::horizontal);
       k.lay(2, 6, Kind::a);
       k.lay(3, 7, Kind::a);
     },
     3, 7, Dir::down},
    {"a line candy blasts the keyhole's column",
     [](Keys& k) {
       k.lay(5, 1, Kind::a, Special::line, Axis::vertical);
       k.lay(6, 1, Kind::a);
       k.lay(7, 2, Kind::a);
     },
     7, 2, Dir::down},
    {"a wrap candy explodes next to it",
     [](Keys& k) {
       k.lay(4, 7, Kind::a, Special::wrap);
       k.lay(6, 7, Kind::a);
       k.lay(5, 8, Kind::a);
     },
     5, 8, Dir::down},
    {"a colour bomb takes the kind it hides",
     [](Keys& k) { k.lay(1, 1, Kind::bomb, Special::bomb); }, 1, 1, Dir::up},
    {"two colour bombs sweep the board",
     [](Keys& k) {
       k.lay(1, 1, Kind::bomb, Special::bomb);
       k.lay(1, 2, Kind::bomb, Special::bomb);
     },
     1, 1, Dir::up},
};

class KeyholeUntouched : public ::testing::TestWithParam<Untouched> {};

TEST_P(KeyholeUntouched, ItStaysClosedWithItsHiddenKind) {
  Keys k;
  ASSERT_EQ(k.cell(5, 6).ctypeid, Kind::f);
  GetParam().lay(k);
  // The key rides on a netted candy, which every case only frees from its net.
  const int key = k.at(9, 11);
  k.board.placekey(key);
  k.board.cell(key).islock = k.board.cell(key).piece.islock = true;
  ASSERT_TRUE(k.board.placekeyhole(k.at(5, 6)));
  ASSERT_EQ(k.move(GetParam().col, GetParam().row, GetParam().dir), QuickPlay::Result::played);
  // It may have fallen, but it is there, closed, and can be neither lined up nor swapped.
  const std::vector<int> holes = k.where(true);
  ASSERT_EQ(holes.size(), 1U);
  const Cell& c = k.board.cell(holes[0]);
  EXPECT_EQ(c.iskeyhole, Kind::f);
  EXPECT_EQ(c.ctypeid, Kind::f);
  EXPECT_EQ(c.piece.ctypeid, Kind::blocker);
  EXPECT_FALSE(c.canswipe_left || c.canswipe_right || c.canswipe_up || c.canswipe_down);
  EXPECT_EQ(k.board.levelstatus.currentkeyholeidx, holes[0]);
  EXPECT_TRUE(k.where(false).empty());
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyholeUntouched, ::testing::ValuesIn(kUntouched),
                         testing_support::CaseName{});

TEST(Keys, TheStarCandyMeetsItsObjectiveWhenItFiresInALineOfThreeNotWhenItAppears) {
  Keys k;
  k.rowofthree();
  k.board.placekey(k.at(1, 1));
  k.board.placekeyhole(k.at(5, 6));  // hides "f"
  ASSERT_EQ(k.move(3, 2, Dir::down), QuickPlay::Result::played);
  ASSERT_EQ(k.where(false), std::vector<int>{k.at(5, 6)});
  EXPECT_EQ(k.board.levelstatus.keyholecount, 1);
  // "f" "f" and the star candy in row 6.
  k.lay(3, 6, Kind::f);
  k.lay(4, 7, Kind::f);
  ASSERT_EQ(k.move(4, 7, Dir::down), QuickPlay::Result::played);
  EXPECT_EQ(k.board.levelstatus.keyholecount, 0);
  EXPECT_TRUE(k.where(false).empty());
  // Its blasts took its row and its column.
  EXPECT_GE(k.board.levelstatus.scorebuffer, 50 * (9 + 11));
}

// The star candy (column 5, row 6, kind "f") swapped with a special: each pairing fires it.
struct StarSwap {
  const char* name;
  Kind kind;
  Special special;
  Axis axis;
};
void PrintTo(const StarSwap& c, std::ostream* os) { *os << c.name; }

const StarSwap kStarSwaps[] = {
    {"with a line candy", Kind::a, Special::line, Axis::horizontal},
    {"with a wrap candy", Kind::a, Special::wrap, Axis::none},
    {"with a colour bomb", Kind::bomb, Special::bomb, Axis::none},
};

class StarCombinations : public ::testing::TestWithParam<StarSwap> {};

TEST_P(StarCombinations, FireTheStarCandyAndMeetItsObjective) {
  Keys k;
  ASSERT_TRUE(k.board.placestar(k.at(5, 6)));
  EXPECT_EQ(k.board.levelstatus.keyholecount, 1);
  k.lay(6, 6, GetParam().kind, GetParam().special, GetParam().axis);
  ASSERT_EQ(Board::combinationof(k.cell(5, 6), k.cell(6, 6)), Combination::cross);
  ASSERT_EQ(k.move(5, 6, Dir::right), QuickPlay::Result::played);
  EXPECT_EQ(k.board.levelstatus.keyholecount, 0);
  EXPECT_TRUE(k.where(false).empty());
}

INSTANTIATE_TEST_SUITE_P(Keys, StarCombinations, ::testing::ValuesIn(kStarSwaps),
                         testing_support::CaseName{});

TEST(Keys, TheStarCandySwappedWithAPlainCandyOnlyLooksForLines) {
  Keys k;
  k.board.placestar(k.at(5, 6));
  EXPECT_EQ(k.move(5, 6, Dir::right), QuickPlay::Result::swappedback);
  EXPECT_EQ(k.board.levelstatus.keyholecount, 1);
  EXPECT_EQ(k.where(false), std::vector<int>{k.at(5, 6)});
}

TEST(Keys, TwoColourBombsTakingTheStarCandyMeetItsObjective) {
  // Swept away with the board, the star candy could never fire any more: it counts as removed.
  Keys k;
  k.board.placestar(k.at(5, 6));
  k.lay(1, 1, Kind::bomb, Special::bomb);
  k.lay(1, 2, Kind::bomb, Special::bomb);
  ASSERT_EQ(k.move(1, 1, Dir::up), QuickPlay::Result::played);
  EXPECT_EQ(k.board.levelstatus.keyholecount, 0);
}

TEST(Keys, AColourBombWithALineCandyTakesTheKeysOfItsKindButNotANettedOne) {
  Keys k;
  k.board.placekeyhole(k.at(5, 6));
  // Keys on two "d" candies; one of them is netted and only loses its net.
  const int free = k.at(4, 1), netted = k.at(9, 3);
  ASSERT_EQ(k.board.cell(free).ctypeid, Kind::d);
  ASSERT_EQ(k.board.cell(netted).ctypeid, Kind::d);
  k.board.placekey(free);
  k.board.placekey(netted);
  k.board.cell(netted).islock = k.board.cell(netted).piece.islock = true;
  k.lay(1, 1, Kind::bomb, Special::bomb);
  k.lay(1, 2, Kind::d, Special::line, Axis::vertical);
  ASSERT_EQ(k.move(1, 1, Dir::up), QuickPlay::Result::played);
  // The netted candy (fallen since) kept its key; the keyhole waits for it.
  EXPECT_EQ(k.board.levelstatus.keycount, 1);
  EXPECT_EQ(k.board.countkeys(), 1);
  EXPECT_EQ(k.where(true).size(), 1U);
}

TEST(Keys, ItemsGoOnPlainCandiesOnly) {
  Keys k;
  k.lay(2, 2, Kind::bomb, Special::bomb);
  EXPECT_FALSE(k.board.placekey(k.at(2, 2)));
  EXPECT_FALSE(k.board.placekeyhole(k.at(2, 2)));
  EXPECT_FALSE(k.board.placestar(k.at(2, 2)));
  k.lay(3, 3, Kind::a, Special::wrap);
  EXPECT_TRUE(k.board.placekey(k.at(3, 3)));  // a key rides on a special too
  EXPECT_FALSE(k.board.placekeyhole(k.at(3, 3)));
  EXPECT_FALSE(k.board.placestar(k.at(3, 3)));
  ASSERT_TRUE(k.board.placekeyhole(k.at(4, 4)));
  EXPECT_FALSE(k.board.placekey(k.at(4, 4)));
  EXPECT_FALSE(k.board.placekeyhole(k.at(4, 4)));
  EXPECT_EQ(k.board.levelstatus.keycount, 1);
}

TEST(Keys, ACatalogueLevelPlacesItsKeysAndKeyholeAndOneWithoutHasNoStarCandyToRemove) {
  std::ifstream in(MERIWEN_ASSETS_DIR "/catalogue.json", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const CatalogueResult cat = loadCatalogue(text.str(), "catalogue.json");
  ASSERT_TRUE(cat.ok);
  for (size_t i = 0; i < cat.levels.size(); ++i) {
    const LevelDef& def = cat.levels[i];
    Board b(3);
    b.setup("3", static_cast<int>(i) + 1, def);
    SCOPED_TRACE("level " + def.id);
    EXPECT_EQ(b.levelstatus.keycount, static_cast<int>(def.key.keys.size()));
    EXPECT_EQ(b.levelstatus.keyholecount, def.key.keys.empty() ? 0 : 1);
    if (def.key.keys.empty()) continue;
    const int hole = def.key.keyhole.front();
    EXPECT_EQ(b.levelstatus.currentkeyholeidx, hole);
    EXPECT_NE(b.cell(hole).iskeyhole, Kind::none);
    for (int n : def.key.keys) EXPECT_TRUE(b.cell(n).piece.iskey) << "cell " << n;
  }
}

}  // namespace

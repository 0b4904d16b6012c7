// Difficulty modes: the scaled limits, bombs, RELAX holes and mystery items of each mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/board.h"
#include "engine/scaling.h"

using namespace meriwen;

namespace {

// Checks how a difficulty mode, given as its text "1" to "5", changes a level's limits, bombs,
// holes and mystery items. The expected values are numbers written out by hand. The scaling
// functions are first tested one by one, and the working copy of a level is then compared with
// their results, so a wrong rule shows in its own test too. The tests share only this array, and
// its order matters: the same index picks the matching label, factor and Mode value.
const char* const kAllModes[] = {"1", "2", "3", "4", "5"};

TEST(Scaling, ModeTableHasTheFiveModesInOrder) {
  const auto& modes = modeTable();
  const char* labels[] = {"RELAX", "EASY", "MEDIUM", "HARD", "EXPERT"};
  // Factors carry no sign. EASY and EXPERT both hold 0.15, yet 35 swaps become 40 in one and 29 in
  // the other, so the direction comes from the mode.
  const double factors[] = {0.2, 0.15, 0.0, 0.1, 0.15};
  for (size_t i = 0; i < modes.size(); ++i) {
    EXPECT_EQ(modes[i].mode, kAllModes[i]);
    EXPECT_EQ(modes[i].label, labels[i]);
    EXPECT_EQ(modes[i].factor, factors[i]);
    // Asserted, not just expected, because the next line dereferences the optional.
    ASSERT_TRUE(findMode(kAllModes[i]).has_value());
    EXPECT_EQ(findMode(kAllModes[i])->label, labels[i]);
  }
  EXPECT_FALSE(findMode("0").has_value());
  EXPECT_FALSE(findMode("").has_value());
  EXPECT_FALSE(findMode("EASY").has_value());
}

// A mode's text is read once: each text names its mode and back, an unknown one reads as
// MEDIUM, and a board started in a mode keeps the mode and the same text.
TEST(Scaling, AModeAndItsTextAgree) {
  const Mode modes[] = {Mode::relax, Mode::easy, Mode::medium, Mode::hard, Mode::expert};
  for (size_t i = 0; i < std::size(modes); ++i) {
    SCOPED_TRACE(kAllModes[i]);
    EXPECT_EQ(modeInfo(modes[i]).mode, kAllModes[i]);
    EXPECT_EQ(modeOf(kAllModes[i]), modes[i]);
    EXPECT_EQ(findMode(kAllModes[i])->id, modes[i]);
    LevelDef def;
    def.id = "1";
    Board board;
    board.setup(kAllModes[i], 1, def);
    EXPECT_EQ(board.mode(), modes[i]);
    EXPECT_EQ(board.levelstatus.levelmode, kAllModes[i]);
    EXPECT_EQ(board.levelstatus.levelmodelabel, modeInfo(modes[i]).label);
  }
  for (const char* unknown : {"", "0", "6", "33", "EASY"}) EXPECT_EQ(modeOf(unknown), Mode::medium);
  // A mode the board does not know starts nothing.
  Board board;
  EXPECT_FALSE(board.startlevel("6", 1, LevelDef{}));
}

// Level "2" (35 swaps, 180 s, 30,000 points) in every mode.
TEST(Scaling, LevelTwoInEveryMode) {
  struct Row {
    const char* mode;
    int moves, time, cap;
  };
  // With 35 swaps, "2" gives 35 + 5.25 = 40.25, kept as 40, and "5" gives 35 - 5.25 = 29.75, kept
  // as 29. The score cap moves the other way: 30,000 - 4,500 in "2" and 30,000 + 4,500 in "5". A
  // time of -1 means no timer.
  const Row rows[] = {
      {"1", 42, -1, 24000},  {"2", 40, -1, 25500},  {"3", 35, 180, 30000},
      {"4", 31, 162, 33000}, {"5", 29, 153, 34500},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.mode);
    EXPECT_EQ(scaleMoves(r.mode, 35), r.moves);
    EXPECT_EQ(scaleTime(r.mode, 180), r.time);
    EXPECT_EQ(scaleScoreCap(r.mode, 30000), r.cap);
  }
}

// The share is taken first and added afterwards: 45,000 * 1.15 would round down to 51,749.
TEST(Scaling, ShareIsAddedBeforeRoundingDown) {
  EXPECT_EQ(scaleScoreCap("5", 45000), 51750);
  EXPECT_EQ(scaleMoves("5", 50), 42);   // 50 - 7.5
  EXPECT_EQ(scaleTime("5", 240), 204);  // 240 - 36
  EXPECT_EQ(scaleScoreCap("4", 45000), 49500);
}

TEST(Scaling, NoLimitStaysNoLimitAndEasyModesHaveNoTimer) {
  for (const char* mode : kAllModes) {
    SCOPED_TRACE(mode);
    // -1 marks a missing limit, so it has to pass through unscaled.
    EXPECT_EQ(scaleMoves(mode, -1), -1);
    EXPECT_EQ(scaleTime(mode, -1), -1);
    EXPECT_EQ(scaleScoreCap(mode, -1), -1);
  }
  for (int seconds : {1, 60, 240, 3600}) {
    EXPECT_EQ(scaleTime("1", seconds), -1);
    EXPECT_EQ(scaleTime("2", seconds), -1);
  }
}

TEST(Scaling, UnknownModePlaysTheLevelAsDefined) {
  // The same result as MEDIUM, whose factor is 0.
  EXPECT_EQ(scaleMoves("9", 35), 35);
  EXPECT_EQ(scaleTime("", 180), 180);
  EXPECT_EQ(scaleScoreCap("x", 30000), 30000);
}

TEST(Scaling, BombsAndTheirRange) {
  // Differs from the range of each bomb mode, so a range passed through can't be mistaken for one
  // that was set.
  const BombRange previous{30, 120};
  EXPECT_EQ(bombRangeFor("3", previous), (BombRange{100, 180}));
  EXPECT_EQ(bombRangeFor("4", previous), (BombRange{80, 140}));
  EXPECT_EQ(bombRangeFor("5", previous), (BombRange{60, 120}));
  // RELAX and EASY have no bombs and leave the range as the last level set it.
  EXPECT_EQ(bombRangeFor("1", BombRange{80, 140}), (BombRange{80, 140}));
  EXPECT_EQ(bombRangeFor("2", previous), previous);

  LevelDef def;
  def.bomb = {20, 30};
  def.lock = {40, 41, 42};
  def.movesleft = 35;
  def.expires = 180;
  def.scorecap = 30000;
  for (const char* mode : kAllModes) {
    SCOPED_TRACE(mode);
    const LevelDef copy = workingCopy(mode, def);
    // Comparing as text works because each mode is a single digit.
    const bool bombs = std::string(mode) >= "3";
    EXPECT_EQ(modeHasBombs(mode), bombs);
    EXPECT_EQ(copy.bomb.empty(), !bombs);
    // One for each of the three locked cells.
    EXPECT_EQ(copy.netnumber, 3);
    EXPECT_EQ(copy.lock, def.lock);
    EXPECT_EQ(copy.movesleft, scaleMoves(mode, 35));
    EXPECT_EQ(copy.expires, scaleTime(mode, 180));
    EXPECT_EQ(copy.scorecap, scaleScoreCap(mode, 30000));
  }
}

TEST(Scaling, BorderListIsTheOuterRingOfTheBoard) {
  const auto& border = borderCells();
  std::set<int> listed(border.begin(), border.end());
  // Two columns of 11 and two rows of 9, less the 4 corners counted twice: 22 + 18 - 4 = 36.
  EXPECT_EQ(listed.size(), 36u);
  for (int cell = 1; cell <= 99; ++cell) {
    // Cells are numbered from 1 through the 11 rows of a column before the next column starts: 12
    // is column 2, row 1, and 46 is column 5, row 2.
    const int column = (cell - 1) / 11 + 1;
    const int row = (cell - 1) % 11 + 1;
    const bool outer = column == 1 || column == 9 || row == 1 || row == 11;
    EXPECT_EQ(listed.count(cell) == 1, outer) << cell;
    EXPECT_EQ(isBorderCell(cell), outer) << cell;
  }
}

// Level "1" lists 20 holes; RELAX keeps the 16 on the border and turns 17, 46, 54, 83 into cells.
TEST(Scaling, RelaxKeepsOnlyBorderHoles) {
  const std::vector<int> holes{1,  2,  6,  10, 11, 12, 17, 22, 45, 46,
                               54, 55, 78, 83, 88, 89, 90, 94, 98, 99};
  const std::vector<int> relax = holesForMode("1", holes);
  EXPECT_EQ(relax.size(), 16u);
  // Hole 45 is column 5, row 1 and stays, while its neighbour 46 in row 2 goes.
  for (int inner : {17, 46, 54, 83}) {
    EXPECT_EQ(std::count(relax.begin(), relax.end(), inner), 0) << inner;
  }
  for (const char* mode : {"2", "3", "4", "5"}) EXPECT_EQ(holesForMode(mode, holes), holes);
}

TEST(Scaling, MysteryItemsFollowTheLevelAndTheMode) {
  using Items = std::vector<std::string>;
  LevelDef plain;
  LevelDef pulp;
  pulp.jelly = {{40, 2}};
  LevelDef twirls;
  twirls.twirl = {40};
  LevelDef everything;
  everything.twirl = {40};
  everything.lock = {41};
  everything.worm = {42};
  struct Case {
    const char* mode;
    const LevelDef* def;
    Items items;
  };
  // BOMB depends on the mode alone: `plain` lists no bombs and still gets it in "3". Either pulp
  // or a twirl is enough for CRATE.
  const Case cases[] = {
      {"1", &plain, {"1", "L", "w", "PIE"}},
      {"3", &plain, {"1", "L", "w", "PIE", "BOMB"}},
      {"2", &pulp, {"1", "L", "w", "PIE", "CRATE"}},
      {"4", &twirls, {"1", "L", "w", "PIE", "CRATE", "BOMB"}},
      {"5", &everything, {"1", "L", "w", "PIE", "CRATE", "LOCK", "WORM", "BOMB"}},
      {"1", &everything, {"1", "L", "w", "PIE", "CRATE", "LOCK", "WORM"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Items texts;
    for (const Item item : mysteryItemsFor(c.mode, *c.def)) texts.emplace_back(text(item));
    // Compares order as well as content, with BOMB last.
    EXPECT_EQ(texts, c.items);
  }
}

}  // namespace

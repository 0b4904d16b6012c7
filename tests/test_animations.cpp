// The board's animation counter and the holds awaited animations take on it: given back at the
// end, when cancelled, and when the piece goes away mid-animation (with the report it owed);
// and the boards that once stayed busy for good, which must settle and play on.
#include <gtest/gtest.h>

#include "app/gameconfig.h"
#include "engine/animationcounter.h"
#include "level_fixture.h"
#include "tools/soak/moves.h"
#include "tools/soak/session.h"

using meriwen::AnimationCounter;
using testing_support::LevelFixture;

TEST(AnimationCounter, HoldsGiveBackOnceAtTheEndOrWhenDroppedAndAResetVoidsThem) {
  int count = 0;
  AnimationCounter counter(count);
  auto ended = counter.take();
  auto dropped = counter.take(true);
  auto quiet = counter.take(false);
  EXPECT_EQ(count, 3);
  ended.release();
  ended.release();
  ended.reset();
  EXPECT_EQ(count, 2);
  // Dropped without an end: the count comes back, and so does the report it owed.
  dropped.reset();
  quiet.reset();
  EXPECT_EQ(count, 0);
  EXPECT_EQ(counter.takeLostReports(), 1);
  EXPECT_EQ(counter.takeLostReports(), 0);
  // A reset forgets older holds: giving them back later changes nothing.
  auto old = counter.take(true);
  counter.reset();
  EXPECT_EQ(count, 0);
  auto fresh = counter.take();
  old.reset();
  EXPECT_EQ(count, 1);
  EXPECT_EQ(counter.takeLostReports(), 0);
  fresh.release();
  EXPECT_EQ(count, 0);
}

TEST(AnimationCounter, CopiesShareOneHoldAndTheLastCopyGivesItBack) {
  int count = 0;
  AnimationCounter counter(count);
  for (int round = 0; round < 3; ++round) {  // the table's slots are used again each round
    auto lost = counter.take(true);
    auto inCompletion = lost;  // as a completion captures it
    auto moved = std::move(inCompletion);
    lost.reset();
    EXPECT_EQ(count, 1) << "a copy still holds it";
    moved.reset();
    EXPECT_EQ(count, 0);
    EXPECT_EQ(counter.takeLostReports(), 1);
    // Ended through one copy: ended for all, and nothing is owed when they go.
    auto ended = counter.take(true);
    const auto copy = ended;
    copy.release();
    EXPECT_EQ(count, 0);
    ended = copy;
    ended.release();
    EXPECT_EQ(count, 0);
    ended.reset();
  }
  EXPECT_EQ(counter.takeLostReports(), 0);
  EXPECT_EQ(counter.inUse(), 0);
}

TEST(AnimationCounter, AHoldMayOutliveItsCounter) {
  int count = 0;
  auto counter = std::make_unique<AnimationCounter>(count);
  auto hold = counter->take(true);
  counter.reset();
  hold.reset();  // nothing to give back to, and nothing breaks
  EXPECT_EQ(count, 1);
}

// A piece taken off the board in the middle of one of its awaited animations, as a later pass or
// rule may do: whatever the animation held comes back and the board still settles.
struct LostPiece {
  const char* name;
  double afterCommitMs;  // when the piece goes, counted from the exchange's end
  std::pair<int, int> cell;
};
void PrintTo(const LostPiece& c, std::ostream* os) { *os << c.name; }

class PieceGoesMidAnimation : public LevelFixture, public ::testing::WithParamInterface<LostPiece> {
 protected:
  void SetUp() override { open(); }
};

TEST_P(PieceGoesMidAnimation, AndTheBoardStillSettles) {
  const LostPiece& p = GetParam();
  // Four in the bottom row: a line candy forms at (4, 1) and grows for 600 ms, (1…3, 1) clear,
  // and then their columns fall.
  lay({{{1, 1}, "a"}, {{2, 1}, "a"}, {{3, 1}, "a"}, {{4, 2}, "a"}, {{4, 1}, "b"}});
  swipe(at(4, 2), "down");
  commit();
  rt->advance(p.afterCommitMs);
  ASSERT_FALSE(lv.flow.idle());
  const meriwen::Cell& c = lv.board.cell(at(p.cell.first, p.cell.second));
  const meriwen::CandyRef picture = lv.candy(at(p.cell.first, p.cell.second));
  ASSERT_TRUE(picture && !picture->isRemoved());
  // It is on its way: leaving, growing, or not yet on its cell.
  ASSERT_TRUE(c.piece.procdel || picture->xScale != 1 || picture->y != c.y);
  game.gameconfig->groupClean(picture);
  settle();
  EXPECT_EQ(lv.flow.animations().inUse(), 0) << "a completion still keeps a hold";
  EXPECT_EQ(lv.board.levelstatus.animationcount, 0);
  EXPECT_EQ(lv.board.levelstatus.cascadecount, 0);
  EXPECT_EQ(lv.board.levelstatus.cascadedone, 0);
}

INSTANTIATE_TEST_SUITE_P(Animations, PieceGoesMidAnimation,
                         ::testing::Values(LostPiece{"a_clearing_piece", 50, {2, 1}},
                                           LostPiece{"a_new_special_growing", 100, {4, 1}},
                                           LostPiece{"a_piece_falling", 700, {2, 1}},
                                           LostPiece{"a_new_piece_dropping_in", 700, {2, 11}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The real catalogue, with the program's seeds: boards that once kept the animation counter
// raised for good, because a pass cleared pieces that were still falling (the three of the bug
// report, and the shortest the soak found).
struct Lockup {
  const char* name;
  uint64_t seed;
  const char* script;
};
void PrintTo(const Lockup& c, std::ostream* os) { *os << c.name; }

class Lockups : public ::testing::TestWithParam<Lockup> {};

TEST_P(Lockups, SettleAndPlayOn) {
  soak::ScratchDir docs;
  soak::Session session(GetParam().seed, docs.path());
  ASSERT_EQ(session.run(GetParam().script), "");
  const meriwen::Level& lv = session.level();
  EXPECT_EQ(lv.board.levelstatus.animationcount, 0);
  EXPECT_EQ(lv.board.levelstatus.cascadecount, 0);
  EXPECT_FALSE(lv.board.levelstatus.gotmatch);
  if (lv.board.levelstatus.status != meriwen::Status::playing) {
    // The move won the level (its goals are met): the end of the level follows, with its panel.
    EXPECT_EQ(lv.board.levelstatus.status, meriwen::Status::completed);
    ASSERT_EQ(session.run("wait 3000"), "");
    EXPECT_GT(lv.panels.group()->numChildren(), 0u);
    return;
  }
  // The next move is taken and plays out.
  const auto moves = soak::legalMoves(lv);
  ASSERT_FALSE(moves.empty());
  ASSERT_EQ(session.run("swipe " + std::to_string(moves[0].cell) + " " + moves[0].dir), "");
  EXPECT_TRUE(lv.board.levelstatus.swapping);
  ASSERT_EQ(session.run("settle"), "");
  EXPECT_EQ(lv.board.levelstatus.animationcount, 0);
}

INSTANTIATE_TEST_SUITE_P(Animations, Lockups,
                         ::testing::Values(Lockup{"four_specials_at_once", 1, R"(start 3 1
play
setboard
- - b e - a b - -
- b e b - b d d -
e a e d c a e b c
e d c e d d b c e
d d b b d a b a c
- - c d c b d - -
a d a a c e e d b
d c d d a c b a c
c a d d a d c b c
- c e a - a c c -
- - c c - d b - -
swipe 14 left
wait 3000
settle
)"},
                                           Lockup{"first_move_of_relaxed_level_7", 7,
                                                  R"(start 1 7
play
swipe 12 right
settle
)"},
                                           Lockup{"level_39_expert", 2274, R"(start 5 39
play
settle
swipe 69 left
settle
swipe 12 left
settle
)"},
                                           Lockup{"six_cells_never_refilled", 1, R"(start 3 5
play
wait 4000
settle
setboard
- a b e c e d e -
a f a a b b d d c
c b a c c d b b d
a b b d b b c a b
e d a b b a a d e
f c d a a c e d a
f c c f a d c e f
b f f d e f b f c
a c c f f b b c d
f f d b d a a c c
- d b e a d e d -
swipe 40 up
wait 10000
settle
)"}),
                         [](const auto& info) { return std::string(info.param.name); });

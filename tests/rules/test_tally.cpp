// A won level's bonus tally as the rules count it: the rows each level earns with their points,
// the final award and the score kept, each step counted once and only for a completed level,
// and a level won by the rules alone ending on its tallied score.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "casename.h"
#include "engine/board.h"
#include "engine/quickplay.h"
#include "engine/tally.h"

using namespace meriwen;

namespace {

// A completed level of level "1"'s geometry whose tally reads `facts`, at `score` points.
Board completed(const TallyFacts& facts, long score = 0) {
  Board board{3};
  LevelDef def;
  def.id = "1";
  board.setup("3", 1, def);
  LevelStatus& s = board.levelstatus;
  s.hasscorecap = facts.hasscorecap;
  board.def.scorecap = facts.scorecap;
  s.jellynumber = facts.jellynumber;
  board.def.ing.assign(static_cast<size_t>(facts.carrots), 1);
  s.hastimer = facts.hastimer;
  board.def.expires = facts.expires;
  s.hasmovesleft = facts.hasmovesleft;
  board.def.movesleft = facts.movesleft;
  s.scorebuffer = score;
  s.status = Status::completed;
  board.takeevents();
  return board;
}

struct Row {
  Bonus bonus;
  long shown, points;
  bool operator==(const Row&) const = default;
};
void PrintTo(const Row& r, std::ostream* os) {
  *os << "{bonus " << static_cast<int>(r.bonus) << ", shown " << r.shown << ", " << r.points
      << " points}";
}

struct TallyCase {
  const char* name;
  TallyFacts facts;
  std::vector<Row> rows;  // in the order they are counted; the final award follows
};

void PrintTo(const TallyCase& c, std::ostream* os) { *os << c.name; }

class TallyRows : public ::testing::TestWithParam<TallyCase> {};

TEST_P(TallyRows, EachStepCountsItsBonusAndTheLastTheFinalAward) {
  const TallyCase& c = GetParam();
  Board board = completed(c.facts, 6000);
  std::vector<Row> rows;
  long added = 0;
  for (int step = 1; step <= kTallySteps; ++step) {
    const long before = board.levelstatus.scorebuffer;
    ASSERT_TRUE(board.tallystep(step)) << "step " << step;
    const Events events = board.takeevents();
    ASSERT_LE(events.size(), 1u) << "step " << step;
    if (step < kTallySteps) {
      EXPECT_FALSE(board.levelstatus.endwatchscore) << "step " << step;
      if (events.empty()) {
        EXPECT_EQ(board.levelstatus.scorebuffer, before) << "a step without its bonus adds nothing";
        continue;
      }
      const auto* e = std::get_if<ev::BonusCounted>(&events[0]);
      ASSERT_NE(e, nullptr) << "step " << step;
      EXPECT_EQ(e->row.bonus, bonusAt(step)) << "a bonus keeps its own step";
      EXPECT_EQ(board.levelstatus.scorebuffer, before + e->row.points) << "step " << step;
      rows.push_back({e->row.bonus, e->row.shown, e->row.points});
      added += e->row.points;
    } else {
      ASSERT_EQ(events.size(), 1u);
      const auto* e = std::get_if<ev::Tallied>(&events[0]);
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->award, 100);
      EXPECT_EQ(e->score, 6000 + added + 100) << "the final score is the one kept";
      EXPECT_EQ(board.levelstatus.scorebuffer, e->score);
      EXPECT_TRUE(board.levelstatus.endwatchscore) << "the ticker may stop at the final score";
    }
  }
  EXPECT_EQ(rows, c.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, TallyRows,
    ::testing::Values(
        TallyCase{"every bonus",
                  {.hasscorecap = true,
                   .scorecap = 5000,
                   .jellynumber = 10,
                   .carrots = 2,
                   .hastimer = true,
                   .expires = 35,
                   .hasmovesleft = true,
                   .movesleft = 4},
                  {{Bonus::scorecap, 5000, 1000},
                   {Bonus::pulp, 10, 2500},
                   {Bonus::carrots, 2, 600},
                   {Bonus::time, 35, 3500},
                   {Bonus::moves, 4, 600}}},
        TallyCase{"no bonus at all", {}, {}},
        TallyCase{"the score cap alone",
                  {.hasscorecap = true, .scorecap = 24000},
                  {{Bonus::scorecap, 24000, 1000}}},
        TallyCase{"pulp and carrots without limits",
                  {.jellynumber = 1, .carrots = 5},
                  {{Bonus::pulp, 1, 250}, {Bonus::carrots, 5, 1500}}},
        // A limit used up to its last swap or second still shows its row, for no points.
        TallyCase{"limits spent",
                  {.hastimer = true, .expires = 0, .hasmovesleft = true, .movesleft = 0},
                  {{Bonus::time, 0, 0}, {Bonus::moves, 0, 0}}},
        TallyCase{"time and swaps left",
                  {.hastimer = true, .expires = 180, .hasmovesleft = true, .movesleft = 42},
                  {{Bonus::time, 180, 18000}, {Bonus::moves, 42, 6300}}}),
    testing_support::CaseName{});

// The tally runs once, step after step, and only for a completed level: a step out of turn or
// again, or a level still playing or lost, counts nothing.
TEST(Tally, EachStepCountsOnceInOrderAndOnlyForACompletedLevel) {
  const TallyFacts facts{
      .hasscorecap = true, .scorecap = 5000, .hasmovesleft = true, .movesleft = 3};
  for (Status status : {Status::playing, Status::encore, Status::gameover, Status::options}) {
    Board board = completed(facts, 100);
    board.levelstatus.status = status;
    board.tally();
    EXPECT_FALSE(board.tallystep(1)) << static_cast<int>(status);
    EXPECT_EQ(board.levelstatus.scorebuffer, 100) << static_cast<int>(status);
    EXPECT_TRUE(board.takeevents().empty()) << static_cast<int>(status);
  }

  Board board = completed(facts, 100);
  EXPECT_FALSE(board.tallystep(2)) << "out of turn";
  EXPECT_FALSE(board.tallystep(0));
  EXPECT_TRUE(board.tallystep(1));
  EXPECT_FALSE(board.tallystep(1)) << "again";
  EXPECT_EQ(board.levelstatus.scorebuffer, 1100);
  board.tally();  // the rest at once
  EXPECT_EQ(board.levelstatus.scorebuffer, 1100 + 450 + 100);
  EXPECT_FALSE(board.tallystep(kTallySteps + 1));
  board.tally();
  EXPECT_EQ(board.levelstatus.scorebuffer, 1650) << "a tally never counts twice";
  EXPECT_EQ(board.takeevents().size(), 3u);  // the cap, the swaps, the final award

  // The next level starts a tally of its own.
  LevelDef def;
  def.id = "1";
  board.setup("3", 1, def);
  board.levelstatus.status = Status::completed;
  EXPECT_TRUE(board.tallystep(1));
}

// The last move meets the score cap: the rules alone end the level completed, on the score of
// the move plus the whole tally.
TEST(Tally, ALevelWonByTheRulesAloneEndsOnItsTalliedScore) {
  Board board{7};
  LevelDef def;
  def.id = "1";
  def.scorecap = 100;
  def.movesleft = 10;
  board.setup("3", 1, def);
  board.levelstatus.hasscorecap = true;
  board.levelstatus.hasmovesleft = true;
  // A quiet background of "d", "e" and "f" on diagonals, and one swipe that lines up three "a".
  for (int col = 1; col <= board.cols; ++col) {
    for (int row = 1; row <= board.rows; ++row) {
      board.lay(board.cellAt(col, row), plainKind(4 + (col + 2 * row) % 3), Special::none,
                Axis::none);
    }
  }
  board.lay(board.cellAt(1, 1), Kind::a, Special::none, Axis::none);
  board.lay(board.cellAt(2, 1), Kind::a, Special::none, Axis::none);
  board.lay(board.cellAt(3, 2), Kind::a, Special::none, Axis::none);
  board.updateswipeflags();
  board.takeevents();
  QuickPlay quick(board);
  ASSERT_EQ(quick.move(board.cellAt(3, 2), Dir::down), QuickPlay::Result::played);
  const LevelStatus& s = board.levelstatus;
  ASSERT_EQ(s.status, Status::completed);
  ASSERT_GE(s.scorebuffer, 100 + 1000 + 150 * 9 + 100);
  EXPECT_TRUE(s.endwatchscore);
  // What the move earned, then the tally: the cap, the 9 swaps left, the final award.
  const Events events = board.takeevents();
  long counted = 0, finalscore = -1;
  for (const Event& e : events) {
    if (const auto* b = std::get_if<ev::BonusCounted>(&e)) counted += b->row.points;
    if (const auto* t = std::get_if<ev::Tallied>(&e)) finalscore = t->score;
  }
  EXPECT_EQ(counted, 1000 + 150 * 9);
  EXPECT_EQ(finalscore, s.scorebuffer);
}

}  // namespace

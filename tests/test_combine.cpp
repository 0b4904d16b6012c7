// Special combinations on laid boards: which pairings fire, what each one marks (corners
// clipped, three rows and columns, the board's kind turned into line or wrap candies), the
// colour bomb's show before its marks, the skipped content, and a settled board afterwards.
#include <set>

#include "level_fixture.h"

using meriwen::Cell;
using meriwen::CellContent;
using meriwen::Fired;
using meriwen::Kind;
using meriwen::Level;
using meriwen::Mark;
using meriwen::Outtype;
using meriwen::Special;
using testing_support::kindOf;
using testing_support::LevelFixture;
using testing_support::specialOf;

namespace {

// A Cell with the given special and content, for the pairing table.
Cell cellWith(const std::string& special, const std::string& kind = "a",
              void (*extra)(Cell&) = nullptr) {
  Cell c;
  c.special = specialOf(special);
  c.ctypeid = special == "z" ? Kind::bomb : kindOf(kind);
  if (extra) extra(c);
  return c;
}

}  // namespace

TEST(CombinationOf, PairingsInTheirOrder) {
  using C = meriwen::Combination;
  auto carrot = [](Cell& c) {
    c.ctypeid = Kind::carrot;
    c.eng = true;
  };
  auto box = [](Cell& c) { c.ismystery = true; };
  auto keyhole = [](Cell& c) { c.iskeyhole = Kind::a; };
  struct Case {
    Cell a, b;
    C want;
  };
  const Case cases[] = {
      {cellWith("1"), cellWith("1"), C::lines},
      {cellWith("1"), cellWith("2"), C::cross},
      {cellWith("2"), cellWith("1"), C::cross},
      {cellWith("4"), cellWith("1"), C::cross},
      {cellWith("2"), cellWith("4"), C::cross},
      {cellWith("z"), cellWith("4"), C::cross},  // the star candy takes the colour bomb too
      {cellWith("2"), cellWith("2"), C::wraps},
      {cellWith("z"), cellWith("z"), C::bombs},
      {cellWith("1"), cellWith("z"), C::bombline},
      {cellWith("z"), cellWith("2"), C::bombwrap},
      {cellWith("z"), cellWith(""), C::bombpiece},
      {cellWith(""), cellWith("z"), C::bombpiece},
      {cellWith("z"), cellWith("3"), C::bombpiece},  // an armed wrap counts as its kind
      {cellWith("z"), cellWith("", "*", carrot), C::none},
      {cellWith("", "a", box), cellWith("z"), C::none},
      {cellWith("z"), cellWith("", "a", keyhole), C::none},
      {cellWith("4"), cellWith(""), C::none},  // the star candy with a plain piece: detection
      {cellWith("2"), cellWith("3"), C::none},
      {cellWith("1"), cellWith(""), C::none},
      {cellWith(""), cellWith(""), C::none},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(meriwen::Board::combinationof(c.a, c.b), c.want)
        << "\"" << c.a.special << "\" with \"" << c.b.special << "\"";
  }
}

class Combine : public LevelFixture {
 protected:
  void SetUp() override { open(); }

  // Sets content fields on a cell and on its piece alike.
  template <class F>
  void setContent(int col, int row, F f) {
    Cell& c = lv.board.cell(at(col, row));
    f(static_cast<CellContent&>(c));
    f(static_cast<CellContent&>(c.piece));
    lv.board.updateswipeflags();
  }
  void net(int col, int row) {
    setContent(col, row, [](CellContent& c) { c.islock = true; });
    rt->display.newImage(candyAt(col, row), "net2.png", 34, 34);
  }

  std::set<std::pair<int, int>> marked() const {
    std::set<std::pair<int, int>> out;
    for (int col = 1; col <= lv.board.cols; ++col) {
      for (int row = 1; row <= lv.board.rows; ++row) {
        if (meriwen::isMarked(markAt(col, row))) out.insert({col, row});
      }
    }
    return out;
  }
  std::set<std::pair<int, int>> cellsWhere(const std::function<bool(int, int)>& f) const {
    std::set<std::pair<int, int>> out;
    for (int col = 1; col <= lv.board.cols; ++col) {
      for (int row = 1; row <= lv.board.rows; ++row) {
        if (f(col, row)) out.insert({col, row});
      }
    }
    return out;
  }
  // After the exchange, past a colour bomb's show of `showMs` but before its pass.
  void pastShow(double showMs) { rt->advance(showMs + 100); }
};

TEST_F(Combine, TwoWrapsInTheCornerImplodeTheBlastableCornerSquareOnly) {
  lay({{{1, 11}, "aW"}, {{2, 11}, "bW"}, {{3, 9}, "z"}});
  swipe(at(1, 11), "right");
  commit();
  // The 7 × 7 square around the cell the touched wrap left, clipped to the board: 4 × 4 in the
  // corner, without the colour bomb, which no blast marks.
  const auto want =
      cellsWhere([](int c, int r) { return c <= 4 && r >= 8 && !(c == 3 && r == 9); });
  EXPECT_EQ(marked(), want);
  EXPECT_EQ(pieceAt(2, 10).outtype, Outtype::implode);
  EXPECT_EQ(kind(2, 10), Kind::none);
  EXPECT_EQ(pieceAt(1, 11).wasspecial, Fired::wraps);
  EXPECT_EQ(lv.board.levelstatus.cascaders, 1);
  // The pieces swell for 500 ms while the move holds the board; then the pass clears them.
  rt->advance(250);
  EXPECT_GT(candyAt(3, 10)->xScale, 1.2);
  EXPECT_TRUE(lv.board.levelstatus.swapping);
  EXPECT_EQ(lv.board.levelstatus.scorebuffer, 0);
  rt->advance(300);
  EXPECT_FALSE(lv.board.levelstatus.swapping);
  EXPECT_GE(lv.board.levelstatus.scorebuffer, 15 * 50);
  settle();
  EXPECT_EQ(kind(3, 8), Kind::bomb);  // the colour bomb stayed and fell into the emptied square
  checkInvariants();
}

TEST_F(Combine, TwoLineCandiesClearTheRowAndColumnThroughTheTouchedPiecesNewCell) {
  lay({{{4, 5}, "aH"}, {{4, 6}, "bV"}});
  swipe(at(4, 5), "up");  // the touched piece enters (4, 6)
  commit();
  EXPECT_EQ(marked(), cellsWhere([](int c, int r) { return c == 4 || r == 6; }));
  EXPECT_EQ(pieceAt(4, 6).wasspecial, Fired::line);
  EXPECT_EQ(pieceAt(4, 5).wasspecial, Fired::line);
  settle();
  checkInvariants();
}

struct CrossCase {
  const char* name;
  const char* touched;  // laid at (4, 5), swiped up
  const char* other;    // laid at (4, 6)
  bool star;            // the other piece is made the star candy
};
void PrintTo(const CrossCase& c, std::ostream* os) { *os << c.name; }

class CrossCombine : public Combine, public ::testing::WithParamInterface<CrossCase> {};

TEST_P(CrossCombine, ClearsThreeRowsAroundTheLeftCellAndThreeColumnsAroundTheEnteredOne) {
  const CrossCase& k = GetParam();
  lay({{{4, 5}, k.touched}, {{4, 6}, k.other}});
  if (k.star) {
    setContent(4, 6, [](CellContent& c) { c.special = Special::star; });
    lv.board.levelstatus.keyholecount = 1;
  }
  swipe(at(4, 5), "up");  // A = (4, 5), B = (4, 6)
  commit();
  EXPECT_EQ(marked(),
            cellsWhere([](int c, int r) { return (r >= 4 && r <= 6) || (c >= 3 && c <= 5); }));
  EXPECT_EQ(pieceAt(4, 5).wasspecial, Fired::cross);
  EXPECT_EQ(pieceAt(4, 6).wasspecial, Fired::cross);
  if (k.star) {
    EXPECT_EQ(lv.board.levelstatus.keyholecount, 0);  // the star candy counts as fired
  }
  settle();
  checkInvariants();
}

INSTANTIATE_TEST_SUITE_P(Pairs, CrossCombine,
                         ::testing::Values(CrossCase{"LineWithWrap", "aH", "bW", false},
                                           CrossCase{"BombWithStar", "z", "c", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Combine, AColourBombTurnsEveryEligiblePieceOfTheLineCandysKindIntoItsLine) {
  lay({{{4, 5}, "z"},
       {{4, 6}, "cH"},
       {{1, 1}, "c"},
       {{7, 8}, "c"},
       {{8, 3}, "c"},
       {{2, 9}, "c"},
       {{6, 2}, "c"},
       {{9, 10}, "c"}});
  net(2, 9);
  setContent(6, 2, [](CellContent& c) { c.isbear = true; });
  setContent(9, 10, [](CellContent& c) { c.isegg = true; });
  const auto before = candyAt(1, 1);
  swipe(at(4, 6), "down");  // a vertical swipe: the line candy's own axis still decides
  commit();
  // At once: new line candies of kind "c", horizontal like the swapped one, growing.
  for (auto [col, row] : {std::pair{1, 1}, {7, 8}, {8, 3}, {4, 5}}) {
    const auto& p = pieceAt(col, row);
    EXPECT_EQ(special(col, row), Special::line) << col << "," << row;
    EXPECT_EQ(p.special, Special::line);
    EXPECT_EQ(p.direction, meriwen::Axis::horizontal);
    EXPECT_DOUBLE_EQ(candyAt(col, row)->rotation, 90);
  }
  EXPECT_NE(candyAt(1, 1), before);
  for (auto [col, row] : {std::pair{2, 9}, {6, 2}, {9, 10}}) {
    EXPECT_EQ(special(col, row), Special::none);
  }
  EXPECT_TRUE(marked().empty());
  pastShow(600);
  // Then every row of a line candy is blasted; the netted "c" is marked without blasting, the
  // bunny and the egg are left alone, and the bomb goes with them.
  auto want = cellsWhere([](int, int r) { return r == 1 || r == 3 || r == 5 || r == 8; });
  want.insert({2, 9});
  want.insert({4, 6});
  EXPECT_EQ(marked(), want);
  EXPECT_EQ(pieceAt(1, 1).wasspecial, Fired::line);
  EXPECT_EQ(pieceAt(4, 6).wasspecial, Fired::bomb);
  EXPECT_TRUE(lv.board.levelstatus.swapping);
  settle();
  checkInvariants();
  EXPECT_FALSE(lv.board.cell(at(2, 9)).islock);  // the net went, the candy stayed
}

TEST_F(Combine, AColourBombWithAWrapCandyArmsEveryPieceOfItsKindAsAWrap) {
  lay({{{4, 5}, "z"}, {{4, 6}, "cW"}, {{1, 1}, "c"}, {{7, 8}, "c"}});
  swipe(at(4, 6), "down");
  commit();
  for (auto [col, row] : {std::pair{1, 1}, {7, 8}, {4, 5}}) {
    EXPECT_EQ(special(col, row), Special::wrap) << col << "," << row;
    EXPECT_DOUBLE_EQ(candyAt(col, row)->rotation, 0);
  }
  pastShow(600);
  EXPECT_EQ(marked(), (std::set<std::pair<int, int>>{{1, 1}, {7, 8}, {4, 5}, {4, 6}}));
  EXPECT_EQ(pieceAt(7, 8).special, Special::wrap);
  // The pass fires them as wraps: each explodes, stays armed and goes on the next pass.
  rt->advance(500);
  EXPECT_EQ(special(7, 8), Special::armed);
  EXPECT_EQ(markAt(7, 9), Mark::clear);
  settle();
  checkInvariants();
  EXPECT_GE(lv.board.levelstatus.cascaders, 4);
}

TEST_F(Combine, AColourBombWithAPlainPieceTakesEveryPieceOfThatKindSpecialsIncluded) {
  lay({{{4, 5}, "z"}, {{4, 6}, "a"}, {{1, 1}, "a"}, {{7, 8}, "a"}, {{8, 3}, "aH"}});
  lv.board.cell(at(1, 1)).pulp = 2;
  const meriwen::CandyRef timed = candyAt(9, 11);
  timed->bombtimer = rt->timers.performWithDelay(
      1000, [] {}, 0);
  swipe(at(4, 6), "down");  // bomb into (4, 6), the "a" into (4, 5)
  commit();
  EXPECT_TRUE(rt->timers.isPaused(timed->bombtimer));
  EXPECT_EQ(lv.board.cell(at(1, 1)).pulp, 1);  // the pulp is hit at once
  EXPECT_FLOAT_EQ(candyAt(7, 8)->image()->fill.r, 0.4f);
  EXPECT_FLOAT_EQ(candyAt(8, 3)->image()->fill.r, 1.0f);  // specials keep their look
  pastShow(600);
  EXPECT_EQ(marked(), (std::set<std::pair<int, int>>{{1, 1}, {7, 8}, {8, 3}, {4, 5}, {4, 6}}));
  EXPECT_EQ(kind(7, 8), Kind::none);
  rt->advance(500);
  // The line candy of that kind fires in the chain.
  EXPECT_EQ(marked().count({1, 3}), 1u);
  settle();
  checkInvariants();
  EXPECT_FALSE(rt->timers.isPaused(timed->bombtimer));  // the refill resumed the countdowns
}

TEST_F(Combine, TwoColourBombsDrawEveryPieceInAndClearTheBoardButTheCarrot) {
  lay({{{4, 5}, "z"}, {{4, 6}, "z"}, {{2, 2}, "a"}});
  setContent(2, 2, [](CellContent& c) {
    c.ctypeid = Kind::carrot;
    c.eng = true;
  });
  net(8, 8);
  swipe(at(4, 5), "up");
  commit();
  const Cell& A = lv.board.cell(at(4, 5));
  pastShow(700);
  // Every free piece has flown into A; the carrot and the netted piece stayed home.
  const meriwen::CandyRef far = candyAt(9, 1);
  EXPECT_NEAR(far->x, A.x, 1e-6);
  EXPECT_NEAR(far->y, A.y, 1e-6);
  EXPECT_NEAR(candyAt(2, 2)->x, lv.board.cell(at(2, 2)).x, 1e-6);
  EXPECT_NEAR(candyAt(8, 8)->x, lv.board.cell(at(8, 8)).x, 1e-6);
  EXPECT_EQ(marked(), cellsWhere([](int c, int r) { return !(c == 2 && r == 2); }));
  EXPECT_EQ(pieceAt(9, 1).outtype, Outtype::simple);
  EXPECT_NE(kind(8, 8), Kind::none);  // netted: marked, but keeps its kind
  EXPECT_EQ(A.piece.wasspecial, Fired::bombs);
  EXPECT_EQ(pieceAt(4, 6).wasspecial, Fired::bombs);
  settle();
  checkInvariants();
}

struct NoComboCase {
  const char* name;
  void (*make)(CellContent&);
  Kind piecekind;  // the piece's own code, when it differs from the Cell's
};
void PrintTo(const NoComboCase& c, std::ostream* os) { *os << c.name; }

class BombWithContent : public Combine, public ::testing::WithParamInterface<NoComboCase> {};

TEST_P(BombWithContent, RunsDetectionInstead) {
  lay({{{4, 5}, "z"}, {{4, 6}, "a"}});
  setContent(4, 6, GetParam().make);
  if (GetParam().piecekind != Kind::none)
    lv.board.cell(at(4, 6)).piece.ctypeid = GetParam().piecekind;
  const int a = at(4, 5), b = at(4, 6);
  EXPECT_FALSE(lv.board.combinespecials(a, b));
  EXPECT_FALSE(lv.board.combinespecials(b, a));
  EXPECT_TRUE(marked().empty());
  EXPECT_EQ(lv.board.levelstatus.cascaders, 0);
  if (!lv.board.cell(a).canswipe_up) return;  // a keyhole cannot be swapped into at all
  // Swapped for real: detection finds nothing, so the pieces go back.
  const auto bomb = lv.candy(a);
  swipe(a, "up");
  commit();
  rt->advance(200);
  EXPECT_FALSE(lv.board.levelstatus.swapping);
  EXPECT_EQ(lv.candy(a), bomb);
  EXPECT_EQ(lv.board.levelstatus.scorebuffer, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Content, BombWithContent,
    ::testing::Values(
        NoComboCase{"Carrot",
                    [](CellContent& c) {
                      c.ctypeid = Kind::carrot;
                      c.eng = true;
                    },
                    Kind::none},
        NoComboCase{"MysteryBox", [](CellContent& c) { c.ismystery = true; }, Kind::none},
        NoComboCase{"Keyhole", [](CellContent& c) { c.iskeyhole = Kind::a; }, Kind::blocker}),
    [](const auto& info) { return std::string(info.param.name); });

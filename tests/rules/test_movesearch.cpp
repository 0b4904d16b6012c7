// The move search and the swap flags against plain reference versions of the same rules, on
// random boards: the same first move in the same search order, with the same hint, and the same
// flags on every cell.
#include <gtest/gtest.h>

#include <vector>

#include "engine/board.h"
#include "platform/random.h"

using namespace meriwen;

namespace {

// [reference] the search as first written: every test on its own, each with its own hint.
struct Reference {
  // Held by reference, so the vector must outlive this object. Slot 0 is no board cell: numbering
  // starts at 1.
  const std::vector<Cell>& cells;
  int rows;
  // Shared by the tests below: they append cells as they go, even when they fail halfway, so it
  // must be cleared before each test.
  std::vector<int> hint;

  bool valid(int n) const { return n >= 1 && n < static_cast<int>(cells.size()); }
  const Cell& at(int n) const { return cells[static_cast<size_t>(n)]; }
  // Cells run up each column, so up is +1 and a sideways step is a whole column. With 11 rows,
  // cell 50 has 39 on its left and 61 on its right.
  int step(Dir w) const {
    return w == Dir::up ? 1 : w == Dir::down ? -1 : w == Dir::left ? -rows : rows;
  }
  // The flag alone is not enough, because the test also sets flags at random and one may point off
  // the board. The range check keeps the index inside the vector.
  bool has(int n, Dir w) const {
    const Cell& c = at(n);
    const bool side = w == Dir::up     ? c.has_up
                      : w == Dir::down ? c.has_down
                      : w == Dir::left ? c.has_left
                                       : c.has_right;
    return side && valid(n + step(w));
  }
  bool partner(int n, Kind kind) const {
    return at(n).ctypeid == kind && at(n).iskeyhole == Kind::none;
  }
  // Swaps that need no line. A line, wrap or star candy reacts with any other special. A bomb
  // needs a plain candy or another bomb, and not one inside a mystery box.
  bool specialtest(Special s, int t) const {
    const Cell& c = at(t);
    if ((s == Special::line || s == Special::wrap || s == Special::star) &&
        c.special != Special::none) {
      return true;
    }
    return s == Special::bomb && !c.ismystery &&
           (isPlain(c.ctypeid) || c.ctypeid == Kind::bomb || c.special == Special::bomb);
  }
  // Looks for two partners in a row beyond the target t. Each neighbour enters the hint before its
  // kind is checked, which fixes the order of the hint that is compared.
  bool pairtest(int t, Dir w, Kind kind) {
    if (!has(t, w)) return false;
    const int first = t + step(w);
    hint.push_back(first);
    if (!partner(first, kind) || !has(first, w)) return false;
    const int second = first + step(w);
    hint.push_back(second);
    return partner(second, kind);
  }
  // The target lies in the middle here, with one partner on each side. The side w is looked at
  // first and so comes first in the hint.
  bool middletest(int t, Dir w, Dir opposite, Kind kind) {
    if (!has(t, w)) return false;
    const int first = t + step(w);
    hint.push_back(first);
    if (!partner(first, kind) || !has(t, opposite)) return false;
    const int second = t + step(opposite);
    hint.push_back(second);
    return partner(second, kind);
  }
  bool direction(int n, Dir w) {
    const Cell& mover = at(n);
    const int t = n + step(w);
    if (!valid(t)) return false;
    const bool vertical = w == Dir::up || w == Dir::down;
    // The two directions at right angles to the swap. Their order decides which line is found
    // first, and so which hint is returned.
    const Dir across1 = vertical ? Dir::left : Dir::up;
    const Dir across2 = vertical ? Dir::right : Dir::down;
    // The four tests run in a fixed order: straight on past the target, then to either side, then
    // around it. The first that succeeds settles the hint.
    for (int test = 0; test < 4; ++test) {
      hint.clear();
      if (specialtest(mover.special, t)) {
        hint = {t};
        return true;
      }
      // A keyhole can't take part in a line, but it is skipped only after the special test, which
      // may still accept the target.
      if (at(t).iskeyhole != Kind::none) continue;
      const bool ok = test == 0   ? pairtest(t, w, mover.ctypeid)
                      : test == 1 ? pairtest(t, across1, mover.ctypeid)
                      : test == 2 ? pairtest(t, across2, mover.ctypeid)
                                  : middletest(t, across1, across2, mover.ctypeid);
      if (ok) return true;
    }
    return false;
  }
  // The first move: its hint with the mover last, and its direction.
  std::vector<int> find(Dir* way) {
    // The lowest cell number wins, and within a cell the order is right, down, left, up. Changing
    // either order would return a different first move on boards that have several.
    for (int n = 1; n < static_cast<int>(cells.size()); ++n) {
      const Cell& c = at(n);
      if (!isPlain(c.ctypeid) && c.ctypeid != Kind::bomb) continue;
      const std::pair<bool, Dir> ways[4] = {{c.canswipe_right, Dir::right},
                                            {c.canswipe_down, Dir::down},
                                            {c.canswipe_left, Dir::left},
                                            {c.canswipe_up, Dir::up}};
      for (const auto& [allowed, w] : ways) {
        if (allowed && direction(n, w)) {
          // The mover goes in last, so the caller can read it back with back().
          hint.push_back(n);
          *way = w;
          return hint;
        }
      }
    }
    return {};
  }
};

// [reference] the swap flags, cell by cell from its column and row.
struct Flags {
  bool has[4], canswipe[4];  // left, right, down, up
  bool operator==(const Flags&) const = default;
};
// The order left, right, down, up must agree with the one in referenceFlags, since the two are
// compared by position.
Flags flagsOf(const Cell& c) {
  return {{c.has_left, c.has_right, c.has_down, c.has_up},
          {c.canswipe_left, c.canswipe_right, c.canswipe_down, c.canswipe_up}};
}
std::vector<Flags> referenceFlags(const Board& b) {
  // Whether a cell can receive a candy. Holes, twirls, icing, nets, worms and keyholes all refuse
  // it.
  auto accepts = [&](int n) {
    const Cell& c = b.cell(n);
    return !c.isBlackhole && !c.istwirl && !c.isicing && !c.islock && c.isworm == 0 &&
           c.iskeyhole == Kind::none;
  };
  std::vector<Flags> out(b.cells.size());
  for (int i = 1; i <= b.cellCount(); ++i) {
    const Cell& c = b.cell(i);
    const int col = b.columnOf(i), row = b.rowOf(i);
    const bool left = col > 1, right = col<b.cols, down = row> 1, up = row < b.rows;
    // The moving cell is held back only by a net or a keyhole, a shorter list than the one for the
    // receiving cell.
    const bool free = !c.islock && c.iskeyhole == Kind::none;
    // The border flag stands before accepts in each pair, so a neighbour off the board is never
    // looked up.
    out[static_cast<size_t>(i)] = {
        {left, right, down, up},
        {free && left && accepts(i - b.rows), free && right && accepts(i + b.rows),
         free && down && accepts(i - 1), free && up && accepts(i + 1)}};
  }
  return out;
}

// A random board: few plain kinds (so that moves are neither rare nor everywhere), specials,
// colour bombs, blockers, holes, nets, keyholes and boxes here and there.
void randomise(Board& b, plat::Random& r) {
  // Sizes start at 1, so boards with a single row or column, where every cell lies on a border,
  // are tried as well.
  b.cols = static_cast<int>(r.random(1, kMaxLine));
  b.rows = static_cast<int>(r.random(1, kMaxLine));
  // The size must be set first, because cellCount depends on it. The extra slot is number 0, and
  // assigning fresh cells clears everything left from the previous round.
  b.cells.assign(static_cast<size_t>(b.cellCount()) + 1, Cell{});
  auto one = [&](int in) { return r.random(1, in) == 1; };
  for (int n = 1; n <= b.cellCount(); ++n) {
    Cell& c = b.cell(n);
    c.index = n;
    const int k = static_cast<int>(r.random(1, 20));
    // 15 of 20 draws give a plain candy, spread evenly over three kinds by 1 + k % 3. The other
    // five outcomes have one draw each.
    c.ctypeid = k <= 15   ? plainKind(1 + k % 3)
                : k == 16 ? Kind::bomb
                : k == 17 ? Kind::blocker
                : k == 18 ? Kind::none
                : k == 19 ? Kind::carrot
                          : Kind::hole;
    if (one(6)) c.special = static_cast<Special>(r.random(1, 5));
    c.isBlackhole = c.ctypeid == Kind::hole;
    c.islock = one(12);
    c.istwirl = one(25);
    c.isicing = one(25);
    c.isworm = one(25) ? 2 : 0;
    c.ismystery = one(15);
    if (one(20)) c.iskeyhole = plainKind(static_cast<int>(r.random(1, 3)));
  }
}

// A failed ASSERT leaves only this helper, not the test that called it, so the message carries the
// board's number to make the round traceable.
void expectSameSearch(const Board& b, const char* what, int round) {
  Reference ref{b.cells, b.rows, {}};
  Dir way = Dir::right;
  const std::vector<int> expected = ref.find(&way);
  ASSERT_EQ(Board::findmove(b.cells, b.rows), expected) << what << ", board " << round;
  const Board::Swipe s = b.findswipe();
  // Cell 0 means that no move was found. Otherwise it must be the mover, the last entry of the
  // expected hint.
  ASSERT_EQ(s.cell, expected.empty() ? 0 : expected.back()) << what << ", board " << round;
  if (s.cell) {
    ASSERT_EQ(s.dir, way) << what << ", board " << round;
  }
}

}  // namespace

TEST(MoveSearch, MatchesTheReferenceOnRandomBoards) {
  // A fixed seed gives the same boards on each run, so a reported round can be reproduced. Adding
  // or reordering draws changes the boards that follow.
  plat::Random r(2026);
  Board b;
  int found = 0;
  for (int round = 0; round < 4000; ++round) {
    randomise(b, r);
    // Must come before the comparison and the search, since randomise leaves the flags at their
    // defaults.
    b.updateswipeflags();
    const std::vector<Flags> expected = referenceFlags(b);
    for (int n = 1; n <= b.cellCount(); ++n) {
      ASSERT_EQ(flagsOf(b.cell(n)), expected[static_cast<size_t>(n)])
          << "cell " << n << " of board " << round;
    }
    expectSameSearch(b, "swap flags", round);
    found += !b.findmove().empty();
    // Flags as a laid board may leave them, in any combination.
    for (Cell& c : b.cells) {
      // Set without regard to the board's shape, so a has flag may point past an edge. The
      // neighbour flags are true three times in four and the swipe flags half the time, which
      // leaves many moves to find.
      c.has_left = r.random(1, 4) > 1, c.has_right = r.random(1, 4) > 1;
      c.has_down = r.random(1, 4) > 1, c.has_up = r.random(1, 4) > 1;
      c.canswipe_left = r.random(1, 2) == 1, c.canswipe_right = r.random(1, 2) == 1;
      c.canswipe_down = r.random(1, 2) == 1, c.canswipe_up = r.random(1, 2) == 1;
    }
    expectSameSearch(b, "any flags", round);
  }
  // Both outcomes were tried often.
  EXPECT_GT(found, 1000);
  // With 4000 rounds, the two bounds ask for more than 1000 boards with a move and more than 100
  // without one.
  EXPECT_LT(found, 3900);
}

// The swap flags follow a board that changes a few cells at a time, as play changes it (a net
// falls with its candy, a blocker is hit away, a box opens into an obstacle, a keyhole opens):
// after every change they are what a board built from scratch would have, and a copy of the
// board keeps them right as it changes on its own.
TEST(MoveSearch, SwapFlagsFollowABoardThatChangesAFewCellsAtATime) {
  plat::Random r(77);
  Board b;
  for (int round = 0; round < 200; ++round) {
    randomise(b, r);
    b.updateswipeflags();
    Board copy = b;
    for (int step = 0; step < 20; ++step) {
      Board& played = step % 2 ? copy : b;
      for (int k = static_cast<int>(r.random(0, 3)); k > 0; --k) {
        Cell& c = played.cell(static_cast<int>(r.random(1, played.cellCount())));
        switch (r.random(1, 6)) {
          case 1:
            c.islock = !c.islock;
            break;
          case 2:
            c.istwirl = !c.istwirl;
            break;
          case 3:
            c.isicing = !c.isicing;
            break;
          case 4:
            c.isworm = c.isworm ? 0 : 3;
            break;
          case 5:
            c.iskeyhole = c.iskeyhole == Kind::none ? Kind::b : Kind::none;
            break;
          default:
            c.isBlackhole = !c.isBlackhole;
            break;
        }
      }
      played.updateswipeflags();
      const std::vector<Flags> expected = referenceFlags(played);
      for (int n = 1; n <= played.cellCount(); ++n) {
        ASSERT_EQ(flagsOf(played.cell(n)), expected[static_cast<size_t>(n)])
            << "cell " << n << " of board " << round << " after step " << step;
      }
    }
  }
}

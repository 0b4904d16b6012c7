// The possible-move search and the reshuffle's rules: one swap that would line up three, combine
// two specials or fire a colour bomb; and a board without one has its plain candies replaced by
// new ones drawn under the no-line rule, while specials, blockers and content items stay.
//
// Sections: [search] [reshuffle]
#include "engine/board.h"

namespace meriwen {

namespace {

// [search] ---------------------------------------------------------------------------------------

enum class Way { up, down, left, right };

// One search over a board of Cells. With `Hints` it collects what the running test looked at
// (the hint the player is shown); without, it only answers, and touches no list at all. Each way
// is a search of its own (no test of the way at every step).
template <bool Hints>
struct Search {
  const Cell* cells;
  int size;  // cells.size(): slot 0 is unused
  int rows;
  std::vector<int>* hint;

  bool valid(int n) const {
    // 1 ≤ n < size in one test (an empty board has no valid cell).
    return static_cast<unsigned>(n - 1) < static_cast<unsigned>(size > 1 ? size - 1 : 0);
  }
  const Cell& at(int n) const { return cells[n]; }
  void look(int n) const {
    if constexpr (Hints) hint->push_back(n);
  }
  template <Way W>
  int step() const {
    if constexpr (W == Way::up) return 1;
    if constexpr (W == Way::down) return -1;
    if constexpr (W == Way::left) return -rows;
    if constexpr (W == Way::right) return rows;
  }
  template <Way W>
  static bool side(const Cell& c) {
    if constexpr (W == Way::up) return c.has_up;
    if constexpr (W == Way::down) return c.has_down;
    if constexpr (W == Way::left) return c.has_left;
    if constexpr (W == Way::right) return c.has_right;
  }
  bool partner(int n, Kind kind) const {
    return at(n).ctypeid == kind && at(n).iskeyhole == Kind::none;
  }

  // The mover's special power meets T: two specials that combine, or a colour bomb and a piece.
  bool specialtest(Special s, int t) const {
    if (s == Special::none) return false;
    const Cell& c = at(t);
    if ((s == Special::line || s == Special::wrap || s == Special::star) &&
        c.special != Special::none) {
      return true;
    }
    return s == Special::bomb && !c.ismystery &&
           (isPlain(c.ctypeid) || c.ctypeid == Kind::bomb || c.special == Special::bomb);
  }
  // Two partners beyond T in one direction.
  template <Way W>
  bool pairtest(int t, Kind kind) const {
    const int d = step<W>();
    const int first = t + d;
    if (!side<W>(at(t)) || !valid(first)) return false;
    look(first);
    const int second = first + d;
    if (!partner(first, kind) || !side<W>(at(first)) || !valid(second)) return false;
    look(second);
    return partner(second, kind);
  }
  // A partner on each side of T.
  template <Way W, Way Opposite>
  bool middletest(int t, Kind kind) const {
    const int first = t + step<W>();
    if (!side<W>(at(t)) || !valid(first)) return false;
    look(first);
    const int second = t + step<Opposite>();
    if (!partner(first, kind) || !side<Opposite>(at(t)) || !valid(second)) return false;
    look(second);
    return partner(second, kind);
  }
  void restart() const {
    if constexpr (Hints) hint->clear();
  }

  // The four tests of one direction, in order; each starts from an empty hint list. The special
  // test and the keyhole test come first in each of them and do not depend on which one runs,
  // so they are made once.
  template <Way W>
  bool direction(int n) const {
    const Cell& mover = at(n);
    const Kind kind = mover.ctypeid;
    const int t = n + step<W>();
    if (!valid(t)) return false;
    restart();
    if (specialtest(mover.special, t)) {
      if constexpr (Hints) *hint = {t};
      return true;
    }
    if (at(t).iskeyhole != Kind::none) return false;
    // right: right, upper, lower pairs, vertical middle; left: left, upper, lower, vertical
    // middle; down: lower, left, right pairs, horizontal middle; up: upper, left, right,
    // horizontal middle. None of them counts the mover's own cell.
    constexpr bool vertical = W == Way::up || W == Way::down;
    constexpr Way across1 = vertical ? Way::left : Way::up;
    constexpr Way across2 = vertical ? Way::right : Way::down;
    if (pairtest<W>(t, kind)) return true;
    restart();
    if (pairtest<across1>(t, kind)) return true;
    restart();
    if (pairtest<across2>(t, kind)) return true;
    restart();
    return middletest<across1, across2>(t, kind);
  }
  bool direction(int n, Way w) const {
    switch (w) {
      case Way::up:
        return direction<Way::up>(n);
      case Way::down:
        return direction<Way::down>(n);
      case Way::left:
        return direction<Way::left>(n);
      case Way::right:
        return direction<Way::right>(n);
    }
    return false;
  }

  // The way the mover of `n` goes to make a move (right, down, left, up: the first that works).
  bool mover(int n, Way* found) const {
    const Cell& c = at(n);
    if (!isPlain(c.ctypeid) && c.ctypeid != Kind::bomb) return false;
    auto go = [found](Way w) {
      *found = w;
      return true;
    };
    if (c.canswipe_right && direction<Way::right>(n)) return go(Way::right);
    if (c.canswipe_down && direction<Way::down>(n)) return go(Way::down);
    if (c.canswipe_left && direction<Way::left>(n)) return go(Way::left);
    if (c.canswipe_up && direction<Way::up>(n)) return go(Way::up);
    return false;
  }
};

// The first cell in cell order whose mover makes a move, and its way (0: none).
int firstmover(const std::vector<Cell>& cells, int rows, Way* found) {
  const Search<false> search{cells.data(), static_cast<int>(cells.size()), rows, nullptr};
  for (int n = 1; n < search.size; ++n) {
    if (search.mover(n, found)) return n;
  }
  return 0;
}

// Plain candies with nothing on them are replaced; everything else keeps its piece.
bool replaceable(const Cell& c) {
  return isPlain(c.ctypeid) && c.special == Special::none && !c.ismystery && !c.iskey &&
         c.iskeyhole == Kind::none && !c.islock && !c.isbear && !c.isegg && !c.piece.bomb;
}

}  // namespace

std::vector<int> Board::findmove(const std::vector<Cell>& cells, int rows) {
  // The search runs without hints; only the move it found is tried again for its hint.
  Way w = Way::right;
  const int n = firstmover(cells, rows, &w);
  std::vector<int> found;
  if (!n) return found;
  const Search<true> search{cells.data(), static_cast<int>(cells.size()), rows, &found};
  search.direction(n, w);
  found.push_back(n);
  return found;
}

Board::Swipe Board::findswipe() const {
  Way w = Way::right;
  const int n = firstmover(cells, rows, &w);
  if (!n) return Swipe{};
  const Dir d = w == Way::right  ? Dir::right
                : w == Way::down ? Dir::down
                : w == Way::left ? Dir::left
                                 : Dir::up;
  return Swipe{n, d};
}

// [reshuffle] ------------------------------------------------------------------------------------

std::vector<int> Board::reshuffle() {
  // The options panel keeps its status while a check that was already due reshuffles.
  if (levelstatus.status == Status::playing) levelstatus.status = Status::reshuffling;
  std::vector<int> out;
  for (int n = 1; n <= cellCount(); ++n) {
    if (replaceable(cell(n))) out.push_back(n);
  }
  return out;
}

void Board::replacepiece(int n) {
  Cell& c = cell(n);
  c.ctypeid = Kind::none;
  const Kind kind = newpiece(n, false).ctypeid;
  c.clearContent();
  c.isBlackhole = false;
  c.currentmove = false;
  c.ctypeid = kind;
  events.emplace_back(ev::Reshuffled{n});
}

bool Board::endreshuffle() {
  if (levelstatus.status != Status::reshuffling) return false;
  levelstatus.status = Status::playing;
  return true;
}

}  // namespace meriwen

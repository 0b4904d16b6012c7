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

// One search over a board of Cells; `hint` collects what the running test looked at.
struct Search {
  const std::vector<Cell>& cells;
  int rows;
  std::vector<int>& hint;

  bool valid(int n) const { return n >= 1 && n < static_cast<int>(cells.size()); }
  const Cell& at(int n) const { return cells[static_cast<size_t>(n)]; }
  int step(Way w) const {
    switch (w) {
      case Way::up:
        return 1;
      case Way::down:
        return -1;
      case Way::left:
        return -rows;
      case Way::right:
        return rows;
    }
    return 0;
  }
  bool has(int n, Way w) const {
    const Cell& c = at(n);
    const bool side = w == Way::up     ? c.has_up
                      : w == Way::down ? c.has_down
                      : w == Way::left ? c.has_left
                                       : c.has_right;
    return side && valid(n + step(w));
  }
  bool partner(int n, Kind kind) const {
    return at(n).ctypeid == kind && at(n).iskeyhole == Kind::none;
  }

  // The mover's special power meets T: two specials that combine, or a colour bomb and a piece.
  bool specialtest(Special s, int t) const {
    const Cell& c = at(t);
    if ((s == Special::line || s == Special::wrap || s == Special::star) &&
        c.special != Special::none) {
      return true;
    }
    return s == Special::bomb && !c.ismystery &&
           (isPlain(c.ctypeid) || c.ctypeid == Kind::bomb || c.special == Special::bomb);
  }
  // Two partners beyond T in one direction.
  bool pairtest(int t, Way w, Kind kind) {
    if (!has(t, w)) return false;
    const int first = t + step(w);
    hint.push_back(first);
    if (!partner(first, kind) || !has(first, w)) return false;
    const int second = first + step(w);
    hint.push_back(second);
    return partner(second, kind);
  }
  // A partner on each side of T.
  bool middletest(int t, Way w, Way opposite, Kind kind) {
    if (!has(t, w)) return false;
    const int first = t + step(w);
    hint.push_back(first);
    if (!partner(first, kind) || !has(t, opposite)) return false;
    const int second = t + step(opposite);
    hint.push_back(second);
    return partner(second, kind);
  }

  // The four tests of one direction, in order; each starts from an empty hint list.
  bool direction(int n, Way w) {
    const Cell& mover = at(n);
    const Kind kind = mover.ctypeid;
    const int t = n + step(w);
    if (!valid(t)) return false;
    const bool vertical = w == Way::up || w == Way::down;
    // right: right, upper, lower pairs, vertical middle; left: left, upper, lower, vertical
    // middle; down: lower, left, right pairs, horizontal middle; up: upper, left, right,
    // horizontal middle. None of them counts the mover's own cell.
    const Way across1 = vertical ? Way::left : Way::up;
    const Way across2 = vertical ? Way::right : Way::down;
    for (int test = 0; test < 4; ++test) {
      hint.clear();
      if (specialtest(mover.special, t)) {
        hint = {t};
        return true;
      }
      if (at(t).iskeyhole != Kind::none) continue;
      bool ok = false;
      switch (test) {
        case 0:
          ok = pairtest(t, w, kind);
          break;
        case 1:
          ok = pairtest(t, across1, kind);
          break;
        case 2:
          ok = pairtest(t, across2, kind);
          break;
        default:
          ok = middletest(t, across1, across2, kind);
          break;
      }
      if (ok) return true;
    }
    return false;
  }

  // The way the mover of `n` goes to make a move (right, down, left, up: the first that works).
  bool mover(int n, Way* found = nullptr) {
    const Cell& c = at(n);
    if (!isPlain(c.ctypeid) && c.ctypeid != Kind::bomb) return false;
    const std::pair<bool, Way> ways[4] = {{c.canswipe_right, Way::right},
                                          {c.canswipe_down, Way::down},
                                          {c.canswipe_left, Way::left},
                                          {c.canswipe_up, Way::up}};
    for (const auto& [allowed, w] : ways) {
      if (allowed && direction(n, w)) {
        if (found) *found = w;
        return true;
      }
    }
    return false;
  }
};

// Plain candies with nothing on them are replaced; everything else keeps its piece.
bool replaceable(const Cell& c) {
  return isPlain(c.ctypeid) && c.special == Special::none && !c.ismystery && !c.iskey &&
         c.iskeyhole == Kind::none && !c.islock && !c.isbear && !c.isegg && !c.piece.bomb;
}

}  // namespace

std::vector<int> Board::findmove(const std::vector<Cell>& cells, int rows) {
  std::vector<int> found;
  Search search{cells, rows, found};
  for (int n = 1; n < static_cast<int>(cells.size()); ++n) {
    if (search.mover(n)) {
      found.push_back(n);
      return found;
    }
  }
  found.clear();
  return found;
}

Board::Swipe Board::findswipe() const {
  std::vector<int> hint;
  Search search{cells, rows, hint};
  for (int n = 1; n < static_cast<int>(cells.size()); ++n) {
    Way w = Way::right;
    if (search.mover(n, &w)) {
      const Dir d = w == Way::right  ? Dir::right
                    : w == Way::down ? Dir::down
                    : w == Way::left ? Dir::left
                                     : Dir::up;
      return Swipe{n, d};
    }
  }
  return Swipe{};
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

// The board model: neighbour and swap flags, the edge table, which cells a blast may mark, and
// freeing a level.
#include "engine/board.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace meriwen {

namespace {
// The rules' stream starts from the run's seed, apart from the looks' stream that shares it.
uint64_t rulesSeed(uint64_t seed) { return seed ^ 0x52554C4553ULL; }

// Whether a piece may be swapped into `n` (a neighbour that is there at all).
bool acceptsSwap(const Cell& n) {
  // Every field read at once, with no branch between them.
  return !(n.isBlackhole | n.istwirl | n.isicing | n.islock | (n.isworm != 0) |
           (n.iskeyhole != Kind::none));
}
}  // namespace

Board::Board(uint64_t seed) : random(rulesSeed(seed)), seed_(seed) {}

PraiseRow Board::praiserow(bool reshuffling, Status status, bool bannerOn, int cascaders) {
  if (reshuffling) return PraiseRow::reshuffle;
  if (status == Status::completed) return PraiseRow::completion;
  if (!bannerOn) return PraiseRow::none;
  if (cascaders >= 5) return PraiseRow::greatmove;
  if (cascaders >= 3) return PraiseRow::goodmove;
  return PraiseRow::none;
}

Board::Praised Board::praise(uint64_t seconds, bool reshuffling, bool bannerOn) {
  // The run's own seed goes in too, so runs started with different seeds stay apart after the
  // first praise.
  random.reseed(seed_ ^ (seconds * 0x9E3779B97F4A7C15ULL));
  lastpraise = seconds;
  Praised p;
  p.row = praiserow(reshuffling, levelstatus.status, bannerOn, levelstatus.cascaders);
  if (p.row == PraiseRow::reshuffle) {
    p.line = 1;
  } else if (p.row != PraiseRow::none) {
    p.line = static_cast<int>(random.random(1, 4));
  }
  return p;
}

Events Board::takeevents() {
  Events out;
  out.swap(events);
  return out;
}

void Board::takeevents(Events& into) {
  into.clear();
  into.swap(events);
}

int Board::neighbour(int n, Dir d) const {
  const int col = columnOf(n), row = rowOf(n);
  switch (d) {
    case Dir::left:
      return col > 1 ? n - rows : 0;
    case Dir::right:
      return col < cols ? n + rows : 0;
    case Dir::down:
      return row > 1 ? n - 1 : 0;
    case Dir::up:
      return row < rows ? n + 1 : 0;
  }
  return 0;
}

void Board::updateswipeflags() {
  const int last = std::min(cellCount(), static_cast<int>(cells.size()) - 1);
  if (last < 1) return;
  Cell* const cs = cells.data();
  // First what each cell says for itself, read once: whether it takes a swapped piece (read
  // again for its four neighbours) and whether its own piece may leave. A cell's flags follow
  // from what it and its four neighbours say, so they are worked out again only where one of
  // them says something else than when they were last worked out (`Cell::swipeinputs`; a cell
  // never worked out says 0, which no cell says now). A column of cells off the board each
  // side of the arrays says nothing and takes nothing (a level's board is at most kMaxLine a
  // side), so no flag waits on a branch.
  constexpr uint8_t kSaid = 0x80, kTakes = 1, kFree = 2;
  std::array<uint8_t, kMaxCells + 2 * kMaxLine + 1> saysArray;  // NOLINT: filled as far as read
  std::array<bool, kMaxCells + 2 * kMaxLine + 1> changedArray;  // NOLINT: filled as far as read
  uint8_t* const says = saysArray.data() + kMaxLine;
  bool* const changed = changedArray.data() + kMaxLine;
  const int r = rows, ncols = cols;
  for (int i = 1 - r; i <= 0; ++i) says[i] = 0, changed[i] = false;
  for (int i = last + 1; i <= last + r; ++i) says[i] = 0, changed[i] = false;
  int keyhole = 0;
  bool any = false;
  for (int i = 1; i <= last; ++i) {
    const Cell& c = cs[i];
    const bool hidden = c.iskeyhole != Kind::none;
    const uint8_t said = kSaid | (acceptsSwap(c) ? kTakes : 0) | (!(c.islock | hidden) ? kFree : 0);
    says[i] = said;
    changed[i] = said != c.swipeinputs;
    any |= changed[i];
    keyhole = hidden ? i : keyhole;
  }
  if (keyhole) levelstatus.currentkeyholeidx = keyhole;
  if (!any) return;
  // Then the flags of the cells whose neighbourhood changed, column by column.
  auto takes = [says](int i) { return (says[i] & kTakes) != 0; };
  for (int col = 1, first = 1; col <= ncols && first <= last; ++col, first += r) {
    const bool left = col > 1, right = col < ncols;
    const int top = first + r - 1, end = std::min(top, last);
    for (int i = first; i <= end; ++i) {
      if (!(changed[i] | changed[i - 1] | changed[i + 1] | changed[i - r] | changed[i + r])) {
        continue;
      }
      const bool down = i > first, up = i < top;
      const bool free = (says[i] & kFree) != 0;
      Cell& c = cs[i];
      c.has_left = left;
      c.has_right = right;
      c.has_down = down;
      c.has_up = up;
      c.canswipe_left = free && left && takes(i - r);
      c.canswipe_right = free && right && takes(i + r);
      c.canswipe_down = free && down && takes(i - 1);
      c.canswipe_up = free && up && takes(i + 1);
      c.swipeinputs = says[i];
    }
  }
}

void Board::computeedges() {
  const int n = cellCount();
  layout.edges.assign(static_cast<size_t>(n) + 1, EdgeRecord{});
  auto hole = [&](int i) { return i < static_cast<int>(cells.size()) && cell(i).isBlackhole; };
  for (int col = 1; col <= cols; ++col) {
    int top = 0, bottom = 0;
    for (int row = rows; row >= 1; --row) {
      if (!hole(cellAt(col, row))) {
        top = cellAt(col, row);
        break;
      }
    }
    for (int row = 1; row <= rows; ++row) {
      if (!hole(cellAt(col, row))) {
        bottom = cellAt(col, row);
        break;
      }
    }
    for (int row = 1; row <= rows; ++row) {
      EdgeRecord& e = layout.edges[static_cast<size_t>(cellAt(col, row))];
      e.top = top;
      e.bottom = bottom;
    }
  }
  for (int row = 1; row <= rows; ++row) {
    int left = 0, right = 0;
    for (int col = 1; col <= cols; ++col) {
      if (!hole(cellAt(col, row))) {
        if (left == 0) left = cellAt(col, row);
        right = cellAt(col, row);
      }
    }
    for (int col = 1; col <= cols; ++col) {
      EdgeRecord& e = layout.edges[static_cast<size_t>(cellAt(col, row))];
      e.left = left;
      e.right = right;
    }
  }
}

bool Board::isblastable(int n) const {
  if (!validCell(n)) return false;
  const Cell& c = cell(n);
  return c.piece.ctypeid != Kind::bomb && !c.eng && c.isworm == 0 && c.iskeyhole == Kind::none &&
         c.special != Special::armed && !c.isBlackhole;
}

void Board::free() {
  layout.bottom.clear();
  layout.edges.clear();
  layout.mysteryitems = {Item::line,  Item::wrap, Item::bomb,     Item::lock,
                         Item::crate, Item::pie,  Item::dropitem, Item::worm};
  levelstatus = LevelStatus{};
  counted = false;
  tallied_ = 0;
  mode_ = Mode::relax;  // as the fresh status's text "1"
  levelstatus.complete = true;
  cells.clear();
  cellmarks.clear();
  events.clear();
  pending_ = Pending{};
}

}  // namespace meriwen

// The board model: neighbour and swap flags, the edge table, which cells a blast may mark, and
// freeing a level.
#include "engine/board.h"

#include <algorithm>
#include <array>

namespace meriwen {

namespace {
// The rules' stream starts from the run's seed, apart from the looks' stream that shares it.
uint64_t rulesSeed(uint64_t seed) { return seed ^ 0x52554C4553ULL; }

// Whether a piece may be swapped into `n` (a neighbour that is there at all).
bool acceptsSwap(const Cell& n) {
  return !n.isBlackhole && !n.istwirl && !n.isicing && !n.islock && n.isworm == 0 &&
         n.iskeyhole == Kind::none;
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
  // Whether each cell takes a swapped piece, read once for its four neighbours (a level's board
  // is at most kMaxLine a side).
  std::array<bool, kMaxCells + 1> accepts{};
  for (int i = 1; i <= last; ++i) accepts[static_cast<size_t>(i)] = acceptsSwap(cs[i]);
  const bool* const takes = accepts.data();
  for (int col = 1, first = 1; col <= cols && first <= last; ++col, first += rows) {
    const bool left = col > 1, right = col < cols;
    const int end = std::min(first + rows - 1, last);
    for (int i = first; i <= end; ++i) {
      Cell& c = cs[i];
      const bool down = i > first, up = i < first + rows - 1;
      const bool free = !c.islock && c.iskeyhole == Kind::none;
      c.has_left = left;
      c.has_right = right;
      c.has_down = down;
      c.has_up = up;
      c.canswipe_left = free && left && takes[i - rows];
      c.canswipe_right = free && right && takes[i + rows];
      c.canswipe_down = free && down && takes[i - 1];
      c.canswipe_up = free && up && takes[i + 1];
      if (c.iskeyhole != Kind::none) levelstatus.currentkeyholeidx = i;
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

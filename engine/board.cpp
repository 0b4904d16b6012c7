// Neighbour and swap flags, and the edge table of the board.
#include "engine/level.h"

namespace meriwen {

namespace {
// Whether a piece may be swapped into `n` (a neighbour that is there at all).
bool acceptsSwap(const Cell& n) {
  return !n.isBlackhole && n.istwirl.empty() && n.isicing.empty() && n.islock.empty() &&
         n.isworm == 0 && n.iskeyhole.empty();
}
}  // namespace

void Level::updateswipeflags() {
  for (int i = 1; i <= cellCount() && i < static_cast<int>(cells.size()); ++i) {
    Cell& c = cell(i);
    const int col = columnOf(i), row = rowOf(i);
    c.has_left = col > 1;
    c.has_right = col < cols;
    c.has_down = row > 1;
    c.has_up = row < rows;
    const bool free = c.islock.empty() && c.iskeyhole.empty();
    c.canswipe_left = free && c.has_left && acceptsSwap(cell(i - rows));
    c.canswipe_right = free && c.has_right && acceptsSwap(cell(i + rows));
    c.canswipe_down = free && c.has_down && acceptsSwap(cell(i - 1));
    c.canswipe_up = free && c.has_up && acceptsSwap(cell(i + 1));
    if (!c.iskeyhole.empty()) levelstatus.currentkeyholeidx = i;
  }
}

void Level::computeedges() {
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

}  // namespace meriwen

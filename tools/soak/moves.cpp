// Finding the moves of a board.
#include "tools/soak/moves.h"

#include "levelui/level.h"

namespace soak {

// Counts outwards from `n` both ways along its row and its column, starting at 1 for the cell
// itself. The two runs are not added: two across and two up make no line. Kinds come from `kinds`
// and not from the board, so that legalMoves() can test a swap that has not been made.
bool inLine(const meriwen::Board& b, const std::vector<meriwen::Kind>& kinds, int n) {
  const meriwen::Kind k = kinds[static_cast<size_t>(n)];
  if (!meriwen::isPlain(k)) return false;
  const int col = b.columnOf(n), row = b.rowOf(n);
  auto same = [&](int c, int r) {
    return c >= 1 && c <= b.cols && r >= 1 && r <= b.rows &&
           kinds[static_cast<size_t>(b.cellAt(c, r))] == k;
  };
  int across = 1, up = 1;
  for (int c = col - 1; same(c, row); --c) ++across;
  for (int c = col + 1; same(c, row); ++c) ++across;
  for (int r = row - 1; same(col, r); --r) ++up;
  for (int r = row + 1; same(col, r); ++r) ++up;
  return across >= 3 || up >= 3;
}

namespace {

bool allowed(const meriwen::Cell& c, const std::string& dir) {
  return dir == "left"    ? c.canswipe_left
         : dir == "right" ? c.canswipe_right
         : dir == "down"  ? c.canswipe_down
                          : c.canswipe_up;
}

}  // namespace

// Cells are numbered up each column in turn, so neighbouring columns lie `rows` apart. With 11
// rows, cell 14 is column 2, row 3: left is 3, right 25, down 13, up 15.
int neighbour(const meriwen::Level& lv, int n, const std::string& dir) {
  const int col = lv.board.columnOf(n), row = lv.board.rowOf(n);
  if (dir == "left") return col > 1 ? n - lv.board.rows : 0;
  if (dir == "right") return col < lv.board.cols ? n + lv.board.rows : 0;
  if (dir == "down") return row > 1 ? n - 1 : 0;
  return row < lv.board.rows ? n + 1 : 0;
}

std::vector<Move> legalMoves(const meriwen::Level& lv) {
  std::vector<Move> out;
  // Cells count from 1, so the vector needs one entry more than the board has cells.
  if (!lv.loaded || static_cast<int>(lv.board.cells.size()) <= lv.board.cellCount()) return out;
  std::vector<meriwen::Kind> kinds(lv.board.cells.size());
  for (int n = 1; n <= lv.board.cellCount(); ++n)
    kinds[static_cast<size_t>(n)] = lv.board.cell(n).ctypeid;
  for (int n = 1; n <= lv.board.cellCount(); ++n) {
    const meriwen::Cell& c = lv.board.cell(n);
    const meriwen::CandyRef& piece = lv.candy(n);
    if (!piece || !piece->hasbutton || c.isBlackhole) continue;
    for (const char* dir : {"right", "down", "left", "up"}) {
      const int m = neighbour(lv, n, dir);
      if (!m || !allowed(c, dir)) continue;
      bool good = meriwen::Board::combinationof(c, lv.board.cell(m)) != meriwen::Combination::none;
      if (!good) {
        // The swap is tried on the copied kinds and undone, so each try starts from the real
        // board. Either piece may complete a line, so both cells are tested.
        std::swap(kinds[static_cast<size_t>(n)], kinds[static_cast<size_t>(m)]);
        good = inLine(lv.board, kinds, n) || inLine(lv.board, kinds, m);
        std::swap(kinds[static_cast<size_t>(n)], kinds[static_cast<size_t>(m)]);
      }
      if (good) out.push_back(Move{n, dir});
    }
  }
  return out;
}

}  // namespace soak

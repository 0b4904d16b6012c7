// Match detection over the whole board: every column, then every row, scanned as a line of one
// character per cell; the results merged into `cellmarks`.
#include "engine/board.h"
#include "engine/linescan.h"

namespace meriwen {

void Board::buildpatterns() { patterns_ = makePatterns(); }

void Board::detectionpass() {
  const int n = cellCount();
  cellmarks.assign(static_cast<size_t>(n) + 1, Mark::none);
  levelstatus.cascadecount = 0;
  levelstatus.cascadedone = 0;
  if (patterns_.empty()) buildpatterns();
  char rowResult[kMaxCells + 1] = {}, colResult[kMaxCells + 1] = {};
  // The move position starts matching nothing and carries over from line to line.
  movePosition_ = 0;
  int line[kMaxLine];
  auto scan = [&](int length, char* out) {
    ScanInput in;
    in.nocurrentmove = levelstatus.nocurrentmove;
    in.length = length;
    for (int p = 0; p < length; ++p) {
      const Cell& c = cell(line[p]);
      // The piece's kind, not the Cell's: a keyhole reads as a blocker.
      in.line[p] = letter(c.piece.ctypeid);
      if (c.currentmove) movePosition_ = p + 1;
      if (c.special != Special::none) in.guardedPosition = p + 1;
    }
    in.movePosition = movePosition_;
    const ScanResult r = scanline(in, patterns_);
    if (r.matched) levelstatus.cascaders += 1;
    for (int p = 0; p < length; ++p) {
      const char ch = r.line[p];
      if (ch == 'x' || ch == '1' || ch == 'w') out[line[p]] = ch;
    }
  };
  for (int col = 1; col <= cols; ++col) {
    for (int row = 1; row <= rows; ++row) line[row - 1] = cellAt(col, row);
    scan(rows, colResult);
  }
  for (int row = 1; row <= rows; ++row) {
    for (int col = 1; col <= cols; ++col) line[col - 1] = cellAt(col, row);
    scan(cols, rowResult);
  }
  // Merge, then the extra rules: a star candy only clears, and a line candy or a wrap candy
  // standing where a new one of its own sort would form simply fires. (Formed again in place, a
  // block of three by three wraps of one kind would match itself again after every pass, and
  // the board would never settle.)
  for (int i = 1; i <= n; ++i) {
    Mark m = mergeMark(rowResult[i], colResult[i]);
    Cell& c = cell(i);
    c.currentmove = false;
    if (isMarked(m) && c.piece.special == Special::star) m = Mark::clear;
    mark(i) = m;
  }
  for (int i = 1; i <= n; ++i) {
    if (mark(i) == Mark::line && cell(i).special == Special::line) mark(i) = Mark::clear;
    if (mark(i) == Mark::wrap && cell(i).special == Special::wrap) mark(i) = Mark::clear;
  }
}

}  // namespace meriwen

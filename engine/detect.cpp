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
  char rowResult[kMaxCells + 1] = {}, colResult[kMaxCells + 1] = {};
  // Each cell read once: the piece's kind as a line shows it (not the Cell's: a keyhole reads
  // as a blocker), whether it took part in the move, and whether a special stands there.
  static constexpr char kLetters[] = {'.', 'a', 'b', 'c', 'd', 'e', 'f', 'z', '~', '*', '-'};
  char kinds[kMaxCells + 1];
  bool moved[kMaxCells + 1], guards[kMaxCells + 1];
  for (int i = 1; i <= n; ++i) {
    const Cell& c = cell(i);
    const auto k = static_cast<size_t>(c.piece.ctypeid);
    kinds[i] = k < sizeof kLetters ? kLetters[k] : '?';
    moved[i] = c.currentmove;
    guards[i] = c.special != Special::none;
  }
  // The move position starts matching nothing and carries over from line to line.
  movePosition_ = 0;
  const bool anywhere = levelstatus.nocurrentmove;
  int line[kMaxLine];
  auto scan = [&](int length, char* out) {
    char s[kMaxLine];
    int guarded = 0;
    for (int p = 0; p < length; ++p) {
      const int at = line[p];
      s[p] = kinds[at];
      if (moved[at]) movePosition_ = p + 1;
      if (guards[at]) guarded = p + 1;
    }
    if (!scanline(s, length, movePosition_, guarded, anywhere)) return;
    levelstatus.cascaders += 1;
    for (int p = 0; p < length; ++p) {
      const char ch = s[p];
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

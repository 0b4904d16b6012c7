// Match detection over the whole board: every column, then every row, scanned as a line of one
// character per cell; the results merged into `cellmarks`.
//
// Most lines of a settled or refilled board hold no three equal plain kinds in a row, and such a
// line matches nothing: it is tested straight on the pass's kinds with the line's stride and only
// a line that holds one is built and scanned. Only the cells a scan wrote can take a mark; every
// other keeps the none the pass starts from.
#include "engine/board.h"
#include "engine/linescan.h"

namespace meriwen {

namespace {

// Whether `length` kinds from `first`, `stride` apart, hold three equal plain kinds in a row.
bool holdsRun(const char* first, int stride, int length) {
  const char* p = first;
  for (int k = 0; k + 2 < length; ++k, p += stride) {
    const char c = *p;
    if (c == p[stride] && c == p[2 * stride] && c >= 'a' && c <= 'f') return true;
  }
  return false;
}

}  // namespace

void Board::detectionpass() {
  const int n = cellCount();
  cellmarks.assign(static_cast<size_t>(n) + 1, Mark::none);
  levelstatus.cascadecount = 0;
  levelstatus.cascadedone = 0;
  // Each cell read once: the piece's kind as a line shows it (not the Cell's: a keyhole reads
  // as a blocker). The pieces that took part in the move give the move position: the row of the
  // last one in each column, the column of the last one in each row.
  static constexpr char kLetters[] = {'.', 'a', 'b', 'c', 'd', 'e', 'f', 'z', '~', '*', '-'};
  char kinds[kMaxCells + 1];
  int lastMovedRow[kMaxLine + 1] = {}, lastMovedCol[kMaxLine + 1] = {};
  for (int col = 1, i = 1; col <= cols; ++col) {
    for (int row = 1; row <= rows; ++row, ++i) {
      Cell& c = cell(i);
      const auto k = static_cast<size_t>(c.piece.ctypeid);
      kinds[i] = k < sizeof kLetters ? kLetters[k] : '?';
      if (c.currentmove) {
        c.currentmove = false;
        lastMovedRow[col] = row;
        lastMovedCol[row] = col;
      }
    }
  }
  // The move position starts matching nothing and carries over from line to line; after a
  // refill every position is allowed and it is not needed.
  int movePosition = 0;
  const bool anywhere = levelstatus.nocurrentmove;
  char rowResult[kMaxCells + 1] = {}, colResult[kMaxCells + 1] = {};
  int written[2 * kMaxCells];
  int writtenCount = 0;
  // Scans the line of `length` cells from `first`, `stride` apart, into `out`.
  auto scan = [&](int first, int stride, int length, char* out) {
    char s[kMaxLine];
    int guarded = 0;
    for (int p = 0, at = first; p < length; ++p, at += stride) {
      s[p] = kinds[at];
      if (cell(at).special != Special::none) guarded = p + 1;
    }
    if (!scanline(s, length, movePosition, guarded, anywhere)) return;
    levelstatus.cascaders += 1;
    for (int p = 0, at = first; p < length; ++p, at += stride) {
      const char ch = s[p];
      if (ch == 'x' || ch == '1' || ch == 'w') {
        out[at] = ch;
        written[writtenCount++] = at;
      }
    }
  };
  for (int col = 1; col <= cols; ++col) {
    if (lastMovedRow[col]) movePosition = lastMovedRow[col];
    const int first = cellAt(col, 1);
    if (holdsRun(kinds + first, 1, rows)) scan(first, 1, rows, colResult);
  }
  for (int row = 1; row <= rows; ++row) {
    if (lastMovedCol[row]) movePosition = lastMovedCol[row];
    const int first = cellAt(1, row);
    if (holdsRun(kinds + first, rows, cols)) scan(first, rows, cols, rowResult);
  }
  // Merge, then the extra rules: a star candy only clears, and a line candy or a wrap candy
  // standing where a new one of its own sort would form simply fires. (Formed again in place, a
  // block of three by three wraps of one kind would match itself again after every pass, and
  // the board would never settle.) A written cell always takes a mark, so one written twice is
  // merged once.
  for (int w = 0; w < writtenCount; ++w) {
    const int i = written[w];
    if (mark(i) != Mark::none) continue;
    Mark m = mergeMark(rowResult[i], colResult[i]);
    const Cell& c = cell(i);
    if (c.piece.special == Special::star) m = Mark::clear;
    if (m == Mark::line && c.special == Special::line) m = Mark::clear;
    if (m == Mark::wrap && c.special == Special::wrap) m = Mark::clear;
    mark(i) = m;
  }
}

}  // namespace meriwen

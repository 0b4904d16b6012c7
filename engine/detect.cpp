// Match detection over the whole board: every column, then every row, scanned as a line of one
// character per cell; the results merged into `cellmarks`. A resolution pass starts with it: the
// same sweep over the cells ends last pass's blocker hits and lists the armed wraps.
//
// Most lines of a settled or refilled board hold no three equal plain kinds in a row, and such a
// line matches nothing. The pass first finds the lines that hold one, eight cells at a time on
// the pieces' kinds (a run up a column starts at a cell whose next two cells hold its kind; one
// along a row, at a cell whose next two cells `rows` further on do), and builds and scans only
// those. Only the cells a scan wrote can take a mark; every other keeps the none the pass starts
// from.
#include <cstdint>
#include <cstring>

#include "engine/board.h"
#include "engine/linescan.h"

namespace meriwen {

namespace {

constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kLows = 0x7F7F7F7F7F7F7F7FULL;

uint64_t load8(const uint8_t* p) {
  uint64_t v = 0;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Whether any of the eight starts from `p` may begin a run `d` apart: three equal bytes of a
// plain kind (1…6). Each byte's test is exact; which byte passed is found again one at a time.
bool mayStartRun(const uint8_t* p, int d) {
  const uint64_t a = load8(p), z = (a ^ load8(p + d)) | (a ^ load8(p + 2 * d));
  const uint64_t same = ~(((z & kLows) + kLows) | z | kLows);  // the high bit: z's byte is 0
  const uint64_t low = a & kLows;  // the high bits apart: no carry between the bytes
  const uint64_t plain = (low + kLows) & ~(low + 0x79 * kOnes) & ~a & ~kLows;  // 1 ≤ byte ≤ 6
  return (same & plain) != 0;
}

bool startsRun(const uint8_t* p, int d) {
  const uint8_t k = *p;
  return k >= 1 && k <= kPlainKinds && p[d] == k && p[2 * d] == k;
}

}  // namespace

void Board::buildpatterns() { patterns_ = makePatterns(); }

void Board::detectionpass() { passstart(true, nullptr); }

int Board::passstart(bool detect, int* armed) {
  const int n = cellCount();
  int armedCount = 0;
  if (!detect) {
    for (int i = 1; i <= n; ++i) {
      Cell& c = cell(i);
      c.isimmune = c.piece.isimmune = false;
      if (c.piece.special == Special::armed) armed[armedCount++] = i;
    }
    return armedCount;
  }
  cellmarks.assign(static_cast<size_t>(n) + 1, Mark::none);
  levelstatus.cascadecount = 0;
  levelstatus.cascadedone = 0;
  // Each cell read once: the piece's kind (not the Cell's: a keyhole reads as a blocker), and
  // eight empty cells after the last for the tests eight at a time. The pieces that took part in
  // the move give the move position: the row of the last one in each column, the column of the
  // last one in each row.
  static_assert(static_cast<int>(Kind::a) == 1 && static_cast<int>(Kind::f) == kPlainKinds);
  uint8_t kinds[kMaxCells + 1 + 8];
  int lastMovedRow[kMaxLine + 1] = {}, lastMovedCol[kMaxLine + 1] = {};
  Cell* const cs = cells.data();
  // The board's size is read once: a byte written to `kinds` may alias any member.
  const int ncols = cols, nrows = rows;
  for (int col = 1, i = 1; col <= ncols; ++col) {
    for (int row = 1; row <= nrows; ++row, ++i) {
      Cell& c = cs[i];
      Piece& p = c.piece;
      kinds[i] = static_cast<uint8_t>(p.ctypeid);
      if (armed) {
        c.isimmune = p.isimmune = false;
        if (p.special == Special::armed) armed[armedCount++] = i;
      }
      if (c.currentmove) {
        c.currentmove = false;
        lastMovedRow[col] = row;
        lastMovedCol[row] = col;
      }
    }
  }
  std::memset(kinds + n + 1, 0, 8);
  // The lines that hold a run: a column's first start is its bottom cell, a row's its leftmost.
  bool colRun[kMaxLine + 1] = {}, rowRun[kMaxLine + 1] = {};
  auto find = [&](int d, int lastStart, bool* lines, bool byColumn) {
    for (int i = 1; i <= lastStart; i += 8) {
      if (!mayStartRun(kinds + i, d)) continue;
      for (int p = i; p < i + 8 && p <= lastStart; ++p) {
        if (startsRun(kinds + p, d)) lines[byColumn ? columnOf(p) : rowOf(p)] = true;
      }
    }
  };
  find(1, n - 2, colRun, true);  // a start near a column's top may run on into the next: no harm
  find(rows, n - 2 * rows, rowRun, false);
  // The move position starts matching nothing and carries over from line to line.
  static constexpr char kLetters[] = {'.', 'a', 'b', 'c', 'd', 'e', 'f', 'z', '~', '*', '-'};
  int movePosition = 0;
  const bool anywhere = levelstatus.nocurrentmove;
  // A line's results are written over the whole line, so only the lines scanned need be read
  // (the arrays are never cleared as a whole).
  char rowResult[kMaxCells + 1], colResult[kMaxCells + 1];
  int written[2 * kMaxCells];
  int writtenCount = 0;
  // Scans the line of `length` cells from `first`, `stride` apart, into `out`.
  auto scan = [&](int first, int stride, int length, char* out) {
    char s[kMaxLine];
    int guarded = 0;
    for (int p = 0, at = first; p < length; ++p, at += stride) {
      const uint8_t k = kinds[at];
      s[p] = k < sizeof kLetters ? kLetters[k] : '?';
      if (cs[at].special != Special::none) guarded = p + 1;
    }
    const bool matched = scanline(s, length, movePosition, guarded, anywhere);
    if (matched) levelstatus.cascaders += 1;
    for (int p = 0, at = first; p < length; ++p, at += stride) {
      const char ch = s[p];
      const bool hit = matched && (ch == 'x' || ch == '1' || ch == 'w');
      out[at] = hit ? ch : '\0';
      if (hit) written[writtenCount++] = at;
    }
  };
  for (int col = 1; col <= cols; ++col) {
    if (lastMovedRow[col]) movePosition = lastMovedRow[col];
    if (colRun[col]) scan(cellAt(col, 1), 1, rows, colResult);
  }
  for (int row = 1; row <= rows; ++row) {
    if (lastMovedCol[row]) movePosition = lastMovedCol[row];
    if (rowRun[row]) scan(cellAt(1, row), rows, cols, rowResult);
  }
  // Merge, then the extra rules: a star candy only clears, and a line candy or a wrap candy
  // standing where a new one of its own sort would form simply fires. (Formed again in place, a
  // block of three by three wraps of one kind would match itself again after every pass, and
  // the board would never settle.) A written cell always takes a mark, so one written twice is
  // merged once.
  for (int w = 0; w < writtenCount; ++w) {
    const int i = written[w];
    if (mark(i) != Mark::none) continue;
    Mark m = mergeMark(rowRun[rowOf(i)] ? rowResult[i] : '\0',
                       colRun[columnOf(i)] ? colResult[i] : '\0');
    const Cell& c = cs[i];
    if (c.piece.special == Special::star) m = Mark::clear;
    if (m == Mark::line && c.special == Special::line) m = Mark::clear;
    if (m == Mark::wrap && c.special == Special::wrap) m = Mark::clear;
    mark(i) = m;
  }
  return armedCount;
}

}  // namespace meriwen

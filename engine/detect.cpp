// Match detection over the whole board: every column, then every row, scanned as strings;
// the results merged into `cellmarks`.
#include "engine/level.h"
#include "engine/linescan.h"

namespace meriwen {

void Level::buildpatterns() { patterns = makePatterns(); }

void Level::detectionpass() {
  const int n = cellCount();
  cellmarks.assign(static_cast<size_t>(n) + 1, "");
  levelstatus.cascadecount = 0;
  levelstatus.cascadedone = 0;
  if (patterns.empty()) buildpatterns();
  std::vector<char> rowResult(static_cast<size_t>(n) + 1, '\0');
  std::vector<char> colResult(static_cast<size_t>(n) + 1, '\0');
  // The move position starts matching nothing and carries over from line to line.
  movePosition = 0;
  auto charOf = [&](int i) {
    const CandyRef& p = cell(i).candy;
    const std::string& k = p ? p->ctypeid : cell(i).ctypeid;
    return k.empty() ? '.' : k[0];
  };
  auto scan = [&](const std::vector<int>& line, std::vector<char>& out) {
    ScanInput in;
    in.nocurrentmove = levelstatus.nocurrentmove;
    for (size_t p = 0; p < line.size(); ++p) {
      const Cell& c = cell(line[p]);
      in.line.push_back(charOf(line[p]));
      if (c.currentmove) movePosition = static_cast<int>(p) + 1;
      if (!c.special.empty()) in.guardedPosition = static_cast<int>(p) + 1;
    }
    in.movePosition = movePosition;
    const ScanResult r = scanline(in, patterns);
    if (r.matched) levelstatus.cascaders += 1;
    for (size_t p = 0; p < line.size(); ++p) {
      const char ch = r.line[p];
      if (ch == 'x' || ch == '1' || ch == 'w') out[static_cast<size_t>(line[p])] = ch;
    }
  };
  std::vector<int> line;
  for (int col = 1; col <= cols; ++col) {
    line.clear();
    for (int row = 1; row <= rows; ++row) line.push_back(cellAt(col, row));
    scan(line, colResult);
  }
  for (int row = 1; row <= rows; ++row) {
    line.clear();
    for (int col = 1; col <= cols; ++col) line.push_back(cellAt(col, row));
    scan(line, rowResult);
  }
  // Merge, then the extra rules: a star candy only clears, and a line candy or a wrap candy
  // standing where a new one of its own sort would form simply fires. (Formed again in place, a
  // block of three by three wraps of one kind would match itself again after every pass, and
  // the board would never settle.)
  for (int i = 1; i <= n; ++i) {
    std::string m = mergeMark(rowResult[static_cast<size_t>(i)], colResult[static_cast<size_t>(i)]);
    Cell& c = cell(i);
    c.currentmove = false;
    if (isMarked(m) && c.candy && c.candy->special == "4") m = "x";
    mark(i) = m;
  }
  for (int i = 1; i <= n; ++i) {
    if (mark(i) == "1" && cell(i).special == "1") mark(i) = "x";
    if (mark(i) == "L" && cell(i).special == "2") mark(i) = "x";
  }
}

}  // namespace meriwen

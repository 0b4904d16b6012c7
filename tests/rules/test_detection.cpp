// The detection pass against the plain line rules: on random boards (few kinds, so lines of
// three to nine form often, with specials, blockers, holes and moved pieces) the board's pass
// gives the marks and the count of matched lines that scanning every column and row with
// `scanline` and its patterns, and merging the results, gives; a third of them of any size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/board.h"
#include "engine/linescan.h"
#include "platform/random.h"

using namespace meriwen;

namespace {

// The pass written out from the line rules alone: columns bottom up, then rows left to right,
// the move position carried from line to line.
struct Expected {
  std::vector<Mark> marks;
  int matchedLines = 0;
};
Expected reference(const Board& b) {
  // The level's own patterns, built at its start.
  const std::vector<KindPatterns>& patterns = b.patterns();
  const int n = b.cellCount();
  std::vector<char> rowR(static_cast<size_t>(n) + 1, '\0'), colR(rowR);
  int movePosition = 0;
  Expected out;
  auto scan = [&](const std::vector<int>& cells, std::vector<char>& res) {
    std::string line;
    int guarded = 0;
    for (size_t p = 0; p < cells.size(); ++p) {
      const Cell& c = b.cell(cells[p]);
      line += letter(c.piece.ctypeid);
      if (c.currentmove) movePosition = static_cast<int>(p) + 1;
      if (c.special != Special::none) guarded = static_cast<int>(p) + 1;
    }
    const ScanResult r =
        scanline(ScanInput::of(line, movePosition, guarded, b.levelstatus.nocurrentmove), patterns);
    out.matchedLines += r.matched;
    for (size_t p = 0; p < cells.size(); ++p) {
      const char ch = r.line[p];
      if (ch == 'x' || ch == '1' || ch == 'w') res[static_cast<size_t>(cells[p])] = ch;
    }
  };
  for (int col = 1; col <= b.cols; ++col) {
    std::vector<int> cells;
    for (int row = 1; row <= b.rows; ++row) cells.push_back(b.cellAt(col, row));
    scan(cells, colR);
  }
  for (int row = 1; row <= b.rows; ++row) {
    std::vector<int> cells;
    for (int col = 1; col <= b.cols; ++col) cells.push_back(b.cellAt(col, row));
    scan(cells, rowR);
  }
  out.marks.assign(static_cast<size_t>(n) + 1, Mark::none);
  for (int i = 1; i <= n; ++i) {
    const Cell& c = b.cell(i);
    Mark m = mergeMark(rowR[static_cast<size_t>(i)], colR[static_cast<size_t>(i)]);
    if (isMarked(m) && c.piece.special == Special::star) m = Mark::clear;
    if (m == Mark::line && c.special == Special::line) m = Mark::clear;
    if (m == Mark::wrap && c.special == Special::wrap) m = Mark::clear;
    out.marks[static_cast<size_t>(i)] = m;
  }
  return out;
}

}  // namespace

TEST(DetectionPass, GivesTheMarksOfTheLineRulesOnRandomBoards) {
  plat::Random rnd(11);
  auto any = [&](int lo, int hi) { return static_cast<int>(rnd.random(lo, hi)); };
  const Special specials[] = {Special::line, Special::wrap, Special::star};
  const Kind others[] = {Kind::bomb, Kind::blocker, Kind::carrot, Kind::hole, Kind::none};
  int boardsWithLines = 0, placedSpecials = 0;
  for (int round = 0; round < 3000; ++round) {
    Board b(1);
    LevelDef def;
    def.id = "1";
    // Most rounds on a level's usual board, the others on any size up to the largest.
    if (round % 3 == 0) def.boardsize = {any(1, kMaxLine), any(1, kMaxLine)};
    b.setup("3", 1, def);
    // Two to four neighbouring kinds, any of the six.
    const int kinds = any(2, 4), firstKind = any(1, kPlainKinds - kinds + 1);
    for (int i = 1; i <= b.cellCount(); ++i) {
      const int roll = any(1, 100);
      const Kind k =
          roll <= 6 ? others[any(0, 4)] : plainKind(any(firstKind, firstKind + kinds - 1));
      const Special s = roll > 6 && roll <= 14 ? specials[any(0, 2)] : Special::none;
      b.lay(i, k, s, s == Special::line ? Axis::horizontal : Axis::none);
      b.cell(i).currentmove = any(1, 40) == 1;
    }
    b.levelstatus.nocurrentmove = any(0, 1) == 1;
    b.levelstatus.cascaders = 0;
    const Expected want = reference(b);
    b.detectionpass();
    ASSERT_EQ(b.cellmarks, want.marks) << "round " << round;
    ASSERT_EQ(b.levelstatus.cascaders, want.matchedLines) << "round " << round;
    for (int i = 1; i <= b.cellCount(); ++i) ASSERT_FALSE(b.cell(i).currentmove);
    boardsWithLines += want.matchedLines > 0;
    for (Mark m : want.marks) placedSpecials += m == Mark::line || m == Mark::bomb;
  }
  // The boards were busy enough to try the special rules, not only plain threes.
  EXPECT_GT(boardsWithLines, 2500);
  EXPECT_GT(placedSpecials, 1000);
}

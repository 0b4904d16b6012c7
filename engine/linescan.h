// The pure rules of match detection, over plain strings: scanning one line of the board for
// runs of three, four and five, and merging a cell's row and column results into its mark.
//
// A line string has one character per cell: a column from its bottom row up, a row from its
// left column rightwards. Positions are 1-based (position p is the p-th cell of the line).
#pragma once

#include <array>
#include <string>
#include <vector>

namespace meriwen {

// The run patterns of one kind, longest first: "aaaaa", "aaaa", "aaa".
using KindPatterns = std::array<std::string, 3>;
// For the six plain kinds in the order "a" to "f".
std::vector<KindPatterns> makePatterns();

struct ScanInput {
  std::string line;
  int movePosition = 0;        // 0 matches no position
  int guardedPosition = 0;     // 0 is none
  bool nocurrentmove = false;  // a pass after a refill: every position is allowed
};

struct ScanResult {
  std::string line;      // runs replaced by "x", with at most one "1" or "w"
  bool matched = false;  // the final line holds an "x"
};

ScanResult scanline(const ScanInput& in, const std::vector<KindPatterns>& patterns);

// The mark of one cell from its row result R and column result C ('\0' for none; otherwise
// 'x', '1' or 'w'). Returns "", "x", "1", "L" or "w".
std::string mergeMark(char rowResult, char colResult);

}  // namespace meriwen

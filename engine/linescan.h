// The pure rules of match detection, over lines of one character per cell: scanning one line
// of the board for runs of three, four and five, and merging a cell's row and column results
// into its mark.
//
// A line has one character per cell (the piece's kind: "a"…"f", "z", "~", "*", "-", "." for
// none): a column from its bottom row up, a row from its left column rightwards. Positions are
// 1-based (position p is the p-th cell of the line).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/codes.h"

namespace meriwen {

// The longest line a board may have, and the most cells.
constexpr int kMaxLine = 16;
constexpr int kMaxCells = kMaxLine * kMaxLine;

// The run patterns of one kind, longest first: "aaaaa", "aaaa", "aaa".
using KindPatterns = std::array<std::string, 3>;
// For the six plain kinds in the order "a" to "f".
std::vector<KindPatterns> makePatterns();

struct ScanInput {
  char line[kMaxLine] = {};
  int length = 0;
  int movePosition = 0;        // 0 matches no position
  int guardedPosition = 0;     // 0 is none
  bool nocurrentmove = false;  // a pass after a refill: every position is allowed
  // A line given as text (at most kMaxLine characters).
  static ScanInput of(std::string_view line, int movePosition, int guardedPosition,
                      bool nocurrentmove);
};

struct ScanResult {
  char line[kMaxLine] = {};  // runs replaced by "x", with at most one "1" or "w"
  int length = 0;
  bool matched = false;  // the final line holds an "x"
  std::string text() const { return std::string(line, static_cast<size_t>(length)); }
};

ScanResult scanline(const ScanInput& in, const std::vector<KindPatterns>& patterns);
// The same with the six plain kinds' own patterns (what `makePatterns` gives), in place: `s`
// holds `n` characters and becomes the result line; true when it holds an "x".
bool scanline(char* s, int n, int movePosition, int guardedPosition, bool nocurrentmove);

// The mark of one cell from its row result R and column result C ('\0' for none; otherwise
// 'x', '1' or 'w').
inline Mark mergeMark(char r, char c) {
  if (r == 'w' || c == 'w') return Mark::bomb;
  const bool hasR = r == 'x' || r == '1';
  const bool hasC = c == 'x' || c == '1';
  if (hasR && hasC) return Mark::wrap;
  const char one = hasR ? r : hasC ? c : '\0';
  if (one == 'x') return Mark::clear;
  if (one == '1') return Mark::line;
  return Mark::none;
}

}  // namespace meriwen

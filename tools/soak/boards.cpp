// The board generator.
#include "tools/soak/boards.h"

#include <algorithm>

#include "levelui/level.h"

namespace soak {

const std::vector<BoardToken>& boardTokens() {
  static const std::vector<BoardToken> tokens = {
      {"?", 64},    // a plain candy
      {"?H", 8},    // a line candy blasting its row
      {"?V", 8},    // … its column
      {"?W", 10},   // a wrap candy
      {"z", 4},     // a colour bomb
      {"?N", 4},    // a netted candy
      {"T", 2},     // a twirl
      {"I", 2},     // an icing
      {"C4", 1},    // a chick, fresh
      {"C1", 1},    // … one hit from free
      {"?B", 2},    // a bunny
      {"?NB", 1},   // a netted bunny
      {"?E", 1},    // an egg
      {"*", 2},     // a carrot (only where its column can bring it down)
      {"?T60", 1},  // a bomb
      // Mystery boxes, once they open: {"?M:1", …}, {"?M:EGG", …}, {"?M:LOCK", …}.
  };
  return tokens;
}

namespace {

// Whether a carrot in this column can reach the bottom (its bottom cell is no hole).
bool carrotfits(const meriwen::Level& lv, int col) {
  return !lv.board.cell(lv.board.cellAt(col, 1)).isBlackhole;
}

}  // namespace

std::vector<std::string> makeBoard(const meriwen::Level& lv, std::mt19937_64& rng) {
  const std::string kinds = "abcdef";
  const int palette = std::uniform_int_distribution<int>(3, 6)(rng);
  auto roll = [&](int n) { return std::uniform_int_distribution<int>(1, n)(rng); };
  int total = 0;
  for (const BoardToken& t : boardTokens()) total += t.weight;
  auto kind = [&] { return kinds[static_cast<size_t>(roll(palette) - 1)]; };
  auto draw = [&](int col) {
    std::string text;
    for (;;) {
      int w = roll(total);
      for (const BoardToken& t : boardTokens()) {
        if ((w -= t.weight) <= 0) {
          text = t.text;
          break;
        }
      }
      if (text != "*" || carrotfits(lv, col)) break;
    }
    const char k = kind();
    for (char& ch : text) {
      if (ch == '?') ch = k;
    }
    // Now and then pulp under it.
    if (roll(8) == 1) text += "/" + std::to_string(roll(3));
    return text;
  };
  // Cells by column and row from the bottom; holes stay holes.
  std::vector<std::vector<std::string>> grid(static_cast<size_t>(lv.board.cols) + 1,
                                             std::vector<std::string>(lv.board.rows + 1));
  std::vector<std::pair<int, int>> plain;  // cells holding a bare plain candy
  for (int col = 1; col <= lv.board.cols; ++col) {
    for (int row = 1; row <= lv.board.rows; ++row) {
      std::string& t = grid[static_cast<size_t>(col)][static_cast<size_t>(row)];
      t = lv.board.cell(lv.board.cellAt(col, row)).isBlackhole ? std::string("-") : draw(col);
      if (t.size() == 1 && t[0] >= 'a' && t[0] <= 'f') plain.emplace_back(col, row);
    }
  }
  // One board in six walls an item in: a chick, a candy or a twirl whose every neighbour that is
  // no hole is a blocker, so only the blockers' going (or a pair of colour bombs) reaches it.
  if (roll(6) == 1) {
    const int col = roll(lv.board.cols), row = roll(lv.board.rows);
    if (!lv.board.cell(lv.board.cellAt(col, row)).isBlackhole) {
      static const char* const inside[] = {"C4", "C1", "?", "?N", "T"};
      static const char* const walls[] = {"T", "I", "C4", "C1"};
      std::string item = inside[roll(5) - 1];
      const char k = kind();
      for (char& ch : item) {
        if (ch == '?') ch = k;
      }
      grid[static_cast<size_t>(col)][static_cast<size_t>(row)] = item;
      std::erase(plain, std::pair{col, row});
      for (int c = std::max(1, col - 1); c <= std::min(lv.board.cols, col + 1); ++c) {
        for (int r = std::max(1, row - 1); r <= std::min(lv.board.rows, row + 1); ++r) {
          if ((c == col && r == row) || lv.board.cell(lv.board.cellAt(c, r)).isBlackhole) continue;
          grid[static_cast<size_t>(c)][static_cast<size_t>(r)] = walls[roll(4) - 1];
          std::erase(plain, std::pair{c, r});
        }
      }
    }
  }
  // One board in four has a keyhole with one to three keys, one in ten its star candy.
  auto take = [&]() -> std::string* {
    if (plain.empty()) return nullptr;
    const size_t i = static_cast<size_t>(roll(static_cast<int>(plain.size())) - 1);
    const auto [col, row] = plain[i];
    plain.erase(plain.begin() + static_cast<long>(i));
    return &grid[static_cast<size_t>(col)][static_cast<size_t>(row)];
  };
  if (roll(4) == 1 && plain.size() >= 4) {
    *take() += "X";
    for (int k = roll(3); k > 0; --k) *take() += "K";
  } else if (roll(10) == 1) {
    if (std::string* t = take()) *t += "S";
  }
  std::vector<std::string> rows;
  for (int row = lv.board.rows; row >= 1; --row) {
    std::string line;
    for (int col = 1; col <= lv.board.cols; ++col) {
      if (!line.empty()) line += ' ';
      line += grid[static_cast<size_t>(col)][static_cast<size_t>(row)];
    }
    rows.push_back(line);
  }
  return rows;
}

}  // namespace soak

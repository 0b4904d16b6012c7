// The board generator.
#include "tools/soak/boards.h"

#include "levelui/level.h"

namespace soak {

const std::vector<BoardToken>& boardTokens() {
  static const std::vector<BoardToken> tokens = {
      {"?", 64},   // a plain candy
      {"?H", 8},   // a line candy blasting its row
      {"?V", 8},   // … its column
      {"?W", 10},  // a wrap candy
      {"z", 4},    // a colour bomb
  };
  return tokens;
}

std::vector<std::string> makeBoard(const meriwen::Level& lv, std::mt19937_64& rng) {
  const std::string kinds = "abcdef";
  const int palette = std::uniform_int_distribution<int>(3, 6)(rng);
  int total = 0;
  for (const BoardToken& t : boardTokens()) total += t.weight;
  auto draw = [&] {
    int w = std::uniform_int_distribution<int>(1, total)(rng);
    std::string text;
    for (const BoardToken& t : boardTokens()) {
      if ((w -= t.weight) <= 0) {
        text = t.text;
        break;
      }
    }
    const char kind =
        kinds[static_cast<size_t>(std::uniform_int_distribution<int>(0, palette - 1)(rng))];
    for (char& ch : text) {
      if (ch == '?') ch = kind;
    }
    return text;
  };
  std::vector<std::string> rows;
  for (int row = lv.rows; row >= 1; --row) {
    std::string line;
    for (int col = 1; col <= lv.cols; ++col) {
      if (!line.empty()) line += ' ';
      line += lv.cell(lv.cellAt(col, row)).isBlackhole ? std::string("-") : draw();
    }
    rows.push_back(line);
  }
  return rows;
}

}  // namespace soak

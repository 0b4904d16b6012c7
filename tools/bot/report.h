// The wins table: for every level and mode the bot played, won or lost, the moves and time it
// used against the limits, and the best progress it reached; the levels it won in no mode, each
// with the catalogue's own doubts about it. As text (a grid, the games one a line, the summary)
// and as JSON.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/bot/play.h"

namespace bot {

struct TableRun {
  std::vector<GameResult> games;      // one a level and mode: the won or the best lost game
  std::vector<GameResult> foresight;  // second opinions on the levels won in no mode
  std::map<int, std::vector<std::string>> doubts;  // level → the catalogue's winnability doubts
  std::string settings;                            // how the bot played, in words
  double wallSeconds = 0;
  int workers = 0;
};

// Levels of `games` won in no mode they were played in, in level order.
std::vector<int> wonInNoMode(const std::vector<GameResult>& games);

// The grid (levels down, modes across), the games one a line and the summary.
std::string tableText(const TableRun& run);
// The short form printed at the end of a run: the grid and the summary.
std::string summaryText(const TableRun& run);
std::string tableJson(const TableRun& run);

// The mode's label as the game shows it ("RELAX", "EASY", …).
const char* modeLabel(int mode);

}  // namespace bot

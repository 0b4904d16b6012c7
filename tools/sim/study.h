// A study: levels × modes × bots × games, every game's seeds derived from one master seed, and
// what the games came to, per level, mode and bot (the win rate with its 95 % Wilson interval,
// swaps and time used, the final score, the objectives done at a loss, reshuffles, the longest
// settle), the skill spread of each level and mode (mcts's win rate less random's) and each
// page's win rates by bot. A study may be played in shards (every N-th game from the K-th); the
// shards' game lists join into the files one run writes, byte for byte.
//
// Files of a study folder: settings.json (what was played), games.csv (one game a line),
// study.csv and study.json (the table), pages.txt (the pages by bot, in words), band.txt (the
// levels whose greedy win rate lies outside its band, tools/sim/tune.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/bot/bots.h"
#include "tools/sim/rulesgame.h"
#include "tools/sim/verify.h"

namespace sim {

struct Settings {
  std::vector<int> levels, modes;
  std::vector<bot::BotKind> bots;
  int games = 100;    // per level, mode and bot
  uint64_t seed = 1;  // the master seed
  int verify = 100;   // one game in this many is also played in the real game (0: none), and
                      // always the first of each level, mode and bot
  int maxMoves = 200;
  int thinkMs = 0;
  bot::BotOptions options;
  int shard = 1, shards = 1;  // this part: every `shards`-th game from the `shard`-th
  std::string catalogue;      // the catalogue file played, as given; empty: the shipped one
};

// One game of the study, as the plan lays it out.
struct Planned {
  long index = 0;  // its place in the whole study
  int level = 0, mode = 0;
  bot::BotKind bot = bot::BotKind::greedy;
  int game = 0;  // its number among the games of its level, mode and bot
  uint64_t seed = 0;
  bool verify = false;
};

// Plain data (workers hand it over in shared memory).
struct GameRecord {
  Planned plan;
  GameOutcome rules;
  VerifyOutcome real;  // when plan.verify
  bool done = false;
};

// Every game of the study, in order; `mine` keeps only this shard's.
std::vector<Planned> plan(const Settings& s, bool mine);
GamePlan planOf(const Settings& s, const Planned& p);

// settings.json: the text, and reading it back (false with `error` set when it is not one).
std::string settingsJson(const Settings& s);
bool readSettings(const std::filesystem::path& file, Settings& s, std::string* error);
// games.csv, and reading its lines back into records in plan order.
std::string gamesCsv(const std::vector<GameRecord>& games);
bool readGames(const std::filesystem::path& file, const Settings& s, std::vector<GameRecord>& out,
               std::string* error);

// Writes settings.json, games.csv, study.csv, study.json and pages.txt for `games` (sorted by
// plan index first); false with `error` on a file that could not be written.
bool writeStudy(const std::filesystem::path& dir, const Settings& s, std::vector<GameRecord> games,
                std::string* error);
// pages.txt's text: each page's win rate by bot and mode, and whether random < greedy < mcts.
std::string pagesText(const Settings& s, const std::vector<GameRecord>& games);

// The 95 % Wilson score interval of `wins` in `n`.
struct Interval {
  double low = 0, high = 0;
};
Interval wilson(long wins, long n);

// "random,greedy,mcts".
bool parseBots(const std::string& text, std::vector<bot::BotKind>& out);

}  // namespace sim

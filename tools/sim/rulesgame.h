// One simulated game on the rules alone (QuickPlay): a level in a mode, a bot and a seed. The
// board is set up as the game sets it up for that seed; the bot picks a swipe on every settled
// board; a clock of play advances by the bot's thinking time and an estimate of each move's
// settle, ticking the level timer and the bombs each second as the game does; a board left
// without a move waits for the game's possible-move check and is reshuffled. The game ends won,
// lost, given up (too many moves) or stuck.
//
// The clock is an estimate: the game's praise reseeds the rules' stream from the whole seconds
// of its own clock, so a game replayed through the real game draws other refills from its first
// praise on (tools/sim/verify.h compares each of its moves with the rules instead).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/LevelDef.h"
#include "engine/board.h"
#include "tools/bot/bots.h"
#include "tools/bot/play.h"

namespace sim {

struct GamePlan {
  int level = 1, mode = 1;
  bot::BotKind bot = bot::BotKind::greedy;
  uint64_t seed = 1;
  bot::BotOptions options;
  int maxMoves = 200;  // the bot gives up after these many moves
  int thinkMs = 0;     // the bot's glance at the board before each swipe
  // When given, the bot's answers in the order it gave them (a replay) in place of the bot.
  const std::vector<meriwen::Board::Swipe>* script = nullptr;
};

// What a game came to, in whole numbers only, so that it is written and read back exactly.
struct GameOutcome {
  bot::Outcome outcome = bot::Outcome::fault;
  int swaps = 0;          // moves the game counted
  long playMs = 0;        // the clock of play at the end
  long score = 0;         // the score at the end (a won level's with its encore)
  int progress = 0;       // the objectives done at the end, in millionths (1,000,000 when won)
  int reshuffles = 0;     // boards left without a move and shuffled
  int longestSettle = 0;  // the most lines one move cleared, its refills' included
  int refused = 0;        // swipes the bot chose that the rules did not let stand
};

struct PlayedGame {
  GameOutcome outcome;
  // Every answer of the bot in turn: the swipes made, those the rules refused, and cell 0 where
  // it saw no move.
  std::vector<meriwen::Board::Swipe> choices;
};

// The settle the clock counts for a move that cleared `lines` lines in all.
long settleMs(int lines);

PlayedGame playRules(const meriwen::LevelDef& def, const GamePlan& plan);

// The bot's own stream for a game seed (not the board's).
uint64_t botSeed(uint64_t gameSeed);

}  // namespace sim

// One game of the bot: a level in a mode with one seed, played in the real game headless as the
// program sets it up (the soak's session), through the real input path: after every settled
// board it swipes the move its look-ahead chose (tools/bot/chooser.h), until the level is won or
// lost, or the bot gives up. It reads the board as a player sees it and never changes it. The
// game is a script as it was played, so `meriwen --headless --seed N --script FILE` plays it
// again exactly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/board.h"
#include "tools/bot/chooser.h"
#include "tools/bot/progress.h"

namespace bot {

enum class Outcome : uint8_t {
  won,
  outofswaps,  // the swap limit ran out
  outoftime,   // the time limit ran out
  gaveup,      // no limit ended the level within the bot's most moves
  stuck,       // no move, and the reshuffles brought none
  fault,       // the game misbehaved (the note says how)
};
const char* outcomeName(Outcome o);

struct GamePlan {
  int mode = 1, level = 1;
  uint64_t seed = 1;
  ChooserOptions chooser;
  int maxMoves = 200;  // the bot gives up after these many moves
  int thinkMs = 0;     // virtual time before each swipe (a player's glance at the board)
};

// Plain data, so that worker processes can hand it over in shared memory.
struct GameResult {
  int mode = 0, level = 0;
  uint64_t seed = 0;
  int seeds = 1;  // the seeds played for its level and mode, this one among them
  bool foresight = false;
  Outcome outcome = Outcome::fault;
  int moves = 0;                       // swipes that the game took
  int refused = 0;                     // swipes the look-ahead chose but the game did not take
  double seconds = 0;                  // virtual time from the start of play to the end
  int movelimit = -1, timelimit = -1;  // the limits as the mode scaled them
  int movesleft = -1, timeleft = -1;   // what was left of them at the end
  long score = 0;
  Progress best;  // the best progress seen (the end's, for a won game)
  char note[160] = {};
  // The first move after which the game's settled board was not the one the rules alone reach
  // for it (QuickPlay out of step with the game), or "".
  char divergence[160] = {};
};

struct Played {
  GameResult result;
  std::vector<std::string> script;  // the driver commands as they were played
};

Played playgame(const GamePlan& plan);

// Where the game's settled board differs from the one the rules alone reached for the same move:
// the score, or the first cell and what differs there; "" when they agree.
std::string difference(const meriwen::Board& game, const meriwen::Board& rules);

// The reproduction file of a game: what happened, how to run it, and its script.
std::string scriptFile(const GamePlan& plan, const Played& played);

}  // namespace bot

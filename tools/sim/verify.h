// A simulated game checked against the real game: the same bot with the same seeds plays the
// level through the real game headless (the program's own set-up, its real touch input), and
// every move's settled board is compared with the one the rules alone reach from the board
// before it, given the second the game's praise read. The script as played is kept, so that
// `meriwen --headless --seed N --script FILE` plays the game again.
#pragma once

#include <string>
#include <vector>

#include "tools/bot/play.h"
#include "tools/sim/rulesgame.h"

namespace sim {

struct VerifyOutcome {
  bot::Outcome outcome = bot::Outcome::fault;  // the real game's end
  int swaps = 0;
  long score = 0;
  long playMs = 0;
  int compared = 0;          // moves whose settled boards were compared
  int agreed = 0;            // of them, those where the game and the rules alone agreed
  int firstDivergence = 0;   // the first move where they did not (0: none)
  long longestSettleMs = 0;  // the longest settle of a move in the game, in virtual time
  char note[128] = {};       // what differed first, or why the game stopped
};

struct Verified {
  VerifyOutcome outcome;
  std::vector<std::string> script;  // the driver commands as they were played
};

Verified verifyGame(const GamePlan& plan);

// The game's script as a file: what happened, how to play it again, and the commands.
std::string verifiedScript(const GamePlan& plan, const Verified& v);

}  // namespace sim

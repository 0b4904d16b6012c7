// A simulated game checked against the real game: the same bot with the same seeds plays the
// level through the real game headless (the program's own set-up, its real touch input), and
// every move's settled board is compared with the one the rules alone reach from the board
// before it, given the second the game's praise read. The game is kept as a replay: its seed and
// its inputs, each at its frame (`at FRAME`), which `meriwen --replay FILE` plays again in the
// window and `meriwen --headless --replay FILE` headless, to the same board and score.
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
  std::vector<std::string> replay;  // the inputs, each after the `at FRAME` it came at
  std::string dump;                 // the scenario driver's dump of the game's last frame
};

Verified verifyGame(const GamePlan& plan);

// The game's replay file: what happened, its seed and its inputs.
std::string verifiedReplay(const GamePlan& plan, const Verified& v);

}  // namespace sim

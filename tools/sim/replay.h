// Replays of the simulator's games. A game checked in the real game is kept as a replay file,
// its seed and its inputs at their frames (`meriwen --replay FILE`, tools/sim/verify.h). A
// game on the rules alone is kept as its seeds, level, mode, bot settings and its swipes with the
// clock of play at each; `meriwen_sim replay FILE` plays those swipes again on the rules and
// checks that the game ends as it did.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/LevelDef.h"
#include "tools/sim/study.h"

namespace sim {

// "7-3-greedy-4-TAG.txt": level, mode, bot, game number and what the replay is of.
std::string replayName(const Planned& p, const std::string& tag);

// Plays the game of `p` again on the rules and writes its replay into `dir`.
bool writeRulesReplay(const std::filesystem::path& dir, const Settings& s, const Planned& p,
                      const std::vector<meriwen::LevelDef>& levels, const std::string& tag);

// Plays a rules replay's swipes again: "" when the game ends as the file says, else what differs.
std::string checkRulesReplay(const std::filesystem::path& file,
                             const std::vector<meriwen::LevelDef>& levels);

}  // namespace sim

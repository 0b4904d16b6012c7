// The game's whole part of a scenario run: its commands (start, setboard, swipe, settle, play)
// on the driver, and the `dump` line — the screen, the shell's state, the texts and controls on
// screen, the latest sounds and the level. The program and the tests hand in the headless mixer
// when the game plays on one, so the game itself never asks which mixer it has.
#pragma once

#include <memory>

#include <nlohmann/json_fwd.hpp>

namespace meriwen {
class Game;
}
namespace plat {
class VirtualMixer;
}

namespace scenario {

class Driver;
class Invariants;

// Adds the game's commands and its dump to `driver`, and returns the invariants the commands keep
// track for (`check`). `mixer` (may be null) is the mixer the game plays on, when it is the
// headless one: `dump` then lists the latest plays under "sounds".
std::shared_ptr<Invariants> addGameCommands(meriwen::Game& game, Driver& driver,
                                            const plat::VirtualMixer* mixer = nullptr);
// Writes the game's state into `out`, as `dump` prints it.
void dumpGame(const meriwen::Game& game, const plat::VirtualMixer* mixer, nlohmann::json& out);

}  // namespace scenario

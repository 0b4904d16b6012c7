// The game's own scenario commands (start, setboard, swipe, settle, play) and the level's part
// of `dump`.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/codes.h"

namespace meriwen {
class Game;
class Level;
}  // namespace meriwen

namespace scenario {

class Driver;

class Invariants;

// Adds start, setboard, swipe, settle, play and check; the invariants they keep track for are
// returned (the soak reads what the settles have shown).
std::shared_ptr<Invariants> addLevelCommands(meriwen::Game& game, Driver& driver);
// Writes the level's state into `out` (only while a level is loaded).
void dumpLevel(const meriwen::Level& level, nlohmann::json& out);

// Parses one `setboard` token; false when it is not one of a…f, aH/aV, aW, z, -.
struct BoardToken {
  meriwen::Kind kind = meriwen::Kind::none;  // a plain kind, a colour bomb, or a kept hole
  meriwen::Special special = meriwen::Special::none;
  meriwen::Axis direction = meriwen::Axis::none;
};
bool parseBoardToken(const std::string& token, BoardToken& out);

// Lays a board: one text per row, top row first, tokens separated by spaces. Returns "" or why
// the board was refused (nothing is changed then).
std::string applyBoard(meriwen::Level& level, const std::vector<std::string>& rows);
// Whether the board is idle with no refill or pass pending (a won level's encore counts as
// pending until it ends).
bool boardSettled(const meriwen::Level& level);
// The `settle` command: one frame, then frame by frame until the board has settled, for at most
// `kSettleFrames` more (60 s). `eachFrame`, when given, runs after every frame and stops the
// wait early by answering false ("stopped"). Returns "" once settled, or why not.
constexpr int kSettleFrames = 3600;
std::string settle(meriwen::Game& game, const std::function<bool()>& eachFrame = nullptr);

}  // namespace scenario

// The game's own scenario commands (start, setboard, swipe, settle, play) and the level's part
// of `dump`.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/codes.h"
#include "engine/laycell.h"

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

// A board read from `setboard`'s rows: each cell with what it lays, in reading order.
using LaidBoard = std::vector<std::pair<int, meriwen::LaidCell>>;
// Reads the rows (top row first, one token a cell, tokens separated by spaces; tokens in
// tools/scenario/boardtokens.h) of a board of `cols` × `rows`; returns "" or why not, naming the
// row, its line of the script (`lines`, when known), the cell and the reason.
std::string readBoard(const std::vector<std::string>& rowsText, const std::vector<int>& lines,
                      int cols, int rows, LaidBoard& out);
// Lays a board on the level. Returns "" or why the board was refused (nothing is changed then):
// a token that is no piece, a hole where the level has none or none where it has one, keys
// without their keyhole, two keyholes, ….
std::string applyBoard(meriwen::Level& level, const std::vector<std::string>& rows,
                       const std::vector<int>& lines = {});
// The board in `setboard`'s tokens, top row first (the dump's `layout`).
std::vector<std::string> layoutRows(const meriwen::Level& level);
// Whether the board is idle with no refill or pass pending (a won level's encore counts as
// pending until it ends).
bool boardSettled(const meriwen::Level& level);
// The `settle` command: one frame, then frame by frame until the board has settled, for at most
// `kSettleFrames` more (60 s). `eachFrame`, when given, runs after every frame and stops the
// wait early by answering false ("stopped"). Returns "" once settled, or why not.
constexpr int kSettleFrames = 3600;
std::string settle(meriwen::Game& game, const std::function<bool()>& eachFrame = nullptr);

}  // namespace scenario

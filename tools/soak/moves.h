// The moves a player can make on a settled board: every swipe that swaps two pieces into a
// line of three or more, or into a special combination.
#pragma once

#include <string>
#include <vector>

#include "engine/codes.h"

namespace meriwen {
class Board;
class Level;
}  // namespace meriwen

namespace soak {

struct Move {
  int cell = 0;
  std::string dir;  // "left", "right", "up" or "down", as the `swipe` command takes it
};

// In cell order, and for each cell right, down, left, up (the order of the game's own hint).
std::vector<Move> legalMoves(const meriwen::Level& level);
// Whether the run of equal plain kinds (`kinds`, by cell number) through `n` is three long or
// more along one axis.
bool inLine(const meriwen::Board& board, const std::vector<meriwen::Kind>& kinds, int n);
// The cell a swipe of `cell` towards `dir` swaps with, or 0 off the board.
int neighbour(const meriwen::Level& level, int cell, const std::string& dir);

}  // namespace soak

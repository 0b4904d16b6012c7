// LevelDef: one level of the catalogue, exactly as the catalogue file stores it, plus the one
// field (`netnumber`) that only the level's working copy uses. Plain data with value semantics:
// copying a LevelDef copies every list. Cell numbers count column by column from the left and,
// inside a column, from the bottom row up: cell = (column - 1) * rows + row, so on the 9 x 11
// board cell 1 is bottom left, 11 top left, 12 the bottom of column 2 and 99 top right.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace meriwen {

// Every catalogue level is played on this board with these tiles.
inline constexpr int kBoardCols = 9;
inline constexpr int kBoardRows = 11;
inline constexpr int kTileSize = 34;

// Dark pulp under one cell: 1 to 3 layers in the catalogue.
struct PulpCell {
  int cell = 0;
  int layers = 0;
  bool operator==(const PulpCell&) const = default;
};

// The keys of a level: the keyhole cell (one entry) and the cells whose candies carry a key.
// Both lists are empty when the level has no keys.
struct KeyCells {
  std::vector<int> keyhole;
  std::vector<int> keys;
  bool operator==(const KeyCells&) const = default;
};

struct LevelDef {
  std::string id;  // caption shown in the HUD title ("1", ...)
  std::array<int, 2> boardsize{kBoardCols, kBoardRows};  // columns, rows
  std::array<int, 2> tilesize{kTileSize, kTileSize};     // tile width, height in points
  std::vector<int> blackhole;                            // holes
  std::vector<PulpCell> jelly;                           // dark pulp
  std::vector<int> ing;                                  // carrots
  std::vector<int> twirl;                                // twirl blockers
  std::vector<int> icing;                                // icing blockers
  std::vector<int> lock;                                 // candies under a net
  std::vector<int> mystery;                              // mystery boxes
  std::vector<int> worm;                                 // chicks
  KeyCells key;                                          // keyhole and keys
  std::vector<int> bomb;                                 // bombs
  std::vector<int> bear;                                 // bunnies
  int egg = 0;         // mystery boxes hiding an Easter egg; more than `mystery` holds means none
  int movesleft = -1;  // swaps allowed, -1 for no limit
  int expires = -1;    // time limit in seconds, -1 for none
  int scorecap = -1;   // score to reach, -1 for none

  // Working copy only: nets of the running level, `lock` cells at the start plus every net a
  // mystery box or a bomb adds during play. The catalogue never stores it.
  int netnumber = 0;

  bool operator==(const LevelDef&) const = default;
};

}  // namespace meriwen

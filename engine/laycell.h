// What the scenario driver's `setboard` lays in one cell, as the rules keep it, and what a board
// holds of each item (the counters of the level status follow from it). Plain data: the driver
// turns its tokens into `LaidCell`s and back (tools/scenario/boardtokens.h), `Board::laycell`
// puts one on the board, `Board::relaid` brings the counters in line with the board laid, and the
// invariants compare the counters with `Board::items`.
#pragma once

#include <vector>

#include "engine/codes.h"
#include "engine/records.h"

namespace meriwen {

struct LaidCell {
  // The Cell's content. A keyhole keeps its hidden kind in `ctypeid` and `iskeyhole` (its piece
  // is a "~"); twirls, icings and chicks are "~" with their flag, a carrot "*" with `eng`.
  CellContent content;
  Axis direction = Axis::none;  // a line candy's axis
  Item theitem = Item::none;    // what a mystery box holds
  bool bomb = false;            // a counting bomb on the candy
  int bombvalue = 0;            // its seconds
  int pulp = 0;                 // layers of dark pulp under the cell

  bool operator==(const LaidCell&) const = default;
};

// What the board holds of each item, read the way the end-of-level check reads it, with the
// cells of each in cell order.
struct BoardItems {
  std::vector<int> carrots, nets, chicks, bunnies, eggs, keys, twirls;
  std::vector<int> keyholes, stars;
  int pulp = 0;  // layers under the cells
  // Pulp units the dark pulp objective still counts: the layers and 4 for every twirl.
  int pulpunits() const { return pulp + 4 * static_cast<int>(twirls.size()); }
};

}  // namespace meriwen

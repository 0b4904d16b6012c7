// Blockers, as the rules see them: dark pulp under the cells (each hit takes one layer, worth
// 500 points), and the placement and hits of twirls, icings and nets.
#include "engine/board.h"

namespace meriwen {

void Board::hitpulp(int n) {
  if (!validCell(n)) return;
  Cell& c = cell(n);
  if (c.pulp <= 0) return;
  levelstatus.scorebuffer += 500;
  levelstatus.jellysound += 1;
  c.pulp -= 1;
  events.emplace_back(ev::PulpHit{n, c.pulp, levelstatus.jellysound <= levelstatus.jellysoundmax});
}

// Twirls, icings and chicks next to cleared cells are hit (not in place yet: nothing is hit).
void Board::hitblockers() {}

}  // namespace meriwen

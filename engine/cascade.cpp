// The refill: pieces above each gap fall into it, new random pieces drop in from above for the
// cells that stay empty, and when every awaited animation has reported the next resolution pass
// runs, so chains go on until a pass finds nothing.
#include <algorithm>

#include "engine/board.h"

namespace meriwen {

void Board::docascade() {
  levelstatus.cascading = true;
  const int count = cellCount();
  Cell* const cs = cells.data();
  // Column by column from the bottom. A piece that falls leaves its cell empty, and every cell
  // between a gap and the piece that falls into it is empty or a hole, so the next gap's piece
  // is looked for above the last one taken.
  for (int first = 1; first <= count; first += rows) {
    const int top = std::min(first + rows - 1, count);
    int above = first;  // where the search for the next falling piece starts, at the lowest
    for (int n = first; n <= top; ++n) {
      Cell& gap = cs[n];
      if (gap.ctypeid != Kind::none || gap.isBlackhole || gap.eng) continue;
      int source = 0;
      for (int i = std::max(n + 1, above); i <= top; ++i) {
        if (cs[i].ctypeid != Kind::none && !cs[i].isBlackhole) {
          source = i;
          break;
        }
      }
      if (source) {
        above = source + 1;
        // The first piece above falls into the gap.
        Cell& from = cs[source];
        gap.piece = from.piece;
        gap.copyContentFrom(gap.piece);
        // The keyhole's Cell keeps the kind hidden under it (its piece reads as a blocker).
        if (gap.iskeyhole != Kind::none) gap.ctypeid = gap.iskeyhole;
        from.clearContent();
        from.piece = Piece{};
        gap.piece.index = n;
        events.emplace_back(ev::Fell{n, source});
      } else {
        above = top + 1;
        // A new piece enters from above the board, of any kind; the cell holds what it brings
        // and nothing of what stood there before.
        gap.clearContent();
        Piece& p = newpiece(n, true);
        gap.copyContentFrom(p);
        events.emplace_back(ev::Dropped{n});
      }
    }
  }
}

void Board::cascadeprogress() {
  LevelStatus& s = levelstatus;
  s.cascadedone += 1;
  if (s.cascadecount > 0 && s.cascadedone >= s.cascadecount) {
    for (Mark& m : cellmarks) m = Mark::none;
    s.cascadecount = 0;
    s.cascadedone = 0;
    resolvematches(false);
  }
}

}  // namespace meriwen

// The refill: pieces above each gap fall into it, new random pieces drop in from above for the
// cells that stay empty, and when every awaited animation has reported the next resolution pass
// runs, so chains go on until a pass finds nothing.
#include "engine/board.h"

namespace meriwen {

void Board::docascade() {
  levelstatus.cascading = true;
  for (int n = 1; n <= cellCount(); ++n) {
    Cell& gap = cell(n);
    if (gap.ctypeid != Kind::none || gap.isBlackhole || gap.eng) continue;
    const int col = columnOf(n);
    int source = 0;
    for (int row = rowOf(n) + 1; row <= rows; ++row) {
      const int i = cellAt(col, row);
      if (cell(i).ctypeid != Kind::none && !cell(i).isBlackhole) {
        source = i;
        break;
      }
    }
    if (source) {
      // The first piece above falls into the gap.
      Cell& from = cell(source);
      gap.piece = from.piece;
      gap.copyContentFrom(gap.piece);
      // The keyhole's Cell keeps the kind hidden under it (its piece reads as a blocker).
      if (gap.iskeyhole != Kind::none) gap.ctypeid = gap.iskeyhole;
      from.clearContent();
      from.piece = Piece{};
      gap.piece.index = n;
      events.emplace_back(ev::Fell{n, source});
    } else {
      // A new piece enters from above the board, of any kind; the cell holds what it brings and
      // nothing of what stood there before.
      gap.clearContent();
      Piece& p = newpiece(n, true);
      gap.copyContentFrom(p);
      events.emplace_back(ev::Dropped{n});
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

// Clearing a cell, as the rules see it: a piece is cleared at most once; a fired piece is worth
// 1,000 points; the pulp under the piece loses a layer at once; a piece that leaves with an
// animation ends with `finishclear`, which hands over the key, bunny or egg it carried and, for
// a net that fell off its candy (the candy stays), gives 150 points and reports to the refill's
// counting. Bunnies and eggs that are set free leave at once.
#include "engine/board.h"

namespace meriwen {

void Board::clearcell(int n, Mark m) {
  if (!validCell(n)) return;
  Piece& piece = cell(n).piece;
  if (piece.procdel) return;
  piece.procdel = true;
  piece.bomb = false;  // its countdown stops
  if (m != Mark::clear) {
    // Removed at once: a new special forms here, or a box or bomb is being replaced.
    events.emplace_back(ev::Cleared{n, m, false, levelstatus.matchpitch, piece});
    handover(n);
    events.emplace_back(ev::Finished{n});
    hitpulp(n);
    return;
  }
  levelstatus.matchsound += 1;
  const bool loud = levelstatus.matchsound <= levelstatus.matchsoundmax;
  cell(n).special = Special::none;
  const bool fired = piece.wasspecial != Fired::none;
  if (fired) levelstatus.scorebuffer += 1000;
  events.emplace_back(ev::Cleared{n, Mark::clear, loud, levelstatus.matchpitch, piece});
  // A bunny or an egg set free goes at once (its flight is its own).
  const bool netted = piece.outtype == Outtype::lock;
  const bool quiet = !fired && !netted && piece.outtype != Outtype::twirl &&
                     piece.outtype != Outtype::balloonpop &&
                     ((piece.isbear && !piece.islock && !piece.iskey) || piece.isegg);
  if (quiet) finishclear(n, false);
  hitpulp(n);
}

void Board::finishclear(int n, bool netted) {
  if (!validCell(n)) return;
  if (!netted) {
    handover(n);
    events.emplace_back(ev::Finished{n});
  } else {
    Piece& p = cell(n).piece;
    p.outtype = Outtype::shrink;
    p.procdel = false;
    levelstatus.scorebuffer += 150;
    cascadeprogress();
  }
  mark(n) = Mark::none;
}

void Board::handover(int n) {
  Piece& p = cell(n).piece;
  if (p.iskey) {
    p.iskey = false;
    cell(n).iskey = false;
    events.emplace_back(ev::KeyTaken{n});
  }
  if (p.isbear) {
    p.isbear = false;
    cell(n).isbear = false;
    levelstatus.scorebuffer += 50;
    events.emplace_back(ev::BunnyFreed{n, p.wastypeid});
    recountbunnies();
  }
  if (p.isegg) {
    p.isegg = false;
    cell(n).isegg = false;
    levelstatus.scorebuffer += 100;
    events.emplace_back(ev::EggFound{n, p.wastypeid});
    recounteggs();
  }
}

}  // namespace meriwen

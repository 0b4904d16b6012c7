// Collectibles as the rules see them: carrots, which are collected when they stand on the bottom
// cell of their column after a pass with activity (1,000 points each, in column order); chicks,
// which three hits weaken and the fourth frees; bunnies and Easter eggs, candies of their kind
// that set their bunny or egg free when they are cleared (content/clearcell.cpp hands them
// over). Placing each, and the counters they feed (`ingdone`, `bearcount`, `eggcount`).
#include "engine/board.h"

namespace meriwen {

namespace {
// Whether an item may go into the cell: it is on the board and no hole.
bool placeable(const Board& b, int n) { return b.validCell(n) && !b.cell(n).isBlackhole; }
}  // namespace

// A fresh piece of the content `content` in `n`, which its Cell shares; the cell's pulp stays.
// The piece that stood there goes, whether or not one did (`replace` only says so).
void Board::putpiece(int n, const CellContent& content) {
  Cell& c = cell(n);
  const bool immune = c.isimmune;
  c.clearContent();
  c.copyContentFrom(content);
  Piece& p = newpiece(n, true);
  static_cast<CellContent&>(p) = content;
  p.ctypeid = c.ctypeid;
  // A chick changing its strength keeps the hit it took in this pass.
  c.isimmune = p.isimmune = immune && content.isworm > 0;
}

// [carrots] --------------------------------------------------------------------------------------

void Board::placecarrot(int n, bool) {
  if (!placeable(*this, n)) return;
  CellContent carrot;
  carrot.ctypeid = Kind::carrot;
  carrot.eng = true;
  putpiece(n, carrot);
  events.emplace_back(ev::Placed{n, Placement::carrot});
}

void Board::placecarrots() {
  for (int n : def.ing) placecarrot(n, true);
}

void Board::collectcarrots() {
  LevelStatus& s = levelstatus;
  for (int n : layout.bottom) {
    if (!validCell(n) || !cell(n).eng) continue;
    Cell& c = cell(n);
    s.ingdone += 1;
    s.scorebuffer += 1000;
    s.cascadecount += 1;  // the refill fills the cell and reports
    s.gotmatch = true;
    c.eng = false;
    c.ctypeid = Kind::none;
    c.piece.eng = false;
    c.piece.ctypeid = Kind::none;
    events.emplace_back(ev::CarrotCollected{n});
  }
}

// [chicks] ---------------------------------------------------------------------------------------

void Board::placechick(int n, bool, int strength) {
  if (!placeable(*this, n) || strength < 1) return;
  CellContent chick;
  chick.ctypeid = Kind::blocker;
  chick.isworm = strength;
  putpiece(n, chick);
  events.emplace_back(ev::Placed{n, Placement::chick});
}

void Board::placechicks() {
  for (int n : def.worm) placechick(n, true, levelstatus.wormmax);
}

void Board::hitchick(int n) {
  if (!validCell(n)) return;
  const int strength = cell(n).isworm;
  if (strength > 1) {
    CellContent chick;
    chick.ctypeid = Kind::blocker;
    chick.isworm = strength - 1;
    putpiece(n, chick);
    events.emplace_back(ev::ChickHit{n, strength - 1});
  } else if (strength == 1) {
    freechick(n);
  }
}

void Board::freechick(int n) {
  if (!validCell(n)) return;
  // The piece keeps its strength until the pass clears it.
  cell(n).isworm = 0;
  events.emplace_back(ev::ChickFreed{n});
}

// [bunnies and eggs] -----------------------------------------------------------------------------

void Board::placebunnies() {
  for (int n : def.bear) {
    if (!placeable(*this, n) || !isPlain(cell(n).ctypeid)) continue;
    CellContent bunny;
    bunny.ctypeid = cell(n).ctypeid;
    bunny.isbear = true;
    putpiece(n, bunny);
    events.emplace_back(ev::Placed{n, Placement::bunny});
  }
}

void Board::placeegg(int n) {
  if (!placeable(*this, n) || !isPlain(cell(n).ctypeid)) return;
  CellContent egg;
  egg.ctypeid = cell(n).ctypeid;
  egg.isegg = true;
  putpiece(n, egg);
  events.emplace_back(ev::Placed{n, Placement::egg});
}

void Board::recountbunnies() {
  int left = 0;
  for (int n = 1; n <= cellCount() && n < static_cast<int>(cells.size()); ++n) {
    if (cell(n).piece.isbear) ++left;
  }
  levelstatus.bearcount = left;
  events.emplace_back(ev::BunniesCounted{});
}

void Board::recounteggs() {
  int left = 0;
  for (int n = 1; n <= cellCount() && n < static_cast<int>(cells.size()); ++n) {
    const Piece& p = cell(n).piece;
    if (p.isegg || (p.ismystery && p.theitem == Item::egg)) ++left;
  }
  levelstatus.eggcount = left;
  events.emplace_back(ev::EggsCounted{});
}

}  // namespace meriwen

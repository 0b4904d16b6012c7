// Blockers, as the rules see them: dark pulp under the cells (each hit takes one layer, worth
// 500 points); twirls (4 pulp units each, broken by one hit into 4 layers of pulp), icings
// (popped by one hit, 100 points) and nets (fall off when their candy is cleared) with their
// setup steps; and the blocker step of a pass, which also reaches chicks.
//
// Sections: [pulp] [placing] [hits]
#include <algorithm>

#include "engine/board.h"
#include "engine/markscan.h"

namespace meriwen {

// [pulp] -----------------------------------------------------------------------------------------

void Board::hitpulp(int n) {
  if (!validCell(n)) return;
  Cell& c = cell(n);
  if (c.pulp <= 0) return;
  levelstatus.scorebuffer += 500;
  levelstatus.jellysound += 1;
  c.pulp -= 1;
  events.emplace_back(ev::PulpHit{n, c.pulp, levelstatus.jellysound <= levelstatus.jellysoundmax});
}

// [placing] --------------------------------------------------------------------------------------

namespace {

// A blocker piece in `c`, in place of whatever stood there: it shares its content with the
// cell, forms no line ("~") and keeps nothing of the old piece.
void makeBlocker(Cell& c, int n, bool twirl) {
  Piece& p = c.piece;
  p = Piece{};
  p.ctypeid = Kind::blocker;
  p.wastypeid = Kind::blocker;
  p.istwirl = twirl;
  p.isicing = !twirl;
  p.index = n;
  c.copyContentFrom(p);
}

}  // namespace

void Board::placetwirl(int n, bool /*replace*/) {
  if (!validCell(n) || cell(n).isBlackhole) return;
  makeBlocker(cell(n), n, true);
  levelstatus.jellynumber += 4;
  events.emplace_back(ev::Placed{n, Placement::twirl});
}

void Board::placeicing(int n, bool /*replace*/) {
  if (!validCell(n) || cell(n).isBlackhole) return;
  makeBlocker(cell(n), n, false);
  events.emplace_back(ev::Placed{n, Placement::icing});
}

void Board::placenet(int n) {
  if (!validCell(n)) return;
  Cell& c = cell(n);
  // Only a candy can be netted: a net on a hole or a blocker could never fall.
  if (c.isBlackhole || isblocker(c) || c.piece.ctypeid == Kind::blocker || c.eng) return;
  c.islock = true;
  c.piece.islock = true;
  c.piece.index = n;
  levelstatus.netcount += 1;
  events.emplace_back(ev::Placed{n, Placement::net});
}

void Board::placeicings() {
  for (int n : def.icing) placeicing(n, true);
}

void Board::placetwirls() {
  for (int n : def.twirl) placetwirl(n, true);
}

void Board::placenets() {
  for (int n : def.lock) placenet(n);
}

// [hits] -----------------------------------------------------------------------------------------

void Board::hitblockers() {
  const int last = cellCount();
  // A neighbour's number is tested against the cells there are in one comparison.
  const auto span =
      static_cast<unsigned>(std::max(0, std::min(last, static_cast<int>(cells.size()) - 1)));
  const Cell* const cs = cells.data();
  auto blockerAt = [&](int n) { return static_cast<unsigned>(n - 1) < span && isblocker(cs[n]); };
  for (int n = nextMarked(cellmarks, 1, last); n <= last; n = nextMarked(cellmarks, n + 1, last)) {
    if (mark(n) != Mark::clear) continue;
    const Cell& c = cs[n];
    // Hits spread only from cells that are no blockers: never from one blocker to the next.
    if (isblocker(c)) continue;
    const int sides[8][2] = {
        {c.has_left, n - rows},
        {c.has_left && c.has_up, n - rows + 1},
        {c.has_left && c.has_down, n - rows - 1},
        {c.has_right, n + rows},
        {c.has_right && c.has_up, n + rows + 1},
        {c.has_right && c.has_down, n + rows - 1},
        {c.has_down, n - 1},
        {c.has_up, n + 1},
    };
    for (const auto& [exists, side] : sides) {
      if (!exists || !blockerAt(side)) continue;
      mark(side) = Mark::clear;
      hitblocker(side);
    }
  }
}

void Board::hitblocker(int n) {
  if (!validCell(n)) return;
  Cell& c = cell(n);
  Piece& p = c.piece;
  // 1. A twirl breaks into 4 layers of pulp; its clearing in this pass takes one.
  if (c.istwirl && !p.isimmune) {
    p.isimmune = true;
    c.pulp = 4;
    p.outtype = Outtype::twirl;
    events.emplace_back(ev::TwirlHit{n});
    return;
  }
  // 2. A chick with strengths to spare loses one (once a pass) and is never cleared by a hit;
  // nor is one that has just lost its second-last strength in this pass, when another
  // neighbour hits it again.
  if (c.isworm > 1 || (c.isworm > 0 && c.isimmune)) {
    mark(n) = Mark::none;
    if (!c.isimmune) {
      hitchick(n);
      c.isimmune = true;
      p.isimmune = true;
    }
    return;
  }
  if (c.isimmune) return;
  // 3. A chick's last strength frees it, and an icing pops; both are cleared in this pass.
  if (c.isworm == 1) {
    freechick(n);
  } else if (c.isicing && !p.isimmune) {
    p.outtype = Outtype::balloonpop;
    levelstatus.scorebuffer += 100;
    p.isimmune = true;
    events.emplace_back(ev::IcingHit{n});
  }
}

}  // namespace meriwen

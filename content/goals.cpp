// Objectives, challenges and the end of a level, as the rules see them: the end-of-level check
// that runs when the board has settled after a move (and is the only place where a level is
// won), the encore that fires every special left on a won board, and the level timer.
#include <string>

#include "engine/board.h"

namespace meriwen {

namespace {
std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }
}  // namespace

std::string Board::timertext(int seconds) {
  return twoDigits(seconds / 60) + ":" + twoDigits(seconds % 60);
}

void Board::lose(LostReason why) {
  const bool ended = levelstatus.status != Status::gameover;
  levelstatus.status = Status::gameover;
  events.emplace_back(ev::Lost{why, ended});
}

void Board::checklevelend() {
  LevelStatus& s = levelstatus;
  counted = true;
  countdue = false;
  // 1. The score objective.
  const bool scoreMet =
      (def.scorecap == -1 && !s.hasscorecap) || (s.hasscorecap && s.scorebuffer >= def.scorecap);

  // 2. What the board still holds.
  s.jellycount = s.netcount = s.wormcount = s.bearcount = s.eggcount = 0;
  bool carrots = false, pulp = false, nets = false, chicks = false, bunnies = false, eggs = false;
  for (int n = 1; n <= cellCount() && n < static_cast<int>(cells.size()); ++n) {
    const Cell& c = cell(n);
    if (c.eng) carrots = true;
    if (c.pulp > 0) {
      s.jellycount += c.pulp;
      pulp = true;
    }
    const Piece& piece = c.piece;
    if (piece.istwirl) {
      s.jellycount += 4;
      pulp = true;
    }
    if (piece.islock) {
      s.netcount += 1;
      nets = true;
    }
    if (piece.isworm > 0) {
      s.wormcount += 1;
      chicks = true;
    }
    if (piece.isbear) {
      s.bearcount += 1;
      bunnies = true;
    }
    if (piece.isegg || (piece.ismystery && piece.theitem == Item::egg)) {
      s.eggcount += 1;
      eggs = true;
    }
  }

  // 3. Chicks, pulp and nets become progress; bunnies and eggs stay counts of what remains.
  if (s.wormnumber > 0) s.wormcount = s.wormnumber - s.wormcount;
  if (s.jellynumber > 0) s.jellycount = s.jellynumber - s.jellycount;
  if (!def.lock.empty()) s.netcount = def.netnumber - s.netcount;
  events.emplace_back(ev::Counts{});

  // 4. The level timer ran out while this pass was running.
  if (s.status == Status::gameover) return;

  // 5. Won: the clocks stop and every special left on the board fires.
  const bool won =
      !carrots && !pulp && !nets && !chicks && !bunnies && !eggs && scoreMet && s.keyholecount == 0;
  if (won) {
    events.emplace_back(ev::Won{});
    s.status = Status::encore;
    bool fired = false;
    for (int n = 1; n <= cellCount() && n < static_cast<int>(cells.size()); ++n) {
      Cell& c = cell(n);
      if (c.piece.special == Special::none) continue;
      fired = true;
      mark(n) = Mark::clear;
      c.piece.wasspecial = firedAs(c.piece.special);
      // A colour bomb goes off like a wrap candy, the first time at once.
      if (c.ctypeid == Kind::bomb) blastwrap(n);
      c.ctypeid = Kind::none;
    }
    events.emplace_back(ev::Encore{fired});
    return;
  }

  // 6. Lost when a limit has run out; the swap message wins when both have.
  if (s.hasmovesleft && def.movesleft <= 0) lose(LostReason::swaps);
  if (s.hastimer && def.expires <= 0) lose(LostReason::time);
  if (s.status != Status::gameover) events.emplace_back(ev::Praise{});
}

std::string Board::ticktimer() {
  if (def.expires > 0) {
    const std::string text = timertext(def.expires);
    def.expires -= 1;
    levelstatus.elapsed += 1;
    return text;
  }
  lose(LostReason::time);
  return "EXPIRED";
}

}  // namespace meriwen

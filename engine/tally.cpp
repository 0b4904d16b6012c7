// The bonus tally of a won level: its rows, their points, and the steps that add them to the
// score.
#include "engine/tally.h"

#include "engine/board.h"

namespace meriwen {

TallyFacts tallyfacts(const LevelStatus& status, const LevelDef& def) {
  TallyFacts f;
  f.hasscorecap = status.hasscorecap;
  f.scorecap = def.scorecap;
  f.jellynumber = status.jellynumber;
  f.carrots = static_cast<int>(def.ing.size());
  f.hastimer = status.hastimer;
  f.expires = def.expires;
  f.hasmovesleft = status.hasmovesleft;
  f.movesleft = def.movesleft;
  return f;
}

std::optional<BonusRow> bonusrow(Bonus bonus, const TallyFacts& f) {
  switch (bonus) {
    case Bonus::scorecap:
      if (!f.hasscorecap) return std::nullopt;
      return BonusRow{bonus, f.scorecap, 1000};
    case Bonus::pulp:
      if (f.jellynumber <= 0) return std::nullopt;
      return BonusRow{bonus, f.jellynumber, 250L * f.jellynumber};
    case Bonus::carrots:
      if (f.carrots <= 0) return std::nullopt;
      return BonusRow{bonus, f.carrots, 300L * f.carrots};
    case Bonus::time:
      if (!f.hastimer) return std::nullopt;
      return BonusRow{bonus, f.expires, 100L * f.expires};
    case Bonus::moves:
      if (!f.hasmovesleft) return std::nullopt;
      return BonusRow{bonus, f.movesleft, 150L * f.movesleft};
  }
  return std::nullopt;
}

bool Board::tallystep(int step) {
  LevelStatus& s = levelstatus;
  // Each step once, in order, and only for a completed level: a tally never counts twice.
  if (s.status != Status::completed || step != tallied_ + 1 || step > kTallySteps) return false;
  tallied_ = step;
  if (step <= kBonusRows) {
    if (const auto row = bonusrow(bonusAt(step), tallyfacts(s, def))) {
      s.scorebuffer += row->points;
      events.emplace_back(ev::BonusCounted{*row});
    }
    return true;
  }
  s.scorebuffer += kFinalAward;
  s.endwatchscore = true;  // the score ticker stops once it shows the final score
  events.emplace_back(ev::Tallied{kFinalAward, s.scorebuffer});
  return true;
}

void Board::tally() {
  while (tallystep(tallied_ + 1)) {
  }
}

}  // namespace meriwen

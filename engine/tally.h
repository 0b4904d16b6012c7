// The bonus tally of a won level: once the encore is over, the level's bonuses are counted into
// the score one row at a time (the score cap reached, the pulp, the carrots, the time and the
// swaps left), then a final award; the score it ends on is the one the progress store keeps.
// The rows and their points are rules: `Board::tallystep` adds them and reports each as an event
// (engine/events.h). The completed panel draws and times them (levelui/endpanelcompleted.cpp);
// a level played by the rules alone (engine/quickplay.h) takes them all at once.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/LevelDef.h"
#include "engine/records.h"

namespace meriwen {

// The bonus of a tally row, in the order the rows are counted (steps 1 to 5).
enum class Bonus : uint8_t { scorecap, pulp, carrots, time, moves };
constexpr int kBonusRows = 5;
// The tally's steps: a step for every bonus (one whose bonus does not apply counts nothing but
// keeps its place), then the final award.
constexpr int kTallySteps = kBonusRows + 1;
constexpr long kFinalAward = 100;

// What a tally reads of the won level.
struct TallyFacts {
  bool hasscorecap = false;
  int scorecap = -1;
  int jellynumber = 0;
  int carrots = 0;
  bool hastimer = false;
  int expires = -1;  // seconds left
  bool hasmovesleft = false;
  int movesleft = -1;  // swaps left
};
TallyFacts tallyfacts(const LevelStatus& status, const LevelDef& def);

// One row: its bonus, the number it shows (the cap, the pulp units, the carrots, the seconds or
// the swaps left) and the points it adds.
struct BonusRow {
  Bonus bonus;
  long shown;
  long points;
};
// The row of `bonus`, or nothing when the level has no such bonus.
std::optional<BonusRow> bonusrow(Bonus bonus, const TallyFacts& facts);
// The bonus counted at step 1…5.
constexpr Bonus bonusAt(int step) { return static_cast<Bonus>(step - 1); }

}  // namespace meriwen

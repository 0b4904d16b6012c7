// Difficulty modes and what they do to a level when it starts: the mode table, the scaled move
// limit, time limit and score cap, the bombs and their countdown range, the holes kept in the
// RELAX mode and the list of items a mystery box or a bomb can turn into. All pure functions of
// their arguments. The rules work on a `Mode`; its text "1" ... "5" (the level chooser's, the
// progress file's, the driver's) is read once, where a level starts, and the text forms below
// serve the catalogue's checks.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/LevelDef.h"
#include "engine/codes.h"

namespace meriwen {

// The five difficulty modes, in the chooser's order.
enum class Mode : uint8_t { relax, easy, medium, hard, expert };

// One difficulty mode. `factor` scales the limits; 0 plays the level as defined.
struct ModeInfo {
  Mode id;
  std::string_view mode;   // "1" ... "5"
  std::string_view label;  // `levelmodelabel`: "RELAX", "EASY", "MEDIUM", "HARD", "EXPERT"
  double factor;           // 0.2, 0.15, 0, 0.1, 0.15
};

// Lowest and highest start value of a bomb's countdown, in seconds.
struct BombRange {
  int low = 30;
  int high = 120;
  bool operator==(const BombRange&) const = default;
};

// The five modes in order.
const std::array<ModeInfo, 5>& modeTable();

// The mode with this text, or nothing for a text other than "1" ... "5". The functions below
// treat an unknown mode like "3": the level plays as its record defines it.
std::optional<ModeInfo> findMode(std::string_view mode);
const ModeInfo& modeInfo(Mode mode);
// The mode of a text, an unknown one read as "3" (MEDIUM).
Mode modeOf(std::string_view mode);

// Scaled limits; -1 (no limit) stays -1 in every mode. Computed in 64-bit floating point in
// the written order (f * v first, then the sum or difference, then rounding down), so 45,000
// raised by 0.15 gives 51,750 and not the 51,749 of 45,000 * 1.15.
int scaleMoves(Mode mode, int movesleft);    // RELAX, EASY raise; HARD, EXPERT lower
int scaleTime(Mode mode, int expires);       // RELAX, EASY remove; HARD, EXPERT lower
int scaleScoreCap(Mode mode, int scorecap);  // RELAX, EASY lower; HARD, EXPERT raise

// Whether the mode has bombs at all: RELAX and EASY drop every bomb of the record.
bool modeHasBombs(Mode mode);

// The countdown range the mode sets: 100-180, 80-140, 60-120 for "3", "4", "5". RELAX and EASY
// have no bombs and leave the range as the previous level left it, hence `previous`.
BombRange bombRangeFor(Mode mode, BombRange previous);

// The 36 border cells of the 9 x 11 board: 1-11, 12, 22, 23, 33, 34, 44, 45, 55, 56, 66, 67,
// 77, 78, 88, 89-99. Fixed, whatever the board size.
const std::array<int, 36>& borderCells();
bool isBorderCell(int cell);

// The holes a mode applies: RELAX keeps only the border ones, every other mode all of them.
// Order is that of the record.
std::vector<int> holesForMode(Mode mode, const std::vector<int>& blackhole);

// What a mystery box may hold (and, from "PIE" on, what a bomb that goes off may leave):
// "1", "L", "w", "PIE", then "CRATE" with pulp or twirls, "LOCK" with nets, "WORM" with chicks
// and "BOMB" in MEDIUM, HARD and EXPERT, in that order.
std::vector<Item> mysteryItemsFor(Mode mode, const LevelDef& def);

// The level's working copy for a mode: the record with its limits scaled, its bombs removed
// in RELAX and EASY, and `netnumber` set to the number of nets. The holes stay as listed;
// `holesForMode` says which of them the board applies.
LevelDef workingCopy(Mode mode, const LevelDef& def);

// The same from a mode's text (`modeOf`).
inline int scaleMoves(std::string_view mode, int movesleft) {
  return scaleMoves(modeOf(mode), movesleft);
}
inline int scaleTime(std::string_view mode, int expires) {
  return scaleTime(modeOf(mode), expires);
}
inline int scaleScoreCap(std::string_view mode, int scorecap) {
  return scaleScoreCap(modeOf(mode), scorecap);
}
inline bool modeHasBombs(std::string_view mode) { return modeHasBombs(modeOf(mode)); }
inline BombRange bombRangeFor(std::string_view mode, BombRange previous) {
  return bombRangeFor(modeOf(mode), previous);
}
inline std::vector<int> holesForMode(std::string_view mode, const std::vector<int>& blackhole) {
  return holesForMode(modeOf(mode), blackhole);
}
inline std::vector<Item> mysteryItemsFor(std::string_view mode, const LevelDef& def) {
  return mysteryItemsFor(modeOf(mode), def);
}
inline LevelDef workingCopy(std::string_view mode, const LevelDef& def) {
  return workingCopy(modeOf(mode), def);
}

}  // namespace meriwen

// Difficulty modes: the mode table and the scaling of a level's record when it starts.
#include "engine/scaling.h"

#include <algorithm>
#include <cmath>

namespace meriwen {

namespace {

// Turns a difficulty mode into the limits, holes, bomb range and item list a level is played with,
// keeping no state between calls. A mode's row gives only the size of the change; whether a limit
// goes up or down follows from the easy and hard groups and from which limit it is. workingCopy
// applies the three limit scalers to a copy of the record, while holes, bomb range and items are
// each asked for separately.
constexpr std::array<ModeInfo, 5> kModes{{
    {Mode::relax, "1", "RELAX", 0.2},
    {Mode::easy, "2", "EASY", 0.15},
    {Mode::medium, "3", "MEDIUM", 0.0},
    {Mode::hard, "4", "HARD", 0.1},
    {Mode::expert, "5", "EXPERT", 0.15},
}};

constexpr std::array<int, 36> kBorder{1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                      22, 23, 33, 34, 44, 45, 55, 56, 66, 67, 77, 78,
                                      88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99};

bool easyMode(Mode mode) { return mode == Mode::relax || mode == Mode::easy; }
bool hardMode(Mode mode) { return mode == Mode::hard || mode == Mode::expert; }

double factorOf(Mode mode) { return modeInfo(mode).factor; }

// v raised or lowered by its share f * v, rounded down; the product is taken first.
int raised(double f, int v) {
  const double value = static_cast<double>(v);
  const double share = f * value;
  return static_cast<int>(std::floor(value + share));
}
// Rounding down the result makes the cut the larger whole number: 25 lowered by 0.1 is 22.5, so
// 22.
int lowered(double f, int v) {
  const double value = static_cast<double>(v);
  const double share = f * value;
  return static_cast<int>(std::floor(value - share));
}

}  // namespace

const std::array<ModeInfo, 5>& modeTable() { return kModes; }

std::optional<ModeInfo> findMode(std::string_view mode) {
  for (const ModeInfo& info : kModes) {
    if (info.mode == mode) return info;
  }
  return std::nullopt;
}

// Indexes by the enum's value, so the rows of kModes must stay in the order of Mode.
const ModeInfo& modeInfo(Mode mode) { return kModes[static_cast<size_t>(mode)]; }

Mode modeOf(std::string_view mode) {
  const auto info = findMode(mode);
  return info ? info->id : Mode::medium;
}

int scaleMoves(Mode mode, int movesleft) {
  // Without this test RELAX would turn "no limit" into floor(-1 - 0.2) = -2, which no longer reads
  // as -1.
  if (movesleft == -1) return -1;
  if (easyMode(mode)) return raised(factorOf(mode), movesleft);
  if (hardMode(mode)) return lowered(factorOf(mode), movesleft);
  return movesleft;
}

int scaleTime(Mode mode, int expires) {
  if (expires == -1) return -1;
  if (easyMode(mode)) return -1;
  if (hardMode(mode)) return lowered(factorOf(mode), expires);
  return expires;
}

int scaleScoreCap(Mode mode, int scorecap) {
  if (scorecap == -1) return -1;
  // The directions are the reverse of scaleMoves, since a lower cap is easier to reach: 45,000
  // becomes 38,250 in EASY.
  if (easyMode(mode)) return lowered(factorOf(mode), scorecap);
  if (hardMode(mode)) return raised(factorOf(mode), scorecap);
  return scorecap;
}

bool modeHasBombs(Mode mode) { return !easyMode(mode); }

BombRange bombRangeFor(Mode mode, BombRange previous) {
  if (mode == Mode::hard) return {80, 140};
  if (mode == Mode::expert) return {60, 120};
  if (easyMode(mode)) return previous;
  return {100, 180};
}

const std::array<int, 36>& borderCells() { return kBorder; }

bool isBorderCell(int cell) {
  return std::find(kBorder.begin(), kBorder.end(), cell) != kBorder.end();
}

std::vector<int> holesForMode(Mode mode, const std::vector<int>& blackhole) {
  if (mode != Mode::relax) return blackhole;
  std::vector<int> kept;
  // Cells 12, 13, 22 leave 12 and 22; a repeated border cell stays repeated.
  std::copy_if(blackhole.begin(), blackhole.end(), std::back_inserter(kept), isBorderCell);
  return kept;
}

std::vector<Item> mysteryItemsFor(Mode mode, const LevelDef& def) {
  std::vector<Item> items{Item::line, Item::wrap, Item::bomb, Item::pie};
  if (!def.jelly.empty() || !def.twirl.empty()) items.push_back(Item::crate);
  if (!def.lock.empty()) items.push_back(Item::lock);
  if (!def.worm.empty()) items.push_back(Item::worm);
  // Depends on the mode alone, so a level whose record lists no bombs can still get this item.
  if (modeHasBombs(mode)) items.push_back(Item::timebomb);
  return items;
}

LevelDef workingCopy(Mode mode, const LevelDef& def) {
  LevelDef copy = def;
  if (!modeHasBombs(mode)) copy.bomb.clear();
  // The limits are read from the record as defined. Passing in a copy already scaled would scale
  // it twice: 25 moves in HARD give 22, then 19.
  copy.movesleft = scaleMoves(mode, def.movesleft);
  copy.expires = scaleTime(mode, def.expires);
  copy.scorecap = scaleScoreCap(mode, def.scorecap);
  copy.netnumber = static_cast<int>(def.lock.size());
  return copy;
}

}  // namespace meriwen

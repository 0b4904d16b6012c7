// Difficulty modes: the mode table and the scaling of a level's record when it starts.
#include "engine/scaling.h"

#include <algorithm>
#include <cmath>

namespace meriwen {

namespace {

constexpr std::array<ModeInfo, 5> kModes{{
    {"1", "RELAX", 0.2},
    {"2", "EASY", 0.15},
    {"3", "MEDIUM", 0.0},
    {"4", "HARD", 0.1},
    {"5", "EXPERT", 0.15},
}};

constexpr std::array<int, 36> kBorder{1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                      22, 23, 33, 34, 44, 45, 55, 56, 66, 67, 77, 78,
                                      88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99};

bool easyMode(std::string_view mode) { return mode == "1" || mode == "2"; }
bool hardMode(std::string_view mode) { return mode == "4" || mode == "5"; }

double factorOf(std::string_view mode) {
  auto info = findMode(mode);
  return info ? info->factor : 0.0;
}

// v raised or lowered by its share f * v, rounded down; the product is taken first.
int raised(double f, int v) {
  const double value = static_cast<double>(v);
  const double share = f * value;
  return static_cast<int>(std::floor(value + share));
}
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

int scaleMoves(std::string_view mode, int movesleft) {
  if (movesleft == -1) return -1;
  if (easyMode(mode)) return raised(factorOf(mode), movesleft);
  if (hardMode(mode)) return lowered(factorOf(mode), movesleft);
  return movesleft;
}

int scaleTime(std::string_view mode, int expires) {
  if (expires == -1) return -1;
  if (easyMode(mode)) return -1;
  if (hardMode(mode)) return lowered(factorOf(mode), expires);
  return expires;
}

int scaleScoreCap(std::string_view mode, int scorecap) {
  if (scorecap == -1) return -1;
  if (easyMode(mode)) return lowered(factorOf(mode), scorecap);
  if (hardMode(mode)) return raised(factorOf(mode), scorecap);
  return scorecap;
}

bool modeHasBombs(std::string_view mode) { return !easyMode(mode); }

BombRange bombRangeFor(std::string_view mode, BombRange previous) {
  if (mode == "4") return {80, 140};
  if (mode == "5") return {60, 120};
  if (easyMode(mode)) return previous;
  return {100, 180};
}

const std::array<int, 36>& borderCells() { return kBorder; }

bool isBorderCell(int cell) {
  return std::find(kBorder.begin(), kBorder.end(), cell) != kBorder.end();
}

std::vector<int> holesForMode(std::string_view mode, const std::vector<int>& blackhole) {
  if (mode != "1") return blackhole;
  std::vector<int> kept;
  std::copy_if(blackhole.begin(), blackhole.end(), std::back_inserter(kept), isBorderCell);
  return kept;
}

std::vector<Item> mysteryItemsFor(std::string_view mode, const LevelDef& def) {
  std::vector<Item> items{Item::line, Item::wrap, Item::bomb, Item::pie};
  if (!def.jelly.empty() || !def.twirl.empty()) items.push_back(Item::crate);
  if (!def.lock.empty()) items.push_back(Item::lock);
  if (!def.worm.empty()) items.push_back(Item::worm);
  if (modeHasBombs(mode)) items.push_back(Item::timebomb);
  return items;
}

LevelDef workingCopy(std::string_view mode, const LevelDef& def) {
  LevelDef copy = def;
  if (!modeHasBombs(mode)) copy.bomb.clear();
  copy.movesleft = scaleMoves(mode, def.movesleft);
  copy.expires = scaleTime(mode, def.expires);
  copy.scorecap = scaleScoreCap(mode, def.scorecap);
  copy.netnumber = static_cast<int>(def.lock.size());
  return copy;
}

}  // namespace meriwen

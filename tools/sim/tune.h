// Tuning proposals: where each level's greedy win rate should lie, which levels fall outside,
// and the limits (swaps, seconds, score cap; never the board or the objectives) that bring
// them back. The band of a page and mode falls gently from the first page of RELAX (the
// easiest) to the last page of EXPERT (the hardest). A level's limits are tightened or eased
// by one factor `k` for all of its modes at once (the modes scale the catalogue's limits):
// swaps and seconds times k, the score cap divided by it.
//
// A proposal is a catalogue file of its own: the shipped file's text with only the limits of
// the tuned levels changed, checked as the game checks a catalogue before it is written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/LevelDef.h"
#include "tools/sim/study.h"

namespace sim {

inline constexpr int kLevelsPerPage = 20;

struct Band {
  double low = 0, high = 1;
  bool holds(double rate) const { return rate >= low && rate <= high; }
  // How far a rate lies outside the band (0 inside).
  double miss(double rate) const;
};
Band bandOf(int mode, int page);
inline int pageOf(int level) { return (level - 1) / kLevelsPerPage + 1; }

// The greedy win rate of every level and mode a study played, as [level - 1][mode - 1]
// (-1 where it played none).
using Rates = std::vector<std::vector<double>>;
Rates greedyRates(const std::vector<GameRecord>& games, int levels);

// A level that can be tuned: it has a swap or a time limit, so it can be lost.
bool tunable(const meriwen::LevelDef& def);
// The level with its limits tightened (k < 1) or eased (k > 1).
meriwen::LevelDef withFactor(const meriwen::LevelDef& def, double k);
// The factors tried, nearest to 1 first.
const std::vector<double>& tuneFactors();

// What the tune chose for one level: the factor, the modes' rates before and with it, and
// how far outside their bands they lie in all.
struct Choice {
  int level = 0;
  double k = 1;
  std::vector<double> before, after;  // by mode, 1 to 5
  double missBefore = 0, missAfter = 0;
  bool changed() const { return k != 1; }
};
// The best factor of those tried for a level, from each factor's rates by mode (`tried[i]`
// for `tuneFactors()[i]`); k stays 1 unless a factor brings the level nearer its bands by
// more than `margin`.
Choice choose(int level, const std::vector<double>& now, const std::vector<double>& factors,
              const std::vector<std::vector<double>>& tried, double margin = 0.05);

// The catalogue text with the limits of `levels` in place of the old ones, every other byte
// kept. False with `error` when the text is not a catalogue of as many levels, or when the
// result would not load.
bool rewriteLimits(std::string_view text, const std::vector<meriwen::LevelDef>& levels,
                   std::string& out, std::string* error);

// band.txt: the band of each page and mode, and the levels and modes outside it.
std::string bandText(const Rates& rates, const std::string& title);
// tune.txt: every level tuned, its limits before and after, its modes' rates and bands.
std::string tuneText(const std::vector<Choice>& choices,
                     const std::vector<meriwen::LevelDef>& before,
                     const std::vector<meriwen::LevelDef>& after, int games);

}  // namespace sim

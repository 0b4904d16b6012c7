// Tuning proposals: the band, the choice of a factor, the catalogue rewritten and the reports.
//
// Sections: [band] [factors] [catalogue] [reports]
#include "tools/sim/tune.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/levelcatalogue.h"

namespace sim {

namespace {

// Indexed by mode - 1, since modes count from 1. A new name must not exceed 13 characters, because
// bandText subtracts its length from 13 in unsigned arithmetic.
const char* const kModeNames[] = {"RELAX", "EASY", "MEDIUM", "HARD", "EXPERT"};

// A negative rate is the marker for "no games played". Its placeholder is six characters wide,
// like " 86.0%", so a missing rate takes the same room in a line.
std::string percent(double v) {
  if (v < 0) return "   -  ";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%5.1f%%", v * 100);
  return buf;
}

std::string limits(const meriwen::LevelDef& d) {
  return std::to_string(d.movesleft) + " swaps, " + std::to_string(d.expires) + " s, cap " +
         std::to_string(d.scorecap);
}

}  // namespace

// [band] -----------------------------------------------------------------------------------------

double Band::miss(double rate) const {
  // An unplayed cell holds -1 and must count as no miss; taken as a rate it would look like the
  // hardest level of all.
  if (rate < 0) return 0;
  return rate < low ? low - rate : rate > high ? rate - high : 0;
}

Band bandOf(int mode, int page) {
  // A greedy player wins nearly every game of RELAX's first page; each mode and each page
  // takes a little off, down to about seven games in ten on EXPERT's last.
  constexpr double kFirst = 0.97, kPerMode = 0.04, kPerPage = 0.05, kHalf = 0.08;
  // Mode and page both count from 1. RELAX on page 1 gives 0.97, so its band is 0.89 to 1.00 after
  // the clamp; EXPERT on page 3 gives 0.97 - 0.16 - 0.10 = 0.71, a band of 0.63 to 0.79.
  const double centre = kFirst - kPerMode * (mode - 1) - kPerPage * (page - 1);
  return Band{std::max(0.0, centre - kHalf), std::min(1.0, centre + kHalf)};
}

Rates greedyRates(const std::vector<GameRecord>& games, int levels) {
  std::vector<std::vector<long>> won(static_cast<size_t>(levels), std::vector<long>(5, 0));
  std::vector<std::vector<long>> played = won;
  for (const GameRecord& g : games) {
    const Planned& p = g.plan;
    // Level and mode become indices below, so records out of range are dropped here along with the
    // other bots' games.
    if (p.bot != bot::BotKind::greedy || p.level < 1 || p.level > levels || p.mode < 1 ||
        p.mode > 5) {
      continue;
    }
    const auto l = static_cast<size_t>(p.level - 1), m = static_cast<size_t>(p.mode - 1);
    ++played[l][m];
    won[l][m] += g.rules.outcome == bot::Outcome::won;
  }
  // Cells start at -1 and are overwritten only where games were played, which also avoids dividing
  // by zero. A cell with 43 wins in 50 games becomes 0.86.
  Rates out(static_cast<size_t>(levels), std::vector<double>(5, -1));
  for (size_t l = 0; l < out.size(); ++l) {
    for (size_t m = 0; m < 5; ++m) {
      if (played[l][m] > 0) {
        out[l][m] = static_cast<double>(won[l][m]) / static_cast<double>(played[l][m]);
      }
    }
  }
  return out;
}

// [factors] --------------------------------------------------------------------------------------

bool tunable(const meriwen::LevelDef& def) { return def.movesleft > 0 || def.expires > 0; }

meriwen::LevelDef withFactor(const meriwen::LevelDef& def, double k) {
  meriwen::LevelDef d = def;
  // Returning early keeps an untuned level exact: without it a score cap of 1200 would be rounded
  // to 1000 even at k = 1. Below, a limit of 0 stays 0 and is never lifted to a floor.
  if (k == 1) return d;
  // Floors that keep a level playable and its score cap a round number.
  if (d.movesleft > 0) d.movesleft = std::max(5, static_cast<int>(std::lround(d.movesleft * k)));
  if (d.expires > 0) d.expires = std::max(30, static_cast<int>(std::lround(d.expires * k)));
  if (d.scorecap > 0) {
    // Dividing makes a tighter level need a higher cap. 12000 at k = 0.9 is 13333, or 26.67 steps
    // of 500, which rounds to 27 steps and gives 13500.
    d.scorecap = std::max(1000, static_cast<int>(std::lround(d.scorecap / k / 500.0)) * 500);
  }
  return d;
}

const std::vector<double>& tuneFactors() {
  // The order matters to choose(), which keeps the earlier factor on a tie.
  static const std::vector<double> k = {0.9, 1.12, 0.8, 1.25, 0.7, 1.45, 0.6, 1.7, 0.5, 2.0};
  return k;
}

Choice choose(int level, const std::vector<double>& now, const std::vector<double>& factors,
              const std::vector<std::vector<double>>& tried, double margin) {
  const int page = pageOf(level);
  // Adds up the misses of the modes, so one factor is judged on all of them together: it may push
  // one mode further out if the others gain more. An unplayed mode adds nothing.
  auto miss = [page](const std::vector<double>& rates) {
    double m = 0;
    for (size_t i = 0; i < rates.size() && i < 5; ++i) {
      m += bandOf(static_cast<int>(i) + 1, page).miss(rates[i]);
    }
    return m;
  };
  Choice c;
  c.level = level;
  c.before = now;
  c.after = now;
  c.missBefore = c.missAfter = miss(now);
  // The first factor accepted has to beat the present miss by more than the margin: with 0.30 and
  // a margin of 0.05 it must come below 0.25. A level whose miss is no larger than the margin
  // therefore keeps k = 1, as a miss is never negative.
  double best = c.missBefore - margin;
  // Factors come nearest to 1 first, so a later one must do strictly better.
  for (size_t i = 0; i < factors.size() && i < tried.size(); ++i) {
    const double m = miss(tried[i]);
    // The tiny allowance stops rounding noise in the sums from passing for an improvement.
    if (m < best - 1e-12) {
      best = m;
      c.k = factors[i];
      c.after = tried[i];
      c.missAfter = m;
    }
  }
  return c;
}

// [catalogue] ------------------------------------------------------------------------------------

bool rewriteLimits(std::string_view text, const std::vector<meriwen::LevelDef>& levels,
                   std::string& out, std::string* error) {
  auto fail = [error](const std::string& why) {
    if (error) *error = why;
    // On failure `out` may already hold part of the text or a rejected result, so it is of use
    // only when the function returns true.
    return false;
  };
  // Each record holds each limit once, records in order: the n-th "movesleft" is level n's.
  // Only the number after the key changes, so the file keeps its layout.
  out.clear();
  // A view into the caller's text, which must not be the storage of `out`, as that has just been
  // cleared.
  std::string_view rest = text;
  // How many times each key has been met so far, which is also the index of the level its next
  // value belongs to.
  std::vector<size_t> seen(3, 0);
  const char* const keys[] = {"\"movesleft\"", "\"expires\"", "\"scorecap\""};
  while (true) {
    size_t at = std::string_view::npos;
    int which = -1;
    for (int k = 0; k < 3; ++k) {
      const size_t p = rest.find(keys[k]);
      // Picks whichever key comes first, so a record may list its limits in any order. npos is the
      // largest size_t, so a key that no longer occurs never wins, and `which` stays -1 once none
      // is left.
      if (p < at) {
        at = p;
        which = k;
      }
    }
    if (which < 0) break;
    const size_t colon = rest.find(':', at);
    if (colon == std::string_view::npos) return fail("a limit without its value");
    size_t num = colon + 1;
    while (num < rest.size() && (rest[num] == ' ' || rest[num] == '\t')) ++num;
    size_t end = num;
    if (end < rest.size() && rest[end] == '-') ++end;
    while (end < rest.size() && rest[end] >= '0' && rest[end] <= '9') ++end;
    if (end == num) return fail("a limit that is not a whole number");
    const size_t level = seen[static_cast<size_t>(which)]++;
    if (level >= levels.size()) return fail("more records than levels to write");
    const meriwen::LevelDef& d = levels[level];
    const int value = which == 0 ? d.movesleft : which == 1 ? d.expires : d.scorecap;
    // Copies everything up to the old number, writes the new one, then skips the old digits. For
    // `"expires": 90,` with a new value of 101, the next search starts at the comma.
    out.append(rest.substr(0, num));
    out.append(std::to_string(value));
    rest.remove_prefix(end);
  }
  out.append(rest);
  for (size_t s : seen) {
    if (s != levels.size()) return fail("a record without all three limits");
  }
  // Loaded as the game loads it, and nothing but the limits changed.
  const meriwen::CatalogueResult r = meriwen::loadCatalogue(out, "the proposal");
  if (!r.ok) return fail(r.errors.empty() ? "the proposal does not load" : r.errors.front());
  try {
    nlohmann::json a = nlohmann::json::parse(text), b = nlohmann::json::parse(out);
    // With the three limits erased from every record, both trees must be equal. This catches a
    // number changed elsewhere, such as under a key of the same name nested deeper in a record.
    for (auto* j : {&a, &b}) {
      for (auto& rec : *j) {
        for (const char* k : {"movesleft", "expires", "scorecap"}) rec.erase(k);
      }
    }
    if (a != b) return fail("the rewrite changed more than the limits");
  } catch (const std::exception& e) {
    return fail(std::string("the catalogue is not JSON: ") + e.what());
  }
  return true;
}

// [reports] --------------------------------------------------------------------------------------

std::string bandText(const Rates& rates, const std::string& title) {
  std::ostringstream o;
  o << title << "\n\nThe band of the greedy bot's win rate by page and mode:\n  page ";
  for (const char* m : kModeNames) o << "  " << std::string(13 - std::string(m).size(), ' ') << m;
  o << "\n";
  // Rounds up so that a part-filled last page gets its row: 45 levels make 3 pages.
  const int pages = (static_cast<int>(rates.size()) + kLevelsPerPage - 1) / kLevelsPerPage;
  for (int p = 1; p <= pages; ++p) {
    o << "  " << p << "   ";
    for (int m = 1; m <= 5; ++m) {
      const Band b = bandOf(m, p);
      char buf[32];
      std::snprintf(buf, sizeof buf, "  %5.1f-%5.1f%%", b.low * 100, b.high * 100);
      o << buf;
    }
    o << "\n";
  }
  long outside = 0, cells = 0;
  // Gathered apart because the totals printed above the list are known only after the loop.
  std::ostringstream list;
  for (size_t l = 0; l < rates.size(); ++l) {
    const int level = static_cast<int>(l) + 1;
    std::string line;
    for (int m = 1; m <= 5; ++m) {
      const double r = rates[l][static_cast<size_t>(m - 1)];
      if (r < 0) continue;
      ++cells;
      const Band b = bandOf(m, pageOf(level));
      if (b.holds(r)) continue;
      ++outside;
      line += std::string("  ") + kModeNames[m - 1] + " " + percent(r) +
              (r < b.low ? " (too hard)" : " (too easy)");
    }
    if (!line.empty()) list << "  level " << level << ":" << line << "\n";
  }
  o << "\n"
    << outside << " of " << cells << " levels and modes lie outside their band:\n"
    << list.str();
  return o.str();
}

std::string tuneText(const std::vector<Choice>& choices,
                     const std::vector<meriwen::LevelDef>& before,
                     const std::vector<meriwen::LevelDef>& after, int games) {
  std::ostringstream o;
  o << "Tuning proposal: the limits of the levels outside their band, tightened or eased by one\n"
    << "factor k for all modes (swaps and seconds times k, the score cap divided by it); " << games
    << " greedy\ngames of each level and mode for each factor tried.\n\n";
  int changed = 0;
  for (const Choice& c : choices) {
    // `before` and `after` cover the whole catalogue and are indexed by level number, not by
    // position in `choices`.
    const size_t i = static_cast<size_t>(c.level - 1);
    o << "level " << c.level << ": ";
    if (!c.changed()) {
      o << "kept (" << limits(before[i]) << "): no factor tried comes nearer the band\n";
    } else {
      ++changed;
      char k[16];
      std::snprintf(k, sizeof k, "%.2f", c.k);
      o << "k " << k << ", " << limits(before[i]) << " -> " << limits(after[i]) << "\n";
    }
    o << "  rates  ";
    for (int m = 0; m < 5; ++m) {
      // Each choice needs five rates in `before`, and in `after` too when its factor changed.
      o << "  " << kModeNames[m] << " " << percent(c.before[static_cast<size_t>(m)]);
      if (c.changed()) o << " -> " << percent(c.after[static_cast<size_t>(m)]);
    }
    char miss[64];
    std::snprintf(miss, sizeof miss, "\n  outside the bands by %.2f", c.missBefore);
    o << miss;
    if (c.changed()) {
      std::snprintf(miss, sizeof miss, " -> %.2f", c.missAfter);
      o << miss;
    }
    o << "\n";
  }
  o << "\n" << changed << " of " << choices.size() << " levels outside their band are tuned.\n";
  return o.str();
}

}  // namespace sim

// Writing the wins table.
//
// Sections: [cells] [text] [json]
#include "tools/bot/report.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace bot {

// Turns the finished games of a run into the wins table, as text and as JSON. Small helpers word
// one game as a grid cell or a line; the grid and the summary arrange those by level and mode, and
// the text and JSON builders put the parts in order. The run is only read: where order matters, a
// copy or a sorted set is made. A level counts as won or not by the main games alone, and the
// foresight games only add remarks. Modes count from 1, so mode 1 takes the first label, and a
// number outside 1 to 5 gives "?".
const char* modeLabel(int mode) {
  static const char* const kLabels[] = {"RELAX", "EASY", "MEDIUM", "HARD", "EXPERT"};
  return mode >= 1 && mode <= 5 ? kLabels[mode - 1] : "?";
}

// [cells] ----------------------------------------------------------------------------------------

namespace {

// Text past 255 characters is cut off by snprintf, so long free text is better appended to the
// result than passed in. Arguments go through C varargs: a std::string must be passed as c_str().
std::string format(const char* fmt, auto... args) {
  char buf[256];
  std::snprintf(buf, sizeof buf, fmt, args...);
  return buf;
}

std::string percent(const Progress& p) {
  // Rounds down, so 199 of 200 shows 99% and not 100%. The tiny addend makes up for binary
  // fractions: 0.29 * 100 comes out just under 29 and would otherwise show as 28%.
  return format("%d%%", static_cast<int>(p.fraction() * 100.0 + 1e-9));
}

// One cell of the grid: "won 14" (moves), "swaps 71%", "time 80%", "gave up 50%", …
std::string gridCell(const GameResult& r) {
  switch (r.outcome) {
    case Outcome::won:
      return format("won %d", r.moves);
    case Outcome::outofswaps:
      return "swaps " + percent(r.best);
    case Outcome::outoftime:
      return "time " + percent(r.best);
    case Outcome::gaveup:
      return "gave up " + percent(r.best);
    case Outcome::stuck:
      return "stuck " + percent(r.best);
    case Outcome::fault:
      return "FAULT";
  }
  return "?";
}

// A negative limit means that the mode sets none, and only the use is shown: 14 moves give "14/30
// mv" under a limit of 30, and "14 mv" under -1.
std::string limit(int used, int limit, const char* unit) {
  return limit < 0 ? format("%d%s", used, unit) : format("%d/%d%s", used, limit, unit);
}

// One game a line: what happened, the moves and time against the limits, the progress.
std::string gameLine(const GameResult& r) {
  // Under a time limit the time used is what the clock lost, with a negative rest taken as 0, so
  // it can't exceed the limit: 90 with -1 left shows 90/90. Without a limit the virtual seconds
  // are rounded, 12.5 to 13.
  const int secondsUsed =
      r.timelimit >= 0 ? r.timelimit - std::max(0, r.timeleft) : static_cast<int>(r.seconds + 0.5);
  const std::string seed = format("%llu/%d", static_cast<unsigned long long>(r.seed), r.seeds);
  std::string line =
      format("%3d %-6s %-12s %-6s %-10s %-11s %4s  %s", r.level, modeLabel(r.mode),
             outcomeName(r.outcome), seed.c_str(), limit(r.moves, r.movelimit, " mv").c_str(),
             limit(secondsUsed, r.timelimit, " s").c_str(), percent(r.best).c_str(),
             r.best.text().c_str());
  if (r.note[0]) line += std::string(" (") + r.note + ")";
  if (r.divergence[0])
    line += std::string(" [the rules alone part from the game: ") + r.divergence + "]";
  return line;
}

// Gives the first match, or null when the level was not played in that mode. The pointer leads
// into `games` and holds only while that vector is unchanged.
const GameResult* find(const std::vector<GameResult>& games, int level, int mode) {
  for (const GameResult& g : games) {
    if (g.level == level && g.mode == mode) return &g;
  }
  return nullptr;
}

// The set drops repeats and sorts, which puts the grid's rows and the list of unwon levels in
// level order whatever order the games came in.
std::set<int> levelsOf(const std::vector<GameResult>& games) {
  std::set<int> out;
  for (const GameResult& g : games) out.insert(g.level);
  return out;
}

std::set<int> modesOf(const std::vector<GameResult>& games) {
  std::set<int> out;
  for (const GameResult& g : games) out.insert(g.mode);
  return out;
}

}  // namespace

std::vector<int> wonInNoMode(const std::vector<GameResult>& games) {
  std::vector<int> out;
  for (int level : levelsOf(games)) {
    const bool won = std::any_of(games.begin(), games.end(), [&](const GameResult& g) {
      return g.level == level && g.outcome == Outcome::won;
    });
    if (!won) out.push_back(level);
  }
  return out;
}

// [text] -----------------------------------------------------------------------------------------

namespace {

std::string grid(const TableRun& run) {
  // Only modes that were played get a column. The width of 12 just holds the longest usual cell,
  // "gave up 100%".
  const std::set<int> modes = modesOf(run.games);
  std::ostringstream out;
  out << "level";
  for (int m : modes) out << format("  %-12s", modeLabel(m));
  out << "\n";
  for (int level : levelsOf(run.games)) {
    out << format("%5d", level);
    for (int m : modes) {
      const GameResult* g = find(run.games, level, m);
      out << format("  %-12s", g ? gridCell(*g).c_str() : "-");
    }
    out << "\n";
  }
  return out.str();
}

std::string summary(const TableRun& run) {
  std::ostringstream out;
  const std::set<int> levels = levelsOf(run.games);
  int won = 0, faults = 0;
  std::map<int, int> wonByMode;
  for (const GameResult& g : run.games) {
    won += g.outcome == Outcome::won;
    faults += g.outcome == Outcome::fault;
    // Adding even a 0 creates the mode's entry, so a mode played without a win is still listed, as
    // "HARD 0".
    wonByMode[g.mode] += g.outcome == Outcome::won;
  }
  const std::vector<int> none = wonInNoMode(run.games);
  out << "won " << won << " of " << run.games.size() << " games;";
  for (const auto& [m, n] : wonByMode) out << " " << modeLabel(m) << " " << n;
  out << "\n"
      << levels.size() - none.size() << " of " << levels.size()
      << " levels won in at least one mode";
  if (faults) out << "; " << faults << " games ended in a fault of the game";
  out << "\n";
  for (const GameResult& g : run.games) {
    if (g.divergence[0]) {
      out << format("level %d in %s: the rules alone part from the game after ", g.level,
                    modeLabel(g.mode))
          << g.divergence << " (scripts/" << g.level << "-" << g.mode << ".txt)\n";
    }
  }
  if (none.empty()) {
    out << "every level was won in at least one mode\n";
    return out.str();
  }
  out << "won in no mode (" << none.size() << "):\n";
  for (int level : none) {
    out << format("  level %d:", level);
    // The mode that came nearest.
    const GameResult* best = nullptr;
    for (const GameResult& g : run.games) {
      // The strict comparison keeps the earlier game when two reached the same progress.
      if (g.level == level && (!best || g.best.fraction() > best->best.fraction())) best = &g;
    }
    if (best) {
      out << " nearest in " << modeLabel(best->mode) << ", " << outcomeName(best->outcome) << ", "
          << percent(best->best) << " (" << best->best.text() << ")";
    }
    const GameResult* second = nullptr;
    for (const GameResult& g : run.foresight) {
      if (g.level != level) continue;
      // A win beats any progress, and the inner test keeps the first win from being replaced. With
      // games lost at 40%, lost at 70%, won, won, the choice moves from the first to the second to
      // the third and stays there.
      if (!second || g.outcome == Outcome::won || g.best.fraction() > second->best.fraction()) {
        if (!second || second->outcome != Outcome::won) second = &g;
      }
    }
    if (second) {
      out << (second->outcome == Outcome::won
                  ? format("; won with foresight in %s", modeLabel(second->mode))
                  : "; not won with foresight either, best " + percent(second->best));
    }
    out << "\n";
    // Doubts are printed just for levels won in no mode; the JSON carries them for every level
    // that has some.
    const auto d = run.doubts.find(level);
    if (d != run.doubts.end()) {
      for (const std::string& why : d->second)
        out << "    the catalogue doubts it: " << why << "\n";
    }
  }
  return out.str();
}

}  // namespace

std::string summaryText(const TableRun& run) { return grid(run) + "\n" + summary(run); }

std::string tableText(const TableRun& run) {
  std::ostringstream out;
  out << "MERIWEN: the bot's games, " << run.settings << "; "
      << format("%.0f s on %d workers", run.wallSeconds, run.workers) << "\n\n"
      << grid(run) << "\n";
  // The run is const, so a copy is sorted, by level and then mode. The grid needs no sorting, as
  // it goes through sets.
  std::vector<GameResult> games = run.games;
  std::sort(games.begin(), games.end(), [](const GameResult& a, const GameResult& b) {
    return a.level != b.level ? a.level < b.level : a.mode < b.mode;
  });
  // The headings are spaced by hand to the column widths in gameLine's format, so a change to one
  // needs the other changed too.
  out << "lvl mode   result       seed   moves      time        done  objectives\n"
      << "(seed: the one shown / how many were played; moves and time: used / the limit)\n";
  for (const GameResult& g : games) out << gameLine(g) << "\n";
  if (!run.foresight.empty()) {
    out << "\nsecond opinions, with foresight (the look-ahead sees the coming pieces and the "
           "boxes' items):\n";
    for (const GameResult& g : run.foresight) out << gameLine(g) << "\n";
  }
  out << "\n" << summary(run);
  return out.str();
}

// [json] -----------------------------------------------------------------------------------------

namespace {

nlohmann::json gameJson(const GameResult& r) {
  // Starts as an object because a default json value is null: a level without objectives then
  // gives {} here. Objectives the level does not set are left out, not written as zeros.
  nlohmann::json objectives = nlohmann::json::object();
  for (int i = 0; i < kObjectives; ++i) {
    const Count& c = r.best.of[static_cast<size_t>(i)];
    if (c.present) {
      objectives[objectiveName(static_cast<Objective>(i))] = {{"done", c.done}, {"total", c.total}};
    }
  }
  // A list of pairs that each begin with a string becomes a JSON object. Limits the mode does not
  // set stay negative, and progress is a fraction from 0 to 1, not a percentage. The suffix in the
  // script's name keeps a foresight game apart from the main game of the same level and mode.
  return {
      {"level", r.level},
      {"mode", r.mode},
      {"label", modeLabel(r.mode)},
      {"outcome", outcomeName(r.outcome)},
      {"won", r.outcome == Outcome::won},
      {"seed", r.seed},
      {"seeds", r.seeds},
      {"foresight", r.foresight},
      {"moves", r.moves},
      {"movelimit", r.movelimit},
      {"movesleft", r.movesleft},
      {"seconds", r.seconds},
      {"timelimit", r.timelimit},
      {"timeleft", r.timeleft},
      {"score", r.score},
      {"progress", r.best.fraction()},
      {"objectives", objectives},
      {"note", r.note},
      {"script", format("scripts/%d-%d%s.txt", r.level, r.mode, r.foresight ? "-foresight" : "")}};
}

}  // namespace

std::string tableJson(const TableRun& run) {
  nlohmann::json out;
  out["settings"] = run.settings;
  out["seconds"] = run.wallSeconds;
  out["workers"] = run.workers;
  // Set to an array first, so that a run without games writes [] and not null.
  out["games"] = nlohmann::json::array();
  std::vector<GameResult> games = run.games;
  std::sort(games.begin(), games.end(), [](const GameResult& a, const GameResult& b) {
    return a.level != b.level ? a.level < b.level : a.mode < b.mode;
  });
  for (const GameResult& g : games) out["games"].push_back(gameJson(g));
  out["foresight"] = nlohmann::json::array();
  for (const GameResult& g : run.foresight) out["foresight"].push_back(gameJson(g));
  out["wonInNoMode"] = wonInNoMode(run.games);
  nlohmann::json doubts = nlohmann::json::object();
  // JSON keys must be strings, and they sort as such: level "10" comes before "2".
  for (const auto& [level, why] : run.doubts) doubts[std::to_string(level)] = why;
  out["doubts"] = doubts;
  // Indents by one space a level. dump throws on text that is not valid UTF-8, so the settings,
  // notes and doubts have to be.
  return out.dump(1) + "\n";
}

}  // namespace bot

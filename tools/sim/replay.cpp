// Writing and checking replays of the rules' games.
#include "tools/sim/replay.h"

#include <fstream>
#include <sstream>

namespace sim {

namespace {

// Turns a game on the rules into a text file and plays such a file again to see whether it ends
// the same way. Both directions go through playRules: writing records the choices it returns, and
// checking feeds them back as its script. The two endings are compared as text built by endText,
// so a different swap count, score or clock counts as a difference.
constexpr const char* kMagic = "meriwen-sim-replay 1";

// Holds whole numbers and a name only, so equal games give equal text with no rounding. Changing
// this wording makes replays already written fail their check.
std::string endText(const GameOutcome& o) {
  std::ostringstream s;
  s << "end " << bot::outcomeName(o.outcome) << " swaps " << o.swaps << " score " << o.score
    << " ms " << o.playMs;
  return s.str();
}

}  // namespace

std::string replayName(const Planned& p, const std::string& tag) {
  return std::to_string(p.level) + "-" + std::to_string(p.mode) + "-" + bot::botName(p.bot) + "-" +
         std::to_string(p.game) + "-" + tag + ".txt";
}

bool writeRulesReplay(const std::filesystem::path& dir, const Settings& s, const Planned& p,
                      const std::vector<meriwen::LevelDef>& levels, const std::string& tag) {
  const GamePlan plan = planOf(s, p);
  // Levels count from 1 and the vector from 0, so level 7 is levels[6]; p.level must lie within
  // the list.
  const PlayedGame g = playRules(levels[static_cast<size_t>(p.level - 1)], plan);
  std::ofstream out(dir / replayName(p, tag));
  out << "# MERIWEN simulated game on the rules alone: level " << p.level << " in mode " << p.mode
      << ", bot " << bot::botName(p.bot) << ", game " << p.game
      << " of the study: " << bot::outcomeName(g.outcome.outcome) << " after " << g.outcome.swaps
      << " swaps\n"
      << "# meriwen_sim replay THIS_FILE plays it again\n"
      << kMagic << "\n"
      << "level " << p.level << "\nmode " << p.mode << "\nbot " << bot::botName(p.bot) << "\nseed "
      << p.seed << "\nthink " << s.thinkMs << "\nmax-moves " << s.maxMoves << "\n";
  for (const meriwen::Board::Swipe& c : g.choices) {
    // A turn without a move is written too, because playRules spends waiting time on it and the
    // later swipes depend on that.
    if (c.cell == 0) {
      out << "none\n";
    } else {
      out << "swipe " << c.cell << " " << meriwen::text(c.dir) << "\n";
    }
  }
  out << endText(g.outcome) << "\n";
  // Flushing first brings out a failed write, and a file that could not be opened also ends as
  // false here.
  return static_cast<bool>(out.flush());
}

std::string checkRulesReplay(const std::filesystem::path& file,
                             const std::vector<meriwen::LevelDef>& levels) {
  std::ifstream in(file);
  if (!in) return "cannot read " + file.string();
  GamePlan plan;
  std::vector<meriwen::Board::Swipe> script;
  std::string line, expected;
  bool magic = false;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    if (!magic) {
      if (line != kMagic) return file.string() + " is not a simulator's replay";
      magic = true;
      continue;
    }
    std::istringstream f(line);
    std::string word;
    f >> word;
    bool good = true;
    if (word == "level") {
      // The range check comes before the level is used as an index further down.
      good = static_cast<bool>(f >> plan.level) && plan.level >= 1 &&
             plan.level <= static_cast<int>(levels.size());
    } else if (word == "mode") {
      good = static_cast<bool>(f >> plan.mode) && plan.mode >= 1 && plan.mode <= 5;
    } else if (word == "bot") {
      f >> word;
      good = bot::botFrom(word, plan.bot);
    } else if (word == "seed") {
      good = static_cast<bool>(f >> plan.seed);
    } else if (word == "think") {
      good = static_cast<bool>(f >> plan.thinkMs) && plan.thinkMs >= 0;
    } else if (word == "max-moves") {
      good = static_cast<bool>(f >> plan.maxMoves) && plan.maxMoves >= 1;
    } else if (word == "none") {
      script.push_back({});
    } else if (word == "swipe") {
      meriwen::Board::Swipe s;
      std::string dir;
      good = static_cast<bool>(f >> s.cell >> dir) && meriwen::dirFrom(dir, s.dir);
      script.push_back(s);
    } else if (word == "end") {
      expected = line;
    } else {
      good = false;
    }
    if (!good)
      return file.string() + ":" + std::to_string(number) + ": cannot read \"" + line + "\"";
  }
  if (!magic || expected.empty()) return file.string() + " is not a whole replay";
  // The scripted bot keeps a reference to this vector, so it must live until playRules returns.
  // With a script set, the named bot is not built and its options do not matter.
  plan.script = &script;
  const PlayedGame g = playRules(levels[static_cast<size_t>(plan.level - 1)], plan);
  const std::string got = endText(g.outcome);
  return got == expected ? ""
                         : "the replay ended \"" + got + "\", the file says \"" + expected + "\"";
}

}  // namespace sim

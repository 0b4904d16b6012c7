// One soak run, its replay and the cutting down of a failing script.
//
// Sections: [runs] [playing] [replay and minimising] [reproduction]
#include "tools/soak/soak.h"

#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "levelui/level.h"
#include "tools/scenario/levelcommands.h"
#include "tools/soak/boards.h"
#include "tools/soak/moves.h"
#include "tools/soak/session.h"

namespace soak {

// [runs] -----------------------------------------------------------------------------------------

const char* strategyName(Strategy s) {
  switch (s) {
    case Strategy::first:
      return "first-found";
    case Strategy::random:
      return "random";
    default:
      return "mixed";
  }
}

// Walks the 60 levels of mode 1, then those of mode 2 and so on, and after 300 runs begins a new
// round. Index 437 is round 1, combination 137: level 137 % 60 + 1 = 18, mode 137 / 60 + 1 = 3,
// variant (437 + 1) % 6 = 0, so no laid boards. A negative index would give levels below 1.
RunPlan runPlan(long index, uint64_t baseSeed, int movesPerRun) {
  constexpr int kLevels = 60, kModes = 5, kCombos = kLevels * kModes;
  RunPlan s;
  s.index = index;
  const long combo = index % kCombos;
  // Needed for the variant below: 300 is a multiple of 6, so the index alone would give a level
  // the same variant in every round.
  const long round = index / kCombos;
  s.level = static_cast<int>(combo % kLevels) + 1;
  s.mode = static_cast<int>(combo / kLevels) + 1;
  // Each round shifts the variants by one, so every level meets every variant.
  const long variant = (index + round) % 6;
  s.strategy = static_cast<Strategy>(variant % 3);
  s.boards = variant >= 3;
  s.seed = baseSeed + static_cast<uint64_t>(index);
  s.moves = movesPerRun;
  return s;
}

std::string scriptText(const std::vector<Step>& steps) {
  std::string out;
  for (const Step& st : steps) {
    for (const std::string& l : st.lines) out += l + "\n";
  }
  return out;
}

// The kind is the text in the first brackets: "[layout] the board ..." gives "layout". minimise()
// tells failures apart by it alone, so a bracketed name must not vary from one replay to the next.
std::string failureKind(const std::string& why) {
  const auto open = why.find('[');
  const auto close = why.find(']', open == std::string::npos ? 0 : open);
  if (open != std::string::npos && close != std::string::npos) {
    return why.substr(open + 1, close - open - 1);
  }
  if (why.find("did not settle") != std::string::npos) return "settle";
  return "script";
}

// [playing] --------------------------------------------------------------------------------------

namespace {

// Plays one plan in one session and keeps every step it ran. run() picks moves and events with
// `rng_`, exec() sends them to the driver, and the first failure ends the run with the steps up to
// it. A plan's choices hang on the order of the draws from `rng_`, so an added or moved chance()
// call changes the run a seed gives.
class Runner {
 public:
  Runner(const RunPlan& plan, const std::function<void()>& onMove)
      : plan_(plan),
        onMove_(onMove),
        session_(plan.seed, docs_.path()),
        rng_(plan.seed * 7919 + 17) {}

  RunResult run();

 private:
  // Runs one step line by line (a `setboard` and its rows at once); false when it failed.
  bool exec(Step step);
  bool begin();
  bool layboard();
  bool relay();
  bool playmove(const Move& m);
  RunResult finish();
  int chance(int n) { return std::uniform_int_distribution<int>(1, n)(rng_); }
  std::string level() const {
    return std::to_string(plan_.mode) + " " + std::to_string(plan_.level);
  }

  RunPlan plan_;
  std::function<void()> onMove_;
  ScratchDir docs_;
  Session session_;
  std::mt19937_64 rng_;  // the soak's own choices, apart from the game's random numbers
  std::vector<Step> steps_;
  RunResult result_;
};

bool Runner::exec(Step step) {
  // Recorded before it runs, so the last step of a failure is the one that failed.
  steps_.push_back(step);
  for (size_t i = 0; i < step.lines.size(); ++i) {
    std::string text = step.lines[i];
    if (text == "setboard") {
      // The rows belong to their command, so up to eleven of them go out with it as one text and
      // `i` moves past them.
      for (size_t k = 1; k <= 11 && i + 1 < step.lines.size(); ++k) text += "\n" + step.lines[++i];
    }
    const bool swipe = text.rfind("swipe ", 0) == 0;
    const std::string why = session_.run(text);
    if (!why.empty()) {
      result_.failure = Failure{failureKind(why), why, steps_};
      return false;
    }
    if (swipe) {
      ++result_.swipes;
      // Read straight after the swipe, before a following settle line lets the swap finish;
      // sending the whole step as one text would miss it.
      if (session_.level().board.levelstatus.swapping) {
        ++result_.moves;
        if (onMove_) onMove_();
      }
    }
  }
  return true;
}

bool Runner::begin() {
  ++result_.restarts;
  // Only the very first start is essential: the steps after it need a level to play on, while
  // later restarts may be cut away.
  Step st{{"start " + level(), "play", "check"}, steps_.empty()};
  if (!exec(st)) return false;
  return !plan_.boards || layboard();
}

bool Runner::layboard() {
  Step st{{"setboard"}};
  for (std::string& row : makeBoard(session_.level(), rng_)) st.lines.push_back(std::move(row));
  st.lines.push_back("check");
  return exec(st);
}

// The board as the dump writes it, laid again: the level must dump the same.
bool Runner::relay() {
  auto state = [&] {
    nlohmann::json j;
    scenario::dumpLevel(session_.level(), j);
    for (const char* key : {"texts", "runtime", "sounds", "controls", "time"}) j.erase(key);
    return j;
  };
  const nlohmann::json before = state();
  Step st{{"setboard"}};
  for (std::string& row : scenario::layoutRows(session_.level())) st.lines.push_back(row);
  st.lines.push_back("check");
  if (!exec(st)) return false;
  const nlohmann::json after = state();
  for (auto& [key, value] : before.items()) {
    if (after[key] != value) {
      result_.failure = Failure{"layout",
                                "[layout] the board laid from its own layout dumps " + key + " " +
                                    after[key].dump() + ", not " + value.dump(),
                                steps_};
      return false;
    }
  }
  return true;
}

bool Runner::playmove(const Move& m) {
  const bool ok = exec(Step{{"swipe " + std::to_string(m.cell) + " " + m.dir, "settle", "check"}});
  // A settle that has just set the record equals it, hence >=. On a tie the later steps are kept.
  if (ok && session_.invariants().lastSettleMs() >= session_.invariants().longestSettleMs()) {
    result_.longestSettle = steps_;
  }
  return ok;
}

RunResult Runner::run() {
  if (!begin()) return finish();
  int idle = 0;
  // The moves to play are swipes that start a swap; the odd swipe that does nothing does not
  // count, and a run of nothing but those ends too.
  while (result_.moves < plan_.moves && result_.swipes < 3L * plan_.moves) {
    const meriwen::Level& lv = session_.level();
    if (lv.board.levelstatus.status != meriwen::Status::playing) {
      // The level is over (or its encore is playing): now and then let its end play out.
      if (chance(3) == 1 && !exec(Step{{"wait 5000"}})) return finish();
      if (!begin()) return finish();
      continue;
    }
    if (plan_.boards && chance(40) == 1 && !layboard()) return finish();
    if (chance(25) == 1 && !relay()) return finish();
    // Looked up after the lays above, so the pick fits the board as it now is.
    const std::vector<Move> legal = legalMoves(lv);
    Move pick;
    const int roll = chance(100);
    // In the mixed strategy rolls 1 to 20 swipe anywhere, 21 to 40 take the first legal move and
    // 41 to 100 a random one. A wild swipe may point off the board or start no swap.
    const bool wild = plan_.strategy == Strategy::mixed && roll <= 20;
    if (wild) {
      static const char* const kDirs[] = {"left", "right", "up", "down"};
      pick.cell = chance(lv.board.cellCount());
      pick.dir = kDirs[chance(4) - 1];
    } else if (!legal.empty()) {
      const bool first =
          plan_.strategy == Strategy::first || (plan_.strategy == Strategy::mixed && roll <= 40);
      pick = first ? legal.front()
                   : legal[static_cast<size_t>(chance(static_cast<int>(legal.size())) - 1)];
    } else {
      // No move: the possible-move check reshuffles the board a few seconds on.
      if (++idle > 3) {
        idle = 0;
        if (!begin()) return finish();
      } else if (!exec(Step{{"wait 6000", "settle", "check"}})) {
        return finish();
      }
      continue;
    }
    idle = 0;
    if (chance(60) == 1) {
      // The level is started again in the middle of a move: whatever was running goes.
      const int ms = chance(800);
      // A settle in this step would let the board come to rest before the restart.
      if (!exec(Step{{"swipe " + std::to_string(pick.cell) + " " + pick.dir,
                      "wait " + std::to_string(ms)}})) {
        return finish();
      }
      if (!begin()) return finish();
      continue;
    }
    if (!playmove(pick)) return finish();
  }
  // At the end the level starts once more and comes to rest: nothing may have piled up.
  exec(Step{{"start " + level(), "play", "wait 3000", "check quiet"}});
  return finish();
}

RunResult Runner::finish() {
  result_.longestSettleMs = session_.invariants().longestSettleMs();
  result_.longestWaitMs = session_.invariants().longestWaitMs();
  result_.longestSettlePasses = session_.invariants().passesOfLongestSettle();
  result_.mostPasses = session_.invariants().mostPasses();
  return result_;
}

}  // namespace

RunResult playRun(const RunPlan& plan, const std::function<void()>& onMove) {
  Runner runner(plan, onMove);
  return runner.run();
}

// [replay and minimising] ------------------------------------------------------------------------

std::optional<Replay> replay(uint64_t seed, const std::vector<Step>& steps) {
  // A new folder and a new session, so nothing but the seed and the steps decides what happens.
  ScratchDir docs;
  Session session(seed, docs.path());
  for (size_t i = 0; i < steps.size(); ++i) {
    std::string text;
    for (const std::string& l : steps[i].lines) text += l + "\n";
    const std::string why = session.run(text);
    if (!why.empty()) return Replay{i, why};
  }
  return std::nullopt;
}

// Cuts runs of steps out of the script for as long as it still fails the same way. The runs start
// at half the steps and halve down to one: from 40 steps they are 20, 10, 5, 2 and 1 long. Every
// try costs a whole replay, so `maxReplays` bounds the work, and the shortest script found by then
// is returned. With fewer than two steps nothing is tried.
Failure minimise(uint64_t seed, const Failure& failure, int maxReplays) {
  int replays = 0;
  std::vector<Step> steps = failure.steps;
  std::string why = failure.what;
  // Still fails the same way: keep it, cut after the failing step.
  auto fails = [&](std::vector<Step>& candidate) {
    ++replays;
    const auto r = replay(seed, candidate);
    // A failure of another kind does not count, or the cutting could wander off to a different
    // problem.
    if (!r || failureKind(r->why) != failure.kind) return false;
    // Steps after the failing one did not run in this replay, so they go too.
    candidate.resize(r->step + 1);
    why = r->why;
    return true;
  };
  for (size_t chunk = steps.size() / 2; chunk >= 1 && replays < maxReplays; chunk /= 2) {
    for (size_t i = 0; i < steps.size() && replays < maxReplays;) {
      if (steps[i].essential) {
        ++i;
        continue;
      }
      const size_t end = std::min(steps.size(), i + chunk);
      std::vector<Step> candidate(steps.begin(), steps.begin() + static_cast<long>(i));
      bool dropsEssential = false;
      for (size_t k = i; k < end; ++k) dropsEssential |= steps[k].essential;
      // A run holding an essential step is not tried; moving on by one reaches the stretch beyond
      // it.
      if (dropsEssential) {
        ++i;
        continue;
      }
      candidate.insert(candidate.end(), steps.begin() + static_cast<long>(end), steps.end());
      if (fails(candidate)) {
        // `i` stays, as the steps after the gap have moved down to it. After a failed try `i`
        // passes over the run just kept.
        steps = std::move(candidate);
      } else {
        i += chunk;
      }
    }
  }
  return Failure{failure.kind, why, steps};
}

// [reproduction] ---------------------------------------------------------------------------------

std::string reproduction(const RunPlan& plan, const Failure& f) {
  size_t swipes = 0;
  for (const Step& st : f.steps) {
    for (const std::string& l : st.lines) swipes += l.rfind("swipe ", 0) == 0;
  }
  std::ostringstream out;
  // The command must carry the run's own seed, since the steps were recorded against the random
  // numbers it gives.
  out << "# MERIWEN soak: " << f.what << "\n"
      << "# run " << plan.index << ": mode " << plan.mode << ", level " << plan.level << ", seed "
      << plan.seed << ", " << strategyName(plan.strategy) << " moves"
      << (plan.boards ? " on laid boards" : "") << "; " << swipes << " swipes after cutting down\n"
      << "# meriwen --headless --seed " << plan.seed
      << " --documents \"$(mktemp -d)\" --script THIS_FILE\n"
      << scriptText(f.steps) << "dump\n";
  return out.str();
}

}  // namespace soak

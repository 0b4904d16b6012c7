// The soak: plays real moves through the real input path, headless and as fast as the machine
// allows, on a level and mode with one seed (a run), and checks the board after every move
// with the scenario driver's `check`. A run is a script as it is played, so a failure comes
// with the script that reproduces it, cut down to the steps that still make it fail.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace soak {

// How a run picks its moves: the first that makes a line in cell order, any that does, or a
// mix with the odd swipe anywhere (which may swap back or do nothing).
enum class Strategy { first, random, mixed };
const char* strategyName(Strategy s);

struct RunPlan {
  long index = 0;
  int mode = 1, level = 1;
  uint64_t seed = 1;
  Strategy strategy = Strategy::first;
  bool boards = false;  // lays boards rich in specials now and then
  int moves = 250;      // swipes to play
};

// Run `index` of a soak: runs go through every level of every mode in turn, each round with
// the next strategy and, every other three rounds, with laid boards.
RunPlan runPlan(long index, uint64_t baseSeed, int movesPerRun);

// A group of script lines that stands or goes as one when a failure is cut down.
struct Step {
  std::vector<std::string> lines;
  bool essential = false;  // the level's first start: never dropped
};

std::string scriptText(const std::vector<Step>& steps);

struct Failure {
  std::string kind;  // the invariant's kind ("settle", "board", …) or "script"
  std::string what;  // the driver's reason
  std::vector<Step> steps;
};

struct RunResult {
  long moves = 0;   // swipes that started a swap
  long swipes = 0;  // every swipe, those that did nothing too
  long restarts = 0;
  double longestSettleMs = 0, longestWaitMs = 0;
  int longestSettlePasses = 0, mostPasses = 0;
  std::vector<Step> longestSettle;  // the script up to the longest settle
  std::optional<Failure> failure;
};

// Plays one run; `onMove` (when given) hears of every swipe that started a swap.
RunResult playRun(const RunPlan& plan, const std::function<void()>& onMove = nullptr);

// Plays a script from a fresh game with `seed`; the step where it failed and why, or nothing.
struct Replay {
  size_t step = 0;
  std::string why;
};
std::optional<Replay> replay(uint64_t seed, const std::vector<Step>& steps);

// The kind of a failure from the driver's reason.
std::string failureKind(const std::string& why);

// Drops steps while the script still fails with the same kind, within `maxReplays` replays;
// the failure of the script that is left, with its own reason.
Failure minimise(uint64_t seed, const Failure& failure, int maxReplays = 300);

// The reproduction file: what broke, how to run it, and the script.
std::string reproduction(const RunPlan& plan, const Failure& failure);

}  // namespace soak

// What every move must keep, in one place. The soak checks it after each move, and a script can
// ask for it with the `check` command, so a soak's reproduction stops in the program at the
// same line with the same reason. The checks, by kind:
//
//   [settle]     a move settles within what its passes take by the rules, and no stretch of it
//                waits longer than any rule's animation
//   [board]      every non-hole cell holds one live piece of the candy layer standing at its
//                cell, with the Cell's content; nothing else lives in the candy layer
//   [counters]   the animation counter, `cascadecount`, `cascadedone` are 0, nothing is due,
//                and a move starts with `cascaders` at 0; every objective's counter equals
//                what the board holds (carrots, pulp, nets, chicks, bunnies, eggs, keys, the
//                keyhole) and lies within its total
//   [layout]     every cell's `setboard` token lays that same cell again
//   [marks]      no cell mark is left
//   [score]      neither the score earned nor the score shown ever falls within a level
//   [resources]  display objects, tweens, timers and listeners stay bounded across moves and
//                restarts, against the first fresh board of the same level and mode
//
// Items of later levels add their own rules to `checkpiece` (one piece and its cell) and, when
// they wait for animations of their own, their longest wait to `kLongestWaitMs`.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/codes.h"
#include "platform/runtime.h"

namespace meriwen {
class Game;
}

namespace scenario {

struct Violation {
  std::string kind;  // "settle", "board", "counters", "layout", "marks", "score", "resources"
  std::string what;
  std::string text() const { return "[" + kind + "] " + what; }
};

class Invariants {
 public:
  // The longest a rule keeps the board waiting with nothing else changing: a pair of colour
  // bombs shows for 700 ms and then pauses 500 ms before its pass. Twice that leaves room.
  static constexpr double kLongestWaitMs = 2500;
  // How long a move may take, from the rules' timings. Before its first pass: the exchange and
  // the swap back (150 ms each) or a combination's show and pause (up to 1200 ms). Each pass:
  // its longest leaving animation (a net's 650 ms; a new special's pop takes 600), then the
  // longest fall (250 + 100 ms), a frame at each stage, and in a won level's encore 200 ms more
  // before the next pass.
  static constexpr double kBeforePassesMs = 1700;
  static constexpr double kPassMs = 1300;

  explicit Invariants(const meriwen::Game& game) : game_(game) {}

  // A level was started afresh (the score starts from 0 again).
  void restarted();
  // Play has begun on a fresh board: the first time for a level and mode, this is its
  // resources' baseline.
  void playing();
  // A swipe was injected; `wasSwapping`: a swap was running before it.
  void swiped(bool wasSwapping);
  // Around a settle: each frame watches the score and how long the board goes without change.
  void beginsettle();
  void frame();
  // `settled`: the board came to rest (a settle that gave up counts for no figure).
  void endsettle(bool settled);

  // Everything that must hold on a settled board. With `quiet` (the board and its effects have
  // come to rest) the resources must be back near their baseline, while the level is in play
  // (an open panel holds its own).
  std::vector<Violation> check(bool quiet = false);

  // What the settles have shown so far.
  double longestSettleMs() const { return longestSettle_; }
  int passesOfLongestSettle() const { return longestPasses_; }
  int mostPasses() const { return mostPasses_; }
  double lastSettleMs() const { return lastSettle_; }
  double longestWaitMs() const { return longestWait_; }

 private:
  struct Progress {
    int animationcount = 0, cascadecount = 0, cascadedone = 0, matchpitch = 0, moves = 0;
    bool cascading = false, gotmatch = false, swapping = false, cancascade = false;
    long scorebuffer = 0;
    meriwen::Status status = meriwen::Status::none;
    bool operator==(const Progress&) const = default;
  };
  Progress progress() const;
  void score(std::vector<Violation>& out);
  void resources(bool quiet, std::vector<Violation>& out);
  void noticestart();
  size_t hoptweens() const;
  plat::RuntimeStats levelstats() const;

  const meriwen::Game& game_;
  // [score]
  long lastScore_ = 0, lastShown_ = 0;
  // [settle]
  double settleStart_ = 0, lastChange_ = 0, settleWait_ = 0;
  Progress last_;
  double longestSettle_ = 0, longestWait_ = 0, lastSettle_ = 0;
  int passes_ = 0, longestPasses_ = 0, mostPasses_ = 0;  // passes that found something
  int seenStarts_ = 0;                                   // the level starts seen (the score's)
  std::vector<Violation> pending_;  // seen during a settle, reported by the next check
  // [resources] the first fresh board of each mode and level
  std::map<std::pair<std::string, int>, plat::RuntimeStats> baselines_;
};

}  // namespace scenario

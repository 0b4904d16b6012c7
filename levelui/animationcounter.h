// The board's animation counter and the holds that awaited animations take on it. An animation
// takes a hold when it starts and keeps it in its completions; it gives the count back when it
// ends (`release`), and — should the end never come, because its tween was cancelled or dropped
// with a removed piece — when the last completion holding it is destroyed. A hold that owes the
// refill a report (`cascadeprogress`) hands that over too, on the level's next frame. So no
// piece that goes away mid-animation can leave the board busy for good.
//
// Resetting the counter (each move, `free`) voids every older hold: a hold given back after a
// reset changes nothing.
#pragma once

#include <cstdint>
#include <memory>

namespace meriwen {

class AnimationCounter;

class AnimationHold {
 public:
  ~AnimationHold();
  AnimationHold(const AnimationHold&) = delete;
  AnimationHold& operator=(const AnimationHold&) = delete;

  // The animation has ended: the count goes back now. A report it owes is the caller's to make.
  void release();

 private:
  friend class AnimationCounter;
  struct State;
  AnimationHold(const std::shared_ptr<State>& state, bool reports);
  std::weak_ptr<State> state_;
  uint64_t epoch_ = 0;
  bool reports_ = false;
  bool released_ = false;
};

using AnimationHoldRef = std::shared_ptr<AnimationHold>;

class AnimationCounter {
 public:
  // `count` is the level status's `animationcount`, which outlives this object's holds' use.
  explicit AnimationCounter(int& count);

  // Adds 1 to the counter for an animation that is starting; `reports` when its end also
  // reports to the refill's counting.
  AnimationHoldRef take(bool reports = false);
  // Sets the counter to 0 and forgets every hold taken so far and every report they owed.
  void reset();
  // The reports owed by animations that lost their object since the last call.
  int takeLostReports();

 private:
  std::shared_ptr<AnimationHold::State> state_;
};

}  // namespace meriwen

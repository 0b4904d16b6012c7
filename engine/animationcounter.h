// The board's animation counter and the holds that awaited animations take on it (the flow owns
// the counter, engine/flow.h; the level's presenter takes the holds). An animation
// takes a hold when it starts and keeps it in its completions; it gives the count back when it
// ends (`release`), and — should the end never come, because its tween was cancelled or dropped
// with a removed piece — when the last copy of the hold is destroyed. A hold that owes the
// refill a report (`cascadeprogress`) hands that over too, on the presenter's next frame. So no
// piece that goes away mid-animation can leave the board busy for good.
//
// Resetting the counter (each move, `free`) voids every older hold: a hold given back after a
// reset changes nothing.
//
// A hold is a small value: its copies share one slot of the counter's table (a count of copies,
// the epoch it was taken in, whether it reports and whether it has ended), so taking, copying
// into a completion and giving back allocate nothing once the table has grown to the most
// holds ever open at once. Everything runs on the game's one thread.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace meriwen {

class AnimationCounter;

class AnimationHold {
 public:
  AnimationHold() = default;  // holds nothing
  AnimationHold(const AnimationHold& other);
  AnimationHold(AnimationHold&& other) noexcept;
  AnimationHold& operator=(const AnimationHold& other);
  AnimationHold& operator=(AnimationHold&& other) noexcept;
  ~AnimationHold() {
    if (table_) reset();
  }

  // The animation has ended: the count goes back now (once for all copies). A report it owes
  // is the caller's to make.
  void release() const;
  // This copy lets go (the last copy of a hold that never ended gives its count back).
  void reset();
  explicit operator bool() const { return table_ != nullptr; }

 private:
  friend class AnimationCounter;
  struct Table;
  AnimationHold(Table* table, uint32_t slot) : table_(table), slot_(slot) {}
  Table* table_ = nullptr;
  uint32_t slot_ = 0;
};

class AnimationCounter {
 public:
  // `count` is the level status's `animationcount`, which outlives this object.
  explicit AnimationCounter(int& count);
  ~AnimationCounter();
  AnimationCounter(const AnimationCounter&) = delete;
  AnimationCounter& operator=(const AnimationCounter&) = delete;

  // Adds 1 to the counter for an animation that is starting; `reports` when its end also
  // reports to the refill's counting.
  AnimationHold take(bool reports = false);
  // Sets the counter to 0 and forgets every hold taken so far and every report they owed.
  void reset();
  // The reports owed by animations that lost their object since the last call.
  int takeLostReports();
  // Those reports, left where they are.
  int lostReports() const;
  // Holds of which a copy still exists, ended or not (the copies of one hold count once).
  int inUse() const;

 private:
  AnimationHold::Table* table_;
};

}  // namespace meriwen

// One-shot and repeating timers on the frame clock. A timer fires at most once a frame and
// never in the frame it was made; a repeating timer's next due time is its previous due time
// plus its period, so it never drifts. A timer bound to an owner object is dropped when the
// owner is gone or removed.
//
// A timer kept by its starter is held in a `TimerHandle`, which cancels it when the handle goes
// or takes another timer:
//
//   promotion_ = rt.timers.after(5000, [this] { promotionDue(); });
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/display.h"

namespace plat {

using TimerId = uint64_t;  // 0 is "no timer"

class TimerHandle;

struct TimerEvent {
  TimerId source = 0;
  int count = 0;  // how many times it has fired, this one included
  double time = 0;
};

class Timers {
 public:
  explicit Timers(const Clock& clock) : clock_(clock) {}
  Timers(const Timers&) = delete;
  Timers& operator=(const Timers&) = delete;

  // `iterations` 1 fires once; 0 (or less) repeats for ever.
  TimerId performWithDelay(double delay, std::function<void(const TimerEvent&)> fn,
                           int iterations = 1, const DisplayRef& owner = nullptr);
  TimerId performWithDelay(double delay, std::function<void()> fn, int iterations = 1,
                           const DisplayRef& owner = nullptr);
  // The same, held by the handle returned.
  [[nodiscard]] TimerHandle after(double delay, std::function<void(const TimerEvent&)> fn,
                                  int iterations = 1, const DisplayRef& owner = nullptr);
  [[nodiscard]] TimerHandle after(double delay, std::function<void()> fn, int iterations = 1,
                                  const DisplayRef& owner = nullptr);
  void cancel(TimerId id);
  // Pausing returns the time left until the timer is due; resuming restarts the countdown.
  double pause(TimerId id);
  double resume(TimerId id);
  bool isActive(TimerId id) const;
  bool isPaused(TimerId id) const;
  size_t count() const { return live_; }
  // A repeating timer whose call does nothing while `quiet` answers true (a ticker with
  // nothing left to count). Frames passed over as idle count its firings without calling it.
  void setQuiet(TimerId id, std::function<bool()> quiet);

  void update();
  // The earliest time at which a frame would find a timer to fire or drop (minus infinity:
  // the next frame); quiet timers that are quiet do not count.
  double idleUntil() const;
  // Frame `frame` at time `t` passed over as idle: the quiet timers count the firings it had.
  void passIdleFrame(long frame, double t);

 private:
  // The call of a timer, with or without the event (kept as given: no wrapper to allocate).
  struct Callback {
    std::function<void(const TimerEvent&)> withEvent;
    std::function<void()> plain;
    explicit operator bool() const { return withEvent || plain; }
    void operator()(const TimerEvent& ev) const {
      if (withEvent) {
        withEvent(ev);
      } else {
        plain();
      }
    }
  };
  struct Timer {
    TimerId id;
    double delay;
    double due;
    int iterations;
    int count = 0;
    long madeInFrame;
    bool paused = false;
    bool dead = false;
    bool hasOwner = false;
    double remaining = 0;
    std::function<bool()> quiet;
    std::weak_ptr<DisplayObject> owner;
    const DisplayObject* ownerRaw = nullptr;  // the owner while `owner` has not expired
    // Apart from the record, so that lending it to its call (and taking it back) moves a
    // pointer, not two functions.
    std::unique_ptr<Callback> fn;
  };
  Timer* find(TimerId id);
  const Timer* find(TimerId id) const;
  TimerId add(double delay, Callback fn, int iterations, const DisplayRef& owner);

  const Clock& clock_;
  std::vector<Timer> timers_;
  std::vector<size_t> scratch_;  // the due list's storage, kept between frames
  TimerId nextId_ = 1;
  size_t live_ = 0;
  // Dead records still in `timers_`; they leave at the end of a frame (of the outermost one,
  // should a callback step a frame itself), so records keep their places while a frame runs.
  size_t dead_ = 0;
  int depth_ = 0;
};

// One timer that cancels itself when its handle goes (or is given another timer). Movable, not
// copyable; an empty handle (or one whose timer has fired its last or been dropped) is inactive,
// and cancelling it does nothing. A handle must not outlive the `Timers` it came from.
class TimerHandle {
 public:
  TimerHandle() = default;
  TimerHandle(Timers& mgr, TimerId id) : mgr_(id != 0 ? &mgr : nullptr), id_(id) {}
  ~TimerHandle() { cancel(); }
  TimerHandle(TimerHandle&& o) noexcept
      : mgr_(std::exchange(o.mgr_, nullptr)), id_(std::exchange(o.id_, 0)) {}
  TimerHandle& operator=(TimerHandle&& o) noexcept {
    if (this != &o) {
      cancel();
      mgr_ = std::exchange(o.mgr_, nullptr);
      id_ = std::exchange(o.id_, 0);
    }
    return *this;
  }
  TimerHandle(const TimerHandle&) = delete;
  TimerHandle& operator=(const TimerHandle&) = delete;

  void cancel() {
    // Emptied first: the callback's destructor may give this handle a new timer.
    Timers* mgr = std::exchange(mgr_, nullptr);
    const TimerId id = std::exchange(id_, 0);
    if (mgr) mgr->cancel(id);
  }
  bool isActive() const { return mgr_ && mgr_->isActive(id_); }
  bool isPaused() const { return mgr_ && mgr_->isPaused(id_); }
  double pause() { return mgr_ ? mgr_->pause(id_) : 0; }
  double resume() { return mgr_ ? mgr_->resume(id_) : 0; }
  TimerId id() const { return id_; }

 private:
  Timers* mgr_ = nullptr;
  TimerId id_ = 0;
};

// The pending delayed calls of one owner, cancelled when the owner frees them or when the list
// itself goes: its destructor cancels every entry.
class TimerList {
 public:
  explicit TimerList(Timers& mgr) : mgr_(&mgr) {}
  ~TimerList() { cancelAll(); }
  TimerList(const TimerList&) = delete;
  TimerList& operator=(const TimerList&) = delete;

  TimerId add(TimerId id) {
    if (id == 0) return id;
    // Forget finished entries now and then, so a long-lived owner's list stays small.
    if (ids_.size() >= 64 && ids_.size() % 64 == 0) {
      std::erase_if(ids_, [this](TimerId i) { return !mgr_->isActive(i); });
    }
    ids_.push_back(id);
    return id;
  }
  void cancelAll() {
    // Taken out first: a cancelled callback's destructor may add to the list again. The list
    // keeps its room for the owner's next round.
    std::vector<TimerId> ids;
    while (!ids_.empty()) {
      ids.clear();
      ids.swap(ids_);
      for (TimerId id : ids) mgr_->cancel(id);
    }
    if (ids.capacity() > ids_.capacity()) {
      ids.clear();
      ids.swap(ids_);
    }
  }
  void pauseAll() {
    for (TimerId id : ids_) mgr_->pause(id);
  }
  void resumeAll() {
    for (TimerId id : ids_) mgr_->resume(id);
  }
  void clear() { ids_.clear(); }  // forget without cancelling
  size_t size() const { return ids_.size(); }
  const std::vector<TimerId>& ids() const { return ids_; }

 private:
  Timers* mgr_;
  std::vector<TimerId> ids_;
};

}  // namespace plat

// Property tweens of display objects: x, y, xScale, yScale, rotation and alpha, over a time,
// after a delay, with an easing (linear unless told otherwise) and a completion callback.
// Tweens refer to their object weakly: a tween whose object is gone or removed is dropped
// without calling back. Start values are read when the tween starts (after its delay).
//
// A tween reads as one expression:
//
//   tweens.to(panel, {.time = 200, .y = -500.0, .onComplete = [](plat::DisplayObject& p) {...}});
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/clock.h"
#include "platform/display.h"

namespace plat {

using TweenId = uint64_t;  // 0 is "no tween"

// Maps elapsed fraction 0..1 to progress (which may overshoot for springy easings).
using Easing = double (*)(double);

namespace easing {
double linear(double t);
double inQuad(double t);
double outQuad(double t);
double inOutQuad(double t);
double inExpo(double t);
double outExpo(double t);
double inOutExpo(double t);
double outBack(double t);
double inBack(double t);
double outElastic(double t);
double outBounce(double t);
}  // namespace easing

class Completion;

namespace detail {
template <typename F>
concept PlainCompletion = std::invocable<F&> && !std::same_as<std::remove_cvref_t<F>, Completion>;
template <typename F>
concept TargetCompletion = !std::invocable<F&> && std::invocable<F&, DisplayObject&>;
}  // namespace detail

// What a finished tween calls: a plain call, or one handed the object the tween moved. The
// second kind runs only while that object is there (not gone, not removed), so it needs no
// weak reference or check of its own; it is dropped, uncalled, otherwise.
class Completion {
 public:
  Completion() = default;
  Completion(std::nullptr_t) {}  // `= nullptr` clears it
  // NOLINTBEGIN(bugprone-forwarding-reference-overload): only callables, never a Completion
  template <detail::PlainCompletion F>
  Completion(F&& f) : fn_(std::in_place_index<0>, std::forward<F>(f)) {}
  template <detail::TargetCompletion F>
  Completion(F&& f) : fn_(std::in_place_index<1>, std::forward<F>(f)) {}
  // NOLINTEND(bugprone-forwarding-reference-overload)

  explicit operator bool() const {
    return fn_.index() == 0 ? static_cast<bool>(std::get<0>(fn_))
                            : static_cast<bool>(std::get<1>(fn_));
  }
  bool wantsTarget() const { return fn_.index() == 1; }
  // Empties it (what it held goes now).
  void reset() {
    if (fn_.index() == 0) {
      std::get<0>(fn_) = nullptr;
    } else {
      fn_.emplace<0>();
    }
  }
  // Calls it: a plain call always, one that wants its object only with an object that is there.
  void operator()(DisplayObject* target) const {
    if (fn_.index() == 0) {
      if (const auto& f = std::get<0>(fn_)) f();
    } else if (target && !target->isRemoved()) {
      if (const auto& f = std::get<1>(fn_)) f(*target);
    }
  }

 private:
  std::variant<std::function<void()>, std::function<void(DisplayObject&)>> fn_;
};

// One tween, to be filled by name: `{.time = 150, .x = 40.0, .alpha = 1.0}`. Only the
// properties given move; the fields are in the order a designated initializer lists them.
struct TweenSpec {
  double time = 500;  // ms
  double delay = 0;   // ms before it starts (and reads its start values)
  std::optional<double> x, y, xScale, yScale, rotation, alpha;
  Easing easing = easing::linear;
  Completion onComplete;
};

class Tweens {
 public:
  explicit Tweens(const Clock& clock) : clock_(clock) {}
  Tweens(const Tweens&) = delete;
  Tweens& operator=(const Tweens&) = delete;

  TweenId to(const DisplayRef& obj, TweenSpec params);
  void cancel(TweenId id);
  void pause(TweenId id);
  void resume(TweenId id);
  // Every tween of one object.
  void cancelAll(const DisplayObject* obj);
  void pauseAll(const DisplayObject* obj);
  void resumeAll(const DisplayObject* obj);
  bool isActive(TweenId id) const;  // pending, running or paused
  bool isPaused(TweenId id) const;
  size_t count() const;

  // One frame: moves every running tween to the clock's time, then calls the completions of
  // the tweens that finished, in start order.
  void update();
  // The earliest time at which a frame must be stepped for the tweens: one starts (its start
  // values are read then) or finishes (its completion is called), or one is to be dropped
  // (minus infinity: the next frame). A moving tween's place is a function of the time alone,
  // so the frames between its start and its end may be skipped; paused tweens do not count.
  double idleUntil() const;
  // Frames were skipped up to time `now`: every moving tween takes the place it would have
  // there, as if the last of those frames had been stepped (nothing finishes before `idleUntil`).
  void catchUp(double now);

  // Drops from `ids` every tween that has ended (finished, cancelled or dropped), keeping the
  // order of the rest: an owner list's clean-up.
  void forgetEnded(std::vector<TweenId>& ids) const;

 private:
  // A tween's record. It keeps its slot from creation to its end, so no frame moves records;
  // what the frame walk reads comes first.
  struct Tween {
    // The object itself while `target` has not expired (identity for the per-object calls;
    // a frame reads it without taking a reference).
    DisplayObject* raw = nullptr;
    std::weak_ptr<DisplayObject> target;
    double start = 0;  // when it starts moving (creation + delay)
    double time = 0;   // ms
    Easing easing = nullptr;
    uint8_t props = 0;  // bit p: property p moves (x, y, xScale, yScale, rotation, alpha)
    // What keeps it off the frame's short way (none: started, running, linear, with a length).
    uint8_t hold = 0;
    double from[6] = {0, 0, 0, 0, 0, 0};  // read when it starts, for the moving properties
    // The target of each moving property until the tween starts, then the distance from the
    // start value to it (worked out once: the same number every frame would give).
    double by[6] = {0, 0, 0, 0, 0, 0};
    double pausedAt = 0;
    Completion onComplete;
  };
  // The bits of `Tween::hold`: paused, not started yet, of no length, eased.
  enum Hold : uint8_t { kPaused = 1, kWaiting = 2, kInstant = 4, kEased = 8 };
  // The walk's list: one entry per tween in id (creation) order. An ended tween's entry is
  // marked dead at once (its slot goes back to the free list) and leaves the list at the end
  // of the frame (of the outermost one, should a callback step a frame itself), so entries
  // keep their places while a frame runs.
  struct Entry {
    TweenId id;
    uint32_t slot;
    bool dead;
  };
  Entry* find(TweenId id);
  const Entry* find(TweenId id) const;
  // Ends a tween: its entry dead, its slot free. Returns its completion, for the caller to call
  // or let go once nothing refers to the record any more.
  Completion end(Entry& e);
  static void readStart(Tween& t, const DisplayObject& o);
  static void apply(const Tween& t, DisplayObject& o, double p);

  struct Done {
    double start;
    size_t entry;  // its place in `order_`
  };
  const Clock& clock_;
  std::vector<Entry> order_;    // in id (creation) order
  std::vector<Tween> slots_;    // the records, by slot
  std::vector<uint32_t> free_;  // the free slots
  std::vector<Done> scratch_;   // the finished list's storage, kept between frames
  TweenId nextId_ = 1;
  size_t live_ = 0;
  size_t dead_ = 0;  // dead entries still in `order_`
  int depth_ = 0;    // frames running (more than one when a callback steps a frame)
};

// The pending tweens of one owner (a screen, a panel, the level), cancelled when the owner
// frees them or when the list itself goes: its destructor cancels every entry, so nothing the
// owner started can call back into it afterwards.
class TweenList {
  struct State {
    explicit State(Tweens& m) : mgr(&m) {}
    Tweens* mgr;
    std::vector<TweenId> ids;
    uint64_t cancels = 0;  // how many times `cancelAll` has run
    TweenId add(TweenId id) {
      if (id == 0) return id;
      // Forget finished entries now and then, so a long-lived owner's list stays small.
      if (ids.size() >= 64 && ids.size() % 64 == 0) mgr->forgetEnded(ids);
      ids.push_back(id);
      return id;
    }
  };

 public:
  explicit TweenList(Tweens& mgr) : s_(std::make_shared<State>(mgr)) {}
  ~TweenList() { cancelAll(); }
  TweenList(const TweenList&) = delete;
  TweenList& operator=(const TweenList&) = delete;

  TweenId add(TweenId id) { return s_->add(id); }
  void cancelAll();
  void pauseAll() {
    for (TweenId id : s_->ids) s_->mgr->pause(id);
  }
  void resumeAll() {
    for (TweenId id : s_->ids) s_->mgr->resume(id);
  }
  void clear() { s_->ids.clear(); }  // forget without cancelling
  size_t size() const { return s_->ids.size(); }
  const std::vector<TweenId>& ids() const { return s_->ids; }

  // A weak link to the list, for work that adds its later tweens to it (the steps of a
  // sequence): adding through it does nothing once the list is gone. It also tells whether
  // the list has cancelled its entries (or gone) since the link was made.
  class Link {
   public:
    Link() = default;
    TweenId add(TweenId id) const {
      if (auto s = s_.lock()) s->add(id);
      return id;
    }
    bool cancelled() const {
      if (!bound_) return false;
      const auto s = s_.lock();
      return !s || s->cancels != at_;
    }

   private:
    friend class TweenList;
    explicit Link(const std::shared_ptr<State>& s) : s_(s), at_(s->cancels), bound_(true) {}
    std::weak_ptr<State> s_;
    uint64_t at_ = 0;
    bool bound_ = false;
  };
  Link link() const { return Link(s_); }

 private:
  std::shared_ptr<State> s_;
};

}  // namespace plat

// Property tweens of display objects: x, y, xScale, yScale, rotation and alpha, over a time,
// after a delay, with an easing (linear unless told otherwise) and a completion callback.
// Tweens refer to their object weakly: a tween whose object is gone or removed is dropped
// without calling back. Start values are read when the tween starts (after its delay).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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

struct TweenSpec {
  double time = 500;
  double delay = 0;
  std::optional<double> x, y, xScale, yScale, rotation, alpha;
  Easing easing = easing::linear;
  std::function<void()> onComplete;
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

 private:
  struct Tween {
    TweenId id;
    std::weak_ptr<DisplayObject> target;
    // The object itself while `target` has not expired (identity for the per-object calls;
    // a frame reads it without taking a reference).
    DisplayObject* raw;
    double time;   // ms
    double start;  // when it starts moving (creation + delay)
    Easing easing;
    uint8_t props = 0;  // bit p: property p moves (x, y, xScale, yScale, rotation, alpha)
    bool started = false;
    bool paused = false;
    bool dead = false;
    double pausedAt = 0;
    double from[6] = {0, 0, 0, 0, 0, 0};
    double to[6] = {0, 0, 0, 0, 0, 0};
    std::function<void()> onComplete;
  };
  Tween* find(TweenId id);
  const Tween* find(TweenId id) const;
  static void readStart(Tween& t, const DisplayObject& o);
  static void apply(const Tween& t, DisplayObject& o, double p);

  struct Done {
    double start;
    TweenId id;
  };
  const Clock& clock_;
  std::vector<Tween> tweens_;  // in id (creation) order
  std::vector<Done> scratch_;  // the finished list's storage, kept between frames
  TweenId nextId_ = 1;
  size_t live_ = 0;
};

// The pending tweens of one owner (a screen, a panel, the level), cancelled when the owner
// frees them or when the list itself goes: its destructor cancels every entry, so nothing the
// owner started can call back into it afterwards.
class TweenList {
  struct State {
    explicit State(Tweens& m) : mgr(&m) {}
    Tweens* mgr;
    std::vector<TweenId> ids;
    TweenId add(TweenId id);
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
  // sequence): adding through it does nothing once the list is gone.
  class Link {
   public:
    Link() = default;
    TweenId add(TweenId id) const {
      if (auto s = s_.lock()) s->add(id);
      return id;
    }

   private:
    friend class TweenList;
    explicit Link(std::weak_ptr<State> s) : s_(std::move(s)) {}
    std::weak_ptr<State> s_;
  };
  Link link() const { return Link(s_); }

 private:
  std::shared_ptr<State> s_;
};

}  // namespace plat

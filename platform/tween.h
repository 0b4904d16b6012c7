// Property tweens of display objects: x, y, xScale, yScale, rotation and alpha, over a time,
// after a delay, with an easing (linear unless told otherwise) and a completion callback.
// Tweens refer to their object weakly: a tween whose object is gone or removed is dropped
// without calling back. Start values are read when the tween starts (after its delay).
#pragma once

#include <cstdint>
#include <functional>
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
    const DisplayObject* raw;  // identity for the per-object calls
    TweenSpec params;
    double start;  // when it starts moving (creation + delay)
    bool started = false;
    bool paused = false;
    bool dead = false;
    double pausedAt = 0;
    double from[6] = {0, 0, 0, 0, 0, 0};
  };
  Tween* find(TweenId id);
  const Tween* find(TweenId id) const;
  static void readStart(Tween& t, DisplayObject& o);
  static void apply(Tween& t, DisplayObject& o, double p);

  const Clock& clock_;
  std::vector<Tween> tweens_;  // in id (creation) order
  TweenId nextId_ = 1;
  size_t live_ = 0;
};

// A plain list of pending tweens that its owner cancels when it is freed.
class TweenList {
 public:
  explicit TweenList(Tweens& mgr) : mgr_(&mgr) {}
  TweenId add(TweenId id) {
    if (id == 0) return id;
    // Forget finished entries now and then, so a long-lived owner's list stays small.
    if (ids_.size() >= 64 && ids_.size() % 64 == 0) {
      std::erase_if(ids_, [this](TweenId i) { return !mgr_->isActive(i); });
    }
    ids_.push_back(id);
    return id;
  }
  void cancelAll() {
    for (TweenId id : ids_) mgr_->cancel(id);
    ids_.clear();
  }
  void pauseAll() {
    for (TweenId id : ids_) mgr_->pause(id);
  }
  void resumeAll() {
    for (TweenId id : ids_) mgr_->resume(id);
  }
  void clear() { ids_.clear(); }  // forget without cancelling
  size_t size() const { return ids_.size(); }
  const std::vector<TweenId>& ids() const { return ids_; }

 private:
  Tweens* mgr_;
  std::vector<TweenId> ids_;
};

}  // namespace plat

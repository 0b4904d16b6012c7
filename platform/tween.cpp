// Tween scheduling and interpolation.
#include "platform/tween.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace plat {

namespace easing {
double linear(double t) { return t; }
double inQuad(double t) { return t * t; }
double outQuad(double t) { return t * (2 - t); }
double inOutQuad(double t) { return t < 0.5 ? 2 * t * t : -1 + (4 - 2 * t) * t; }
double inExpo(double t) { return t <= 0 ? 0 : std::pow(2, 10 * (t - 1)); }
double outExpo(double t) { return t >= 1 ? 1 : 1 - std::pow(2, -10 * t); }
double inOutExpo(double t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  return t < 0.5 ? std::pow(2, 20 * t - 10) / 2 : (2 - std::pow(2, -20 * t + 10)) / 2;
}
double outBack(double t) {
  const double s = 1.70158;
  const double u = t - 1;
  return u * u * ((s + 1) * u + s) + 1;
}
double inBack(double t) {
  const double s = 1.70158;
  return t * t * ((s + 1) * t - s);
}
double outElastic(double t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  return std::pow(2, -10 * t) * std::sin((t * 10 - 0.75) * (2 * 3.14159265358979 / 3)) + 1;
}
double outBounce(double t) {
  const double n = 7.5625, d = 2.75;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5 / d;
    return n * t * t + 0.75;
  }
  if (t < 2.5 / d) {
    t -= 2.25 / d;
    return n * t * t + 0.9375;
  }
  t -= 2.625 / d;
  return n * t * t + 0.984375;
}
}  // namespace easing

namespace {
// The moving properties in a fixed order: bit p of `Tween::props` stands for entry p.
double DisplayObject::*const kProps[6] = {
    &DisplayObject::x,      &DisplayObject::y,        &DisplayObject::xScale,
    &DisplayObject::yScale, &DisplayObject::rotation, &DisplayObject::alpha,
};
}  // namespace

TweenId Tweens::to(const DisplayRef& obj, TweenSpec params) {
  if (!obj || obj->isRemoved()) return 0;
  Tween& t = tweens_.emplace_back();
  t.id = nextId_++;
  t.target = obj;
  t.raw = obj.get();
  t.time = std::max(0.0, params.time);
  const double delay = std::max(0.0, params.delay);
  t.easing = params.easing ? params.easing : easing::linear;
  const std::optional<double>* targets[6] = {&params.x,      &params.y,        &params.xScale,
                                             &params.yScale, &params.rotation, &params.alpha};
  for (int p = 0; p < 6; ++p) {
    if (!*targets[p]) continue;
    t.props = static_cast<uint8_t>(t.props | (1u << p));
    t.to[p] = **targets[p];
  }
  t.onComplete = std::move(params.onComplete);
  t.start = clock_.now() + delay;
  if (delay <= 0) readStart(t, *obj);
  ++live_;
  return t.id;
}

Tweens::Tween* Tweens::find(TweenId id) {
  auto it = std::lower_bound(tweens_.begin(), tweens_.end(), id,
                             [](const Tween& t, TweenId v) { return t.id < v; });
  if (it == tweens_.end() || it->id != id || it->dead) return nullptr;
  return &*it;
}

const Tweens::Tween* Tweens::find(TweenId id) const { return const_cast<Tweens*>(this)->find(id); }

void Tweens::cancel(TweenId id) {
  Tween* t = find(id);
  if (!t) return;
  t->dead = true;
  --live_;
  // The completion goes now, with whatever it holds. It is destroyed after the record is
  // left alone, since a destructor may start tweens of its own.
  std::function<void()> gone;
  gone.swap(t->onComplete);
}

void Tweens::pause(TweenId id) {
  Tween* t = find(id);
  if (!t || t->paused) return;
  t->paused = true;
  t->pausedAt = clock_.now();
}

void Tweens::resume(TweenId id) {
  Tween* t = find(id);
  if (!t || !t->paused) return;
  t->paused = false;
  t->start += clock_.now() - t->pausedAt;
}

void Tweens::cancelAll(const DisplayObject* obj) {
  // By index: cancelling may start tweens, which the vector takes at its end.
  for (size_t i = 0; i < tweens_.size(); ++i) {
    if (!tweens_[i].dead && tweens_[i].raw == obj) cancel(tweens_[i].id);
  }
}

void Tweens::pauseAll(const DisplayObject* obj) {
  for (Tween& t : tweens_) {
    if (!t.dead && t.raw == obj) pause(t.id);
  }
}

void Tweens::resumeAll(const DisplayObject* obj) {
  for (Tween& t : tweens_) {
    if (!t.dead && t.raw == obj) resume(t.id);
  }
}

bool Tweens::isActive(TweenId id) const { return find(id) != nullptr; }

bool Tweens::isPaused(TweenId id) const {
  const Tween* t = find(id);
  return t && t->paused;
}

size_t Tweens::count() const { return live_; }

void Tweens::readStart(Tween& t, const DisplayObject& o) {
  for (int p = 0; p < 6; ++p) t.from[p] = o.*kProps[p];
  t.started = true;
}

void Tweens::apply(const Tween& t, DisplayObject& o, double progress) {
  for (unsigned bits = t.props; bits != 0; bits &= bits - 1) {
    const int p = std::countr_zero(bits);
    o.*kProps[p] = t.from[p] + (t.to[p] - t.from[p]) * progress;
  }
}

void Tweens::update() {
  const double now = clock_.now();
  // The finished list borrows the scratch vector's storage, so a frame allocates nothing.
  std::vector<Done> done;
  done.swap(scratch_);
  done.clear();
  const size_t n = tweens_.size();  // tweens made by callbacks wait for the next frame
  for (size_t i = 0; i < n; ++i) {
    Tween& t = tweens_[i];
    if (t.dead) continue;
    // Single-threaded: an object that has not expired is alive, and nothing below runs game
    // code until the completions, so the raw pointer needs no reference of its own.
    DisplayObject* obj = t.target.expired() ? nullptr : t.raw;
    if (!obj || obj->isRemoved()) {
      // Dropped without calling back; its completion goes at once with what it holds.
      t.dead = true;
      --live_;
      std::function<void()> gone;
      gone.swap(t.onComplete);
      continue;
    }
    if (t.paused || now + 1e-9 < t.start) continue;
    if (!t.started) readStart(t, *obj);
    const double f = t.time > 0 ? (now - t.start) / t.time : 1.0;
    if (f >= 1 - 1e-9) {
      apply(t, *obj, 1.0);
      done.push_back(Done{t.start, t.id});
    } else {
      apply(t, *obj, t.easing(std::max(0.0, f)));
    }
  }
  // By start time, equal starts in creation order: a stable insertion sort, since a frame
  // finishes a handful of tweens at most (and std::stable_sort would take a buffer).
  for (size_t i = 1; i < done.size(); ++i) {
    const Done d = done[i];
    size_t j = i;
    for (; j > 0 && d.start < done[j - 1].start; --j) done[j] = done[j - 1];
    done[j] = d;
  }
  for (const Done& d : done) {
    Tween* t = find(d.id);
    if (!t) continue;  // cancelled by an earlier completion of this frame
    std::function<void()> cb = std::move(t->onComplete);
    t->dead = true;
    --live_;
    if (cb) cb();
  }
  done.clear();
  scratch_.swap(done);
  // Drop finished tweens, keeping creation order.
  tweens_.erase(
      std::remove_if(tweens_.begin(), tweens_.end(), [](const Tween& t) { return t.dead; }),
      tweens_.end());
}

TweenId TweenList::State::add(TweenId id) {
  if (id == 0) return id;
  // Forget finished entries now and then, so a long-lived owner's list stays small.
  if (ids.size() >= 64 && ids.size() % 64 == 0) {
    std::erase_if(ids, [this](TweenId i) { return !mgr->isActive(i); });
  }
  ids.push_back(id);
  return id;
}

void TweenList::cancelAll() {
  // Taken out first: a cancelled completion's destructor may add to the list again. The list
  // keeps its room for the owner's next round.
  std::vector<TweenId> ids;
  while (!s_->ids.empty()) {
    ids.clear();
    ids.swap(s_->ids);
    for (TweenId id : ids) s_->mgr->cancel(id);
  }
  if (ids.capacity() > s_->ids.capacity()) {
    ids.clear();
    ids.swap(s_->ids);
  }
}

}  // namespace plat

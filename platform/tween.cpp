// Tween scheduling and interpolation.
#include "platform/tween.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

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
  uint32_t slot = 0;
  if (free_.empty()) {
    slot = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  } else {
    slot = free_.back();
    free_.pop_back();
  }
  Tween& t = slots_[slot];
  t.raw = obj.get();
  t.target = obj;
  t.time = std::max(0.0, params.time);
  const double delay = std::max(0.0, params.delay);
  t.easing = params.easing ? params.easing : easing::linear;
  t.hold = kWaiting;
  if (t.time <= 0) t.hold |= kInstant;
  if (t.easing != easing::linear) t.hold |= kEased;
  const std::optional<double>* targets[6] = {&params.x,      &params.y,        &params.xScale,
                                             &params.yScale, &params.rotation, &params.alpha};
  unsigned props = 0;
  for (unsigned p = 0; p < 6; ++p) {
    if (!*targets[p]) continue;
    props |= 1u << p;
    t.by[p] = **targets[p];
  }
  t.props = static_cast<uint8_t>(props);
  t.pausedAt = 0;
  t.onComplete = std::move(params.onComplete);
  t.start = clock_.now() + delay;
  if (delay <= 0) readStart(t, *obj);
  const TweenId id = nextId_++;
  order_.push_back(Entry{id, slot, false});
  ++live_;
  return id;
}

Tweens::Entry* Tweens::find(TweenId id) {
  // Ids grow, and an owner's list mostly asks about tweens long gone: anything older than
  // the oldest entry has ended.
  if (order_.empty() || id < order_.front().id) return nullptr;
  auto it = std::lower_bound(order_.begin(), order_.end(), id,
                             [](const Entry& e, TweenId v) { return e.id < v; });
  if (it == order_.end() || it->id != id || it->dead) return nullptr;
  return &*it;
}

const Tweens::Entry* Tweens::find(TweenId id) const { return const_cast<Tweens*>(this)->find(id); }

Completion Tweens::end(Entry& e) {
  Tween& t = slots_[e.slot];
  Completion fn = std::move(t.onComplete);
  t.onComplete.reset();
  t.target.reset();
  t.raw = nullptr;
  e.dead = true;
  free_.push_back(e.slot);
  --live_;
  ++dead_;
  return fn;
}

void Tweens::cancel(TweenId id) {
  Entry* e = find(id);
  if (!e) return;
  // The completion goes now, with whatever it holds. It is destroyed after the record is
  // left alone, since a destructor may start tweens of its own.
  Completion gone = end(*e);
}

void Tweens::pause(TweenId id) {
  Entry* e = find(id);
  if (!e) return;
  Tween& t = slots_[e->slot];
  if ((t.hold & kPaused) != 0) return;
  t.hold |= kPaused;
  t.pausedAt = clock_.now();
}

void Tweens::resume(TweenId id) {
  Entry* e = find(id);
  if (!e) return;
  Tween& t = slots_[e->slot];
  if ((t.hold & kPaused) == 0) return;
  t.hold &= ~kPaused;
  t.start += clock_.now() - t.pausedAt;
}

void Tweens::cancelAll(const DisplayObject* obj) {
  // By index: cancelling may start tweens, which the list takes at its end.
  for (size_t i = 0; i < order_.size(); ++i) {
    const Entry e = order_[i];
    if (!e.dead && slots_[e.slot].raw == obj) cancel(e.id);
  }
}

void Tweens::pauseAll(const DisplayObject* obj) {
  for (const Entry& e : order_) {
    if (!e.dead && slots_[e.slot].raw == obj) pause(e.id);
  }
}

void Tweens::resumeAll(const DisplayObject* obj) {
  for (const Entry& e : order_) {
    if (!e.dead && slots_[e.slot].raw == obj) resume(e.id);
  }
}

bool Tweens::isActive(TweenId id) const { return find(id) != nullptr; }

bool Tweens::isPaused(TweenId id) const {
  const Entry* e = find(id);
  return e && (slots_[e->slot].hold & kPaused) != 0;
}

size_t Tweens::count() const { return live_; }

double Tweens::idleUntil() const {
  double until = std::numeric_limits<double>::infinity();
  for (const Entry& e : order_) {
    if (e.dead) continue;
    const Tween& t = slots_[e.slot];
    // Dropped (with its completion) by the next frame.
    if (t.target.expired() || t.raw->isRemoved()) return -std::numeric_limits<double>::infinity();
    if ((t.hold & kPaused) != 0) continue;
    const bool moving = (t.hold & kWaiting) == 0 && t.time > 0 && t.start <= clock_.now() + 1e-9;
    // A little before its end, so that the frame `update` finishes it in is never skipped.
    until = std::min(until, moving ? t.start + t.time * (1 - 1e-9) - 1e-6 : t.start);
  }
  return until;
}

void Tweens::catchUp(double now) {
  // The same steps as `update`'s, without the completions (none is due).
  const double ready = now + 1e-9;
  for (const Entry& e : order_) {
    if (e.dead) continue;
    const Tween& t = slots_[e.slot];
    if (t.target.expired() || t.raw->isRemoved()) continue;
    if ((t.hold & (kPaused | kWaiting)) != 0 || ready < t.start || t.time <= 0) continue;
    const double g = std::max(0.0, (now - t.start) / t.time);
    apply(t, *t.raw, (t.hold & kEased) == 0 ? g : t.easing(g));
  }
}

void Tweens::forgetEnded(std::vector<TweenId>& ids) const {
  // An owner adds its tweens as it makes them, so its ids mostly grow: each is looked for from
  // where the one before was found, which walks both lists once.
  const auto below = [](const Entry& e, TweenId v) { return e.id < v; };
  size_t at = 0;
  TweenId last = 0;
  std::erase_if(ids, [&](TweenId id) {
    if (id < last) {
      at = static_cast<size_t>(std::lower_bound(order_.begin(), order_.end(), id, below) -
                               order_.begin());
    }
    last = id;
    while (at < order_.size() && order_[at].id < id) ++at;
    return at == order_.size() || order_[at].id != id || order_[at].dead;
  });
}

void Tweens::readStart(Tween& t, const DisplayObject& o) {
  for (unsigned bits = t.props; bits != 0; bits &= bits - 1) {
    const int p = std::countr_zero(bits);
    t.from[p] = o.*kProps[p];
    t.by[p] = t.by[p] - t.from[p];
  }
  t.hold &= ~kWaiting;
}

void Tweens::apply(const Tween& t, DisplayObject& o, double progress) {
  for (unsigned bits = t.props; bits != 0; bits &= bits - 1) {
    const int p = std::countr_zero(bits);
    o.*kProps[p] = t.from[p] + t.by[p] * progress;
  }
}

void Tweens::update() {
  const double now = clock_.now();
  const double ready = now + 1e-9;  // a tween starts moving once its start is no later
  ++depth_;
  // The finished list borrows the scratch vector's storage, so a frame allocates nothing.
  std::vector<Done> done;
  done.swap(scratch_);
  done.clear();
  const size_t n = order_.size();  // tweens made by callbacks wait for the next frame
  for (size_t i = 0; i < n; ++i) {
    if (order_[i].dead) continue;
    Tween& t = slots_[order_[i].slot];
    // Single-threaded: an object that has not expired is alive, and nothing below runs game
    // code until the completions, so the raw pointer needs no reference of its own.
    if (t.target.expired() || t.raw->isRemoved()) {
      // Dropped without calling back; its completion goes at once with what it holds.
      Completion gone = end(order_[i]);
      continue;
    }
    DisplayObject& obj = *t.raw;
    double f = 1.0;
    if (t.hold == 0) {
      // The short way, which most frames of most tweens take: the same steps as below.
      if (ready < t.start) continue;
      f = (now - t.start) / t.time;
    } else {
      if ((t.hold & kPaused) != 0 || ready < t.start) continue;
      if ((t.hold & kWaiting) != 0) readStart(t, obj);
      if (t.time > 0) f = (now - t.start) / t.time;
    }
    if (f >= 1 - 1e-9) {
      apply(t, obj, 1.0);
      done.push_back(Done{t.start, i});
    } else {
      const double g = std::max(0.0, f);
      apply(t, obj, (t.hold & kEased) == 0 ? g : t.easing(g));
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
    if (order_[d.entry].dead) continue;  // cancelled by an earlier completion of this frame
    // A completion that wants its object holds it through the call (an earlier completion of
    // this frame may have removed it: the call is then dropped).
    Tween& t = slots_[order_[d.entry].slot];
    const DisplayRef target = t.onComplete.wantsTarget() ? t.target.lock() : nullptr;
    const Completion cb = end(order_[d.entry]);
    if (cb) cb(target.get());
  }
  done.clear();
  scratch_.swap(done);
  // Drop the ended tweens' entries, keeping creation order.
  if (--depth_ == 0 && dead_ != 0) {
    std::erase_if(order_, [](const Entry& e) { return e.dead; });
    dead_ = 0;
  }
}

void TweenList::cancelAll() {
  // Taken out first: a cancelled completion's destructor may add to the list again. The list
  // keeps its room for the owner's next round.
  std::vector<TweenId> ids;
  ++s_->cancels;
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

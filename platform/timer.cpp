// Timer scheduling.
#include "platform/timer.h"

#include <algorithm>
#include <limits>

namespace plat {

TimerId Timers::performWithDelay(double delay, std::function<void(const TimerEvent&)> fn,
                                 int iterations, const DisplayRef& owner) {
  if (!fn) return 0;
  return add(delay, Callback{std::move(fn), nullptr}, iterations, owner);
}

TimerId Timers::performWithDelay(double delay, std::function<void()> fn, int iterations,
                                 const DisplayRef& owner) {
  if (!fn) return 0;
  return add(delay, Callback{nullptr, std::move(fn)}, iterations, owner);
}

TimerHandle Timers::after(double delay, std::function<void(const TimerEvent&)> fn, int iterations,
                          const DisplayRef& owner) {
  return TimerHandle(*this, performWithDelay(delay, std::move(fn), iterations, owner));
}

TimerHandle Timers::after(double delay, std::function<void()> fn, int iterations,
                          const DisplayRef& owner) {
  return TimerHandle(*this, performWithDelay(delay, std::move(fn), iterations, owner));
}

TimerId Timers::add(double delay, Callback fn, int iterations, const DisplayRef& owner) {
  if (owner && owner->isRemoved()) return 0;
  Timer t;
  t.id = nextId_++;
  t.delay = std::max(0.0, delay);
  t.due = clock_.now() + t.delay;
  t.iterations = iterations;
  t.madeInFrame = clock_.frame();
  t.hasOwner = owner != nullptr;
  t.owner = owner;
  t.ownerRaw = owner.get();
  t.fn = std::make_unique<Callback>(std::move(fn));
  timers_.push_back(std::move(t));
  ++live_;
  return timers_.back().id;
}

Timers::Timer* Timers::find(TimerId id) {
  auto it = std::lower_bound(timers_.begin(), timers_.end(), id,
                             [](const Timer& t, TimerId v) { return t.id < v; });
  if (it == timers_.end() || it->id != id || it->dead) return nullptr;
  return &*it;
}

const Timers::Timer* Timers::find(TimerId id) const { return const_cast<Timers*>(this)->find(id); }

void Timers::cancel(TimerId id) {
  Timer* t = find(id);
  if (!t) return;
  t->dead = true;
  --live_;
  ++dead_;
  // The callback goes now, with whatever it holds, once the record is left alone (a
  // destructor may start timers of its own).
  std::unique_ptr<Callback> gone = std::move(t->fn);
}

double Timers::pause(TimerId id) {
  Timer* t = find(id);
  if (!t) return 0;
  if (!t->paused) {
    t->paused = true;
    t->remaining = std::max(0.0, t->due - clock_.now());
  }
  return t->remaining;
}

double Timers::resume(TimerId id) {
  Timer* t = find(id);
  if (!t) return 0;
  if (t->paused) {
    t->paused = false;
    t->due = clock_.now() + t->remaining;
  }
  return std::max(0.0, t->due - clock_.now());
}

void Timers::setQuiet(TimerId id, std::function<bool()> quiet) {
  Timer* t = find(id);
  if (t && t->iterations <= 0) t->quiet = std::move(quiet);
}

double Timers::idleUntil() const {
  double until = std::numeric_limits<double>::infinity();
  for (const Timer& t : timers_) {
    if (t.dead) continue;
    // A timer that has lost its owner is dropped by the next frame.
    if (t.hasOwner && (t.owner.expired() || t.ownerRaw->isRemoved())) {
      return -std::numeric_limits<double>::infinity();
    }
    if (t.paused || (t.quiet && t.quiet())) continue;
    until = std::min(until, t.due);
  }
  return until;
}

void Timers::passIdleFrame(long frame, double t) {
  for (Timer& r : timers_) {
    // The same test as `update`'s; a quiet timer repeats for ever, so it never ends here.
    if (r.dead || !r.quiet || r.paused || r.madeInFrame >= frame) continue;
    if (t + 1e-9 >= r.due) {
      r.count += 1;
      r.due += r.delay;
    }
  }
}

bool Timers::isActive(TimerId id) const { return find(id) != nullptr; }

bool Timers::isPaused(TimerId id) const {
  const Timer* t = find(id);
  return t && t->paused;
}

void Timers::update() {
  const double now = clock_.now();
  const long frame = clock_.frame();
  ++depth_;
  // Collect what is due first: callbacks may add or cancel timers. The list borrows the
  // scratch vector's storage, so a frame allocates nothing; records keep their places until
  // the end of the frame, so it names them by place.
  std::vector<size_t> due;
  due.swap(scratch_);
  due.clear();
  const size_t n = timers_.size();
  for (size_t i = 0; i < n; ++i) {
    Timer& t = timers_[i];
    if (t.dead) continue;
    if (t.hasOwner) {
      if (t.owner.expired() || t.ownerRaw->isRemoved()) {
        // Dropped with its owner; the callback goes at once with what it holds.
        t.dead = true;
        --live_;
        ++dead_;
        std::unique_ptr<Callback> gone = std::move(t.fn);
        continue;
      }
    }
    if (t.paused || t.madeInFrame >= frame) continue;
    if (now + 1e-9 >= t.due) due.push_back(i);
  }
  for (const size_t i : due) {
    Timer* t = &timers_[i];
    if (t->dead || t->paused) continue;
    t->count += 1;
    TimerEvent ev{t->id, t->count, now};
    const bool last = t->iterations > 0 && t->count >= t->iterations;
    std::unique_ptr<Callback> fn = std::move(t->fn);
    if (last) {
      t->dead = true;
      --live_;
      ++dead_;
      if (fn && *fn) (*fn)(ev);
      continue;
    }
    // A repeating timer lends its callback to the call and takes it back afterwards, unless
    // the call cancelled it (the callback then goes once it has returned).
    t->due += t->delay;
    if (fn && *fn) (*fn)(ev);
    t = &timers_[i];  // the call may have made timers, which can move the records
    if (!t->dead && !t->fn) t->fn = std::move(fn);
  }
  due.clear();
  scratch_.swap(due);
  if (--depth_ == 0 && dead_ != 0) {
    std::erase_if(timers_, [](const Timer& t) { return t.dead; });
    dead_ = 0;
  }
}

}  // namespace plat

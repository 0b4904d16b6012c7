// Sequences of steps, each step one tween or several side by side.
#include "platform/sequence.h"

#include <utility>

namespace plat {

struct Sequence::State {
  Tweens* tweens = nullptr;
  std::weak_ptr<DisplayObject> target;
  std::vector<Step> steps;
  size_t next = 0;
  int pending = 0;        // tweens of the running step that have not ended yet
  bool finished = false;  // one of them finished
  bool starting = false;  // a step's tweens are being started
  bool remove = false;
  bool ended = false;
  TweenList::Link owner;

  ~State() { end(); }  // cancelled, dropped or never started: it ends here

  void end() {
    if (ended) return;
    ended = true;
    next = steps.size();
    if (!remove) return;
    if (auto o = target.lock()) o->removeSelf();
  }

  // One tween of the running step has ended: finished, or cancelled or dropped.
  static void report(const std::shared_ptr<State>& st, bool done);
  // Runs call steps up to the next step of tweens and starts it; ends the sequence when none is
  // left, when none of the step's objects is there, or when the owner list has cancelled it.
  static TweenId advance(const std::shared_ptr<State>& st);
};

// What each tween of a step holds of its sequence. Every copy of it counts as one tween of the
// step not ended yet, so whatever way the tween ends — its completion called, or the completion
// let go of uncalled — the step learns of it exactly once.
struct Sequence::Member {
  Member(std::shared_ptr<State> s, std::weak_ptr<DisplayObject> o, Completion d)
      : st(std::move(s)), obj(std::move(o)), done(std::move(d)) {
    ++st->pending;
  }
  Member(const Member& m) : st(m.st), obj(m.obj), done(m.done) {
    if (st) ++st->pending;
  }
  Member(Member&& m) noexcept
      : st(std::move(m.st)), obj(std::move(m.obj)), done(std::move(m.done)) {}
  Member& operator=(const Member&) = delete;
  Member& operator=(Member&&) = delete;
  ~Member() {
    if (st) State::report(st, false);
  }

  // Its tween finished: its own completion runs, then the step may go on.
  void finish() {
    const std::shared_ptr<State> s = std::move(st);
    if (!s) return;
    if (done) {
      const DisplayRef o = done.wantsTarget() ? obj.lock() : nullptr;
      done(o.get());
    }
    State::report(s, true);
  }

  std::shared_ptr<State> st;  // null once it has reported
  std::weak_ptr<DisplayObject> obj;
  Completion done;
};

void Sequence::State::report(const std::shared_ptr<State>& st, bool done) {
  if (done) st->finished = true;
  if (--st->pending > 0 || st->starting) return;
  if (st->finished) {
    advance(st);
  } else {
    st->end();
  }
}

TweenId Sequence::State::advance(const std::shared_ptr<State>& st) {
  while (!st->ended && st->next < st->steps.size() && !st->owner.cancelled()) {
    Step& step = st->steps[st->next++];
    if (step.isCall) {
      if (auto fn = std::move(step.fn)) {
        fn();
      } else if (auto withTarget = std::move(step.withTarget)) {
        DisplayRef obj = st->target.lock();
        if (obj && !obj->isRemoved()) withTarget(*obj);
      }
      continue;
    }
    Part first = std::move(step.part);
    std::vector<Part> more = std::move(step.more);
    st->finished = false;
    st->starting = true;
    TweenId firstId = 0;
    const auto begin = [&st, &firstId](Part& part) {
      DisplayRef obj = part.obj.lock();
      if (!obj || obj->isRemoved()) return;
      TweenSpec params = std::move(part.tween);
      // The member keeps its object only for a completion that takes it.
      std::weak_ptr<DisplayObject> keep;
      if (params.onComplete.wantsTarget()) keep = part.obj;
      params.onComplete =
          [m = Member(st, std::move(keep), std::move(params.onComplete))]() mutable { m.finish(); };
      const TweenId id = st->tweens->to(obj, std::move(params));
      if (id == 0) return;
      st->owner.add(id);
      if (firstId == 0) firstId = id;
    };
    begin(first);
    for (Part& part : more) begin(part);
    st->starting = false;
    if (st->pending > 0) return firstId;
    break;  // none of its objects is there
  }
  st->end();
  return 0;
}

Sequence::Sequence(Tweens& tweens, DisplayRef target)
    : tweens_(&tweens), target_(std::move(target)) {}

Sequence& Sequence::to(TweenSpec step) { return to(target_, std::move(step)); }

Sequence& Sequence::to(const DisplayRef& obj, TweenSpec step) {
  steps_.emplace_back();
  steps_.back().part = Part{obj, std::move(step)};
  return *this;
}

Sequence& Sequence::with(TweenSpec step) { return with(target_, std::move(step)); }

Sequence& Sequence::with(const DisplayRef& obj, TweenSpec step) {
  if (steps_.empty() || steps_.back().isCall) return to(obj, std::move(step));
  steps_.back().more.push_back(Part{obj, std::move(step)});
  return *this;
}

Sequence& Sequence::wait(double ms) { return to(TweenSpec{.time = ms}); }

Sequence& Sequence::call(std::function<void()> fn) {
  steps_.emplace_back();
  steps_.back().isCall = true;
  steps_.back().fn = std::move(fn);
  return *this;
}

Sequence& Sequence::call(std::function<void(DisplayObject&)> fn) {
  steps_.emplace_back();
  steps_.back().isCall = true;
  steps_.back().withTarget = std::move(fn);
  return *this;
}

Sequence& Sequence::thenRemove() {
  remove_ = true;
  return *this;
}

TweenId Sequence::start(TweenList& owner) { return run(owner.link()); }

TweenId Sequence::start() { return run(TweenList::Link{}); }

TweenId Sequence::run(TweenList::Link owner) {
  auto st = std::make_shared<State>();
  st->tweens = tweens_;
  st->target = target_;
  st->steps = std::move(steps_);
  st->remove = remove_;
  st->owner = std::move(owner);
  steps_.clear();
  // With steps and target both gone, a second `start` ends at once and returns 0.
  target_.reset();
  return State::advance(st);
}

}  // namespace plat

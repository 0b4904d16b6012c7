// Sequences of steps on one display object.
#include "platform/sequence.h"

#include <utility>

namespace plat {

// Plays the collected steps as a chain. `run` moves them into a shared State, and `advance` makes
// calls until it reaches a tween, whose completion holds the State and calls `advance` again. That
// completion keeps the State alive between steps, and the weak target does not keep the object
// alive. For tween, call, tween, the first completion makes the call and starts the second tween.
struct Sequence::State {
  Tweens* tweens = nullptr;
  std::weak_ptr<DisplayObject> target;
  std::vector<Step> steps;
  size_t next = 0;
  bool remove = false;
  bool ended = false;
  TweenList::Link owner;

  ~State() { end(); }  // cancelled, dropped or never started: it ends here

  void end() {
    if (ended) return;
    // Set before `removeSelf`, so the destructor's later call to `end` does nothing.
    ended = true;
    if (!remove) return;
    if (auto o = target.lock()) o->removeSelf();
  }

  // Runs call steps up to the next tween and starts it; ends the sequence when none is left.
  static TweenId advance(const std::shared_ptr<State>& st) {
    while (st->next < st->steps.size()) {
      Step& step = st->steps[st->next++];
      if (step.isCall) {
        // Moved out first, so what the call captured is released once it returns, not when the
        // State goes.
        if (auto fn = std::move(step.fn)) fn();
        continue;
      }
      DisplayRef obj = st->target.lock();
      if (!obj || obj->isRemoved()) break;
      TweenSpec params = std::move(step.tween);
      params.onComplete = [st, done = std::move(params.onComplete)] {
        if (done) done();
        advance(st);
      };
      const TweenId id = st->tweens->to(obj, std::move(params));
      // Without a tween no completion would carry on, so the sequence ends here.
      if (id == 0) break;
      st->owner.add(id);
      return id;
    }
    st->end();
    return 0;
  }
};

Sequence::Sequence(Tweens& tweens, DisplayRef target)
    : tweens_(&tweens), target_(std::move(target)) {}

Sequence& Sequence::to(TweenSpec step) {
  steps_.push_back(Step{false, std::move(step), nullptr});
  return *this;
}

Sequence& Sequence::wait(double ms) {
  TweenSpec pause;
  pause.time = ms;
  return to(std::move(pause));
}

Sequence& Sequence::call(std::function<void()> fn) {
  steps_.push_back(Step{true, TweenSpec{}, std::move(fn)});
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

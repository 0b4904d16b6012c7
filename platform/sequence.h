// Steps one after another — tweens, pauses and calls, each starting when the one before has
// ended — and, if asked, the removal of the sequence's object at the end. It takes the place of
// completions nested inside completions:
//
//   plat::Sequence(rt.tweens, square).to(rise).to(fall).thenRemove().start(owner.tweens);
//
// A step may move several objects at once: `with` adds a tween to the step before it, and the
// step ends when all of its tweens have ended.
//
//   plat::Sequence(rt.tweens, body)
//       .to({.time = 200, .y = 225.0})
//       .with(spring, {.time = 200, .yScale = 0.2})
//       .call([this] { land(); })
//       .start(tweens_);
//
// Every step's tween goes into the owner list given to `start` (or, without one, belongs to its
// object alone). The steps still to come wait inside the running step's completions, so the
// sequence stops for good, letting go at once of everything it holds, when
// - the owner list cancels it or goes;
// - a step ends with none of its tweens finished (each cancelled, or its object gone);
// - a step cannot start, none of its objects being there any more.
// A step with several tweens goes on when at least one of them finished and the others have
// ended any way at all (one object removed mid-step does not stop the rest). A sequence that
// removes its object removes it however it ends.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/display.h"
#include "platform/tween.h"

namespace plat {

class Sequence {
 public:
  // `target` is the object of the steps that name none (it may be null when every step does).
  explicit Sequence(Tweens& tweens, DisplayRef target = nullptr);

  // A new step: a tween of the sequence's object, or of `obj`. Its own onComplete runs when
  // that tween finishes, before the next step starts.
  Sequence& to(TweenSpec step);
  Sequence& to(const DisplayRef& obj, TweenSpec step);
  // One more tween in the last step, which then ends when all of its tweens have ended (with
  // no step yet, it makes the first).
  Sequence& with(TweenSpec step);
  Sequence& with(const DisplayRef& obj, TweenSpec step);
  // A pause of `ms` on the sequence's object (paused and resumed with the owner list, like a
  // tween).
  Sequence& wait(double ms);
  // A call between two steps (or at the start or end). The second kind is handed the sequence's
  // object and is skipped when that is gone or removed.
  Sequence& call(std::function<void()> fn);
  Sequence& call(std::function<void(DisplayObject&)> fn);
  // Removes the sequence's object when the sequence ends, finished or not.
  Sequence& thenRemove();

  // Runs the steps up to the first tween and returns its id (0 when no step could start or the
  // sequence has no tween). A sequence starts once.
  TweenId start(TweenList& owner);
  TweenId start();

 private:
  struct Part {
    std::weak_ptr<DisplayObject> obj;
    TweenSpec tween;
  };
  // A call, or one tween and the others that run beside it (most steps have none, which then
  // cost no allocation).
  struct Step {
    bool isCall = false;
    Part part;
    std::vector<Part> more;
    std::function<void()> fn;
    std::function<void(DisplayObject&)> withTarget;
  };
  struct State;
  struct Member;
  TweenId run(TweenList::Link owner);

  Tweens* tweens_;
  DisplayRef target_;
  std::vector<Step> steps_;
  bool remove_ = false;
};

}  // namespace plat

// One step after another on one display object — tweens, pauses and calls, each starting when
// the one before has ended — and, if asked, the object's removal at the end. It takes the
// place of completions nested inside completions:
//
//   plat::Sequence(rt.tweens, square).to(rise).to(fall).thenRemove().start(owner.tweens);
//
// Every step's tween goes into the owner list given to `start` (or, without one, belongs to
// the object alone). The steps still to come wait inside the running step's completion, so
// whatever ends that tween — the owner list cancelling it or going, the object being removed —
// drops the rest at once with everything they hold, and nothing of the sequence runs later.
// A sequence that removes its object removes it however it ends.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/display.h"
#include "platform/tween.h"

namespace plat {

class Sequence {
 public:
  Sequence(Tweens& tweens, DisplayRef target);

  // A tween of the object; its own onComplete runs when the step ends, before the next starts.
  Sequence& to(TweenSpec step);
  // A pause of `ms` (paused and resumed with the owner list, like a tween).
  Sequence& wait(double ms);
  // A call between two steps (or at the start or end).
  Sequence& call(std::function<void()> fn);
  // Removes the object when the sequence ends, finished or not.
  Sequence& thenRemove();

  // Runs the steps up to the first tween and returns its id (0 when the object is gone or the
  // sequence has no tween). A sequence starts once.
  TweenId start(TweenList& owner);
  TweenId start();

 private:
  struct Step {
    bool isCall = false;
    TweenSpec tween;
    std::function<void()> fn;
  };
  struct State;
  TweenId run(TweenList::Link owner);

  Tweens* tweens_;
  DisplayRef target_;
  std::vector<Step> steps_;
  bool remove_ = false;
};

}  // namespace plat

// The animation counter's holds.
#include "levelui/animationcounter.h"

namespace meriwen {

// Each hold keeps a weak link to the counter's shared state and the epoch it was taken in, and
// gives its 1 back at most once, by release or destruction.
struct AnimationHold::State {
  int* count;
  uint64_t epoch = 1;
  int lostReports = 0;
};

AnimationHold::AnimationHold(const std::shared_ptr<State>& state, bool reports)
    : state_(state), epoch_(state->epoch), reports_(reports) {
  *state->count += 1;
}

AnimationHold::~AnimationHold() {
  if (released_) return;
  auto s = state_.lock();
  // After a reset, a hold from epoch 1 finds 2 here; subtracting from the zeroed count could make
  // it -1.
  if (!s || s->epoch != epoch_) return;
  *s->count -= 1;
  if (reports_) s->lostReports += 1;
}

void AnimationHold::release() {
  if (released_) return;
  // Set before the state is looked at, so the destructor adds no lost report after a release.
  released_ = true;
  auto s = state_.lock();
  if (s && s->epoch == epoch_) *s->count -= 1;
}

AnimationCounter::AnimationCounter(int& count)
    : state_(std::make_shared<AnimationHold::State>(AnimationHold::State{&count})) {}

AnimationHoldRef AnimationCounter::take(bool reports) {
  return AnimationHoldRef(new AnimationHold(state_, reports));
}

void AnimationCounter::reset() {
  *state_->count = 0;
  state_->epoch += 1;
  state_->lostReports = 0;
}

int AnimationCounter::takeLostReports() {
  const int n = state_->lostReports;
  // Cleared on reading, so a lost report is handed over only once.
  state_->lostReports = 0;
  return n;
}

}  // namespace meriwen

// The board's sequencing: the predicates both drivers ask, the waits of each event, and the
// steps that follow an awaited animation's end.
#include "engine/flow.h"

namespace meriwen {

// Sequences a move on the board's level status, which holds the state that the predicates and
// steps here read and write. A driver starts a move, raises and lowers the animation count, and
// polls the refill trigger and score ticker. Steps that must not overlap an animation test
// `idle()` first.
Flow::~Flow() = default;

// [state] ----------------------------------------------------------------------------------------

AnimationCounter& Flow::animations() {
  if (!counter_) counter_ = std::make_unique<AnimationCounter>(board_.levelstatus.animationcount);
  return *counter_;
}

void Flow::reset() {
  // Without a counter the count may still have been raised by `addanimation`, so it is zeroed
  // directly.
  if (counter_) {
    counter_->reset();
  } else {
    board_.levelstatus.animationcount = 0;
  }
  keyturning_ = false;
}

// [swap] -----------------------------------------------------------------------------------------

int Flow::startmove(int n, Dir d) {
  const int other = board_.startmove(n, d);
  reset();
  return other;
}

void Flow::cancelmove() { board_.levelstatus.swapping = false; }

// [waits] ----------------------------------------------------------------------------------------

bool Flow::keystart() {
  if (keyturning_ || !board_.keyholeclosed()) return false;
  // Stays set until `ended` handles the key animation or `reset` runs; further calls return false
  // meanwhile.
  keyturning_ = true;
  board_.keyanimationstart();
  return true;
}

// [refill] ---------------------------------------------------------------------------------------

bool Flow::cascadetrigger() {
  LevelStatus& s = board_.levelstatus;
  // A finished refill is closed even when no new one can start, otherwise `busy` would stay true.
  if (s.cascading && s.cascadedone >= s.cascadecount) s.cascading = false;
  if (!(s.gotmatch && s.cancascade && idle())) return false;
  s.cascading = true;
  board_.docascade();
  s.gotmatch = false;
  return true;
}

bool Flow::cascadetriggerdue() const {
  // Must mirror both conditions of `cascadetrigger`, or a driver could skip a frame that mattered.
  const LevelStatus& s = board_.levelstatus;
  return (s.cascading && s.cascadedone >= s.cascadecount) || (s.gotmatch && s.cancascade && idle());
}

// [end of level] ---------------------------------------------------------------------------------

bool Flow::complete() {
  Status& status = board_.levelstatus.status;
  if (status == Status::gameover || status == Status::completed) return false;
  status = Status::completed;
  return true;
}

// Unlike `complete`, this also overrides a completed level.
bool Flow::gameover() {
  Status& status = board_.levelstatus.status;
  if (status == Status::gameover) return false;
  status = Status::gameover;
  return true;
}

bool Flow::tickbomb(int n) { return idle() && board_.tickbomb(n); }

bool Flow::tickscoredue() const {
  const LevelStatus& s = board_.levelstatus;
  return s.scorebuffer != s.score && s.status != Status::gameover;
}

Flow::Ticked Flow::tickscore() {
  LevelStatus& s = board_.levelstatus;
  if (!tickscoredue()) return Ticked::none;
  const long gap = s.scorebuffer - s.score;
  // A gap of 7 adds 2, a gap of 1 adds 1.
  if (gap > 0) s.score += (gap + 4) / 5;  // at least one point a step
  if (s.score >= s.scorebuffer) {
    s.score = s.scorebuffer;
    if (s.endwatchscore) return Ticked::reached;
  }
  return Ticked::moved;
}

}  // namespace meriwen

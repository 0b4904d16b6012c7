// The board's sequencing: the predicates both drivers ask, the waits of each event, and the
// steps that follow an awaited animation's end.
#include "engine/flow.h"

#include <type_traits>

namespace meriwen {

Flow::~Flow() = default;

// [state] ----------------------------------------------------------------------------------------

bool Flow::busy() const {
  const LevelStatus& s = board_.levelstatus;
  return !idle() || s.swapping || s.cascading || s.gotmatch;
}

bool Flow::ready() const { return !busy() && board_.levelstatus.status == Status::playing; }

bool Flow::movable(int n) const {
  const Piece& p = board_.cell(n).piece;
  return !p.isicing && !p.istwirl && p.isworm == 0;
}

bool Flow::canswipe(int n, Dir d) const {
  const Cell& c = board_.cell(n);
  switch (d) {
    case Dir::left:
      return c.canswipe_left;
    case Dir::right:
      return c.canswipe_right;
    case Dir::down:
      return c.canswipe_down;
    case Dir::up:
      return c.canswipe_up;
  }
  return false;
}

AnimationCounter& Flow::animations() {
  if (!counter_) counter_ = std::make_unique<AnimationCounter>(board_.levelstatus.animationcount);
  return *counter_;
}

void Flow::reset() {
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

void Flow::swapstart() {
  board_.levelstatus.swapping = true;
  board_.levelstatus.swapcount = 0;
}

bool Flow::swapended() {
  std::optional<int>& legs = board_.levelstatus.swapcount;
  legs = legs.value_or(0) + 1;
  return *legs == 2 && idle();
}

// [waits] ----------------------------------------------------------------------------------------

std::optional<Await> Flow::awaits(const ev::Cleared& c) {
  // A piece removed at once for a new special waits for nothing (its `Finished` follows).
  if (c.mark != Mark::clear) return std::nullopt;
  const Piece& p = c.piece;
  const bool netted = p.outtype == Outtype::lock;
  // A bunny or an egg set free leaves at once: the rules have finished it.
  const bool quiet = p.wasspecial == Fired::none && !netted && p.outtype != Outtype::twirl &&
                     p.outtype != Outtype::balloonpop &&
                     ((p.isbear && !p.islock && !p.iskey) || p.isegg);
  if (quiet) return std::nullopt;
  if (netted) return Await::net;
  return p.wasspecial != Fired::none ? Await::fired : Await::clear;
}

Await Flow::awaits(const ev::Show& s) {
  if (s.kind == Combination::wraps) return Await::pause;
  return s.kind == Combination::bombs ? Await::bombsshow : Await::bombshow;
}

std::optional<Await> Flow::awaits(const Event& e) {
  if (const auto* c = std::get_if<ev::Cleared>(&e)) return awaits(*c);
  if (std::holds_alternative<ev::Formed>(e) || std::holds_alternative<ev::BoxOpened>(e)) {
    return Await::pop;
  }
  if (std::holds_alternative<ev::Dropped>(e)) return Await::drop;
  if (const auto* s = std::get_if<ev::Show>(&e)) return awaits(*s);
  if (const auto* en = std::get_if<ev::Encore>(&e)) {
    if (en->fired) return Await::encore;
  }
  return std::nullopt;
}

int Flow::cellof(const Event& e) {
  if (const auto* c = std::get_if<ev::Cleared>(&e)) return c->cell;
  return 0;
}

std::optional<Await> Flow::ended(Await what, int cell) {
  switch (follows(what)) {
    case Then::commit:
      break;  // the driver commits the pair it swapped
    case Then::finishclear:
      board_.finishclear(cell, false);
      break;
    case Then::finishnet:
      board_.finishclear(cell, true);
      break;
    case Then::report:
      report();
      break;
    case Then::finishcombination:
      board_.finishcombination();
      return Await::pause;
    case Then::resolve:
      board_.resolvematches(true);
      break;
    case Then::keyend:
      // The mark goes before the report, so a key that the next pass takes plays its own.
      keyturning_ = false;
      board_.keyanimationend();
      break;
  }
  return std::nullopt;
}

bool Flow::keystart() {
  if (keyturning_ || !board_.keyholeclosed()) return false;
  keyturning_ = true;
  board_.keyanimationstart();
  return true;
}

// [refill] ---------------------------------------------------------------------------------------

bool Flow::cascadetrigger() {
  LevelStatus& s = board_.levelstatus;
  if (s.cascading && s.cascadedone >= s.cascadecount) s.cascading = false;
  if (!(s.gotmatch && s.cancascade && idle())) return false;
  s.cascading = true;
  board_.docascade();
  s.gotmatch = false;
  return true;
}

// [end of level] ---------------------------------------------------------------------------------

bool Flow::complete() {
  Status& status = board_.levelstatus.status;
  if (status == Status::gameover || status == Status::completed) return false;
  status = Status::completed;
  return true;
}

bool Flow::gameover() {
  Status& status = board_.levelstatus.status;
  if (status == Status::gameover) return false;
  status = Status::gameover;
  return true;
}

bool Flow::tickbomb(int n) { return idle() && board_.tickbomb(n); }

Flow::Ticked Flow::tickscore() {
  LevelStatus& s = board_.levelstatus;
  if (s.scorebuffer == s.score || s.status == Status::gameover) return Ticked::none;
  const long gap = s.scorebuffer - s.score;
  if (gap > 0) s.score += (gap + 4) / 5;  // at least one point a step
  if (s.score >= s.scorebuffer) {
    s.score = s.scorebuffer;
    if (s.endwatchscore) return Ticked::reached;
  }
  return Ticked::moved;
}

}  // namespace meriwen

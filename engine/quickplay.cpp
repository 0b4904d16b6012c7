// A move with the rules alone: the flow says what each event of a step waits for; those waits
// become steps on a virtual clock (the animations' nominal lengths, which only decide the order
// in which their ends arrive), and the refill starts once nothing is left to wait for.
#include "engine/quickplay.h"

#include <algorithm>

namespace meriwen {

namespace {

bool sooner(const auto& a, const auto& b) {
  return a.at != b.at ? a.at > b.at : a.order > b.order;  // a min-heap by time, then order
}

}  // namespace

void QuickPlay::later(double now, Await what, int cell) {
  steps_.push_back(Step{now + nominalms(what), order_++, what, cell});
  std::push_heap(steps_.begin(), steps_.end(),
                 [](const Step& a, const Step& b) { return sooner(a, b); });
}

void QuickPlay::take(double now) {
  board_.takeevents(taken_);
  for (const Event& e : taken_) {
    if (const std::optional<Await> what = Flow::awaits(e)) {
      later(now, *what, Flow::cellof(e));
    } else if (std::holds_alternative<ev::KeyTaken>(e)) {
      if (flow_.keystart()) later(now, Await::key);
    } else if (const auto* en = std::get_if<ev::Encore>(&e)) {
      // Nothing left to fire (a firing encore waits above): the panel's praise, and the level
      // is over.
      if (!en->fired) {
        flow_.complete();
        board_.praise(seconds(), false, bannerOn);
        board_.tally();  // the panel's bonus rows and final award, all at once
        over_ = true;
      }
    } else if (std::holds_alternative<ev::Praise>(e)) {
      board_.praise(seconds(), false, bannerOn);
    } else if (std::holds_alternative<ev::Lost>(e)) {
      over_ = true;
    }
  }
}

void QuickPlay::run() {
  double now = 0;
  take(now);
  for (;;) {
    while (!steps_.empty()) {
      std::pop_heap(steps_.begin(), steps_.end(),
                    [](const Step& a, const Step& b) { return sooner(a, b); });
      const Step s = steps_.back();
      steps_.pop_back();
      now = s.at;
      const std::optional<Await> next = flow_.ended(s.what, s.cell);
      take(now);
      if (next) later(now, *next);
    }
    // Nothing left to wait for: the refill starts when the last pass cleared something.
    if (!flow_.cascadetrigger()) break;
    take(now);
  }
  flow_.settled();
}

QuickPlay::Result QuickPlay::move(int n, Dir dir) {
  if (!board_.validCell(n) || !flow_.ready() || !flow_.movable(n) || !flow_.canswipe(n, dir)) {
    return Result::refused;
  }
  const int other = flow_.startmove(n, dir);
  if (!other) return Result::refused;
  steps_.clear();
  // The pieces change places (both legs of the swap end together).
  flow_.swapstart();
  flow_.swapended();
  flow_.swapended();
  const Board::Commit next = flow_.commit(n, other, true);
  if (next == Board::Commit::swapback) {
    take(0);
    flow_.swapstart();
    flow_.swapended();
    flow_.swapended();
    flow_.commit(n, other, false);
    board_.events.clear();
    return Result::swappedback;
  }
  run();
  return Result::played;
}

bool QuickPlay::check() {
  if (board_.levelstatus.status != Status::playing || !board_.findmove().empty()) return false;
  const std::vector<int> replaced = board_.reshuffle();
  board_.praise(seconds(), true, bannerOn);
  for (int n : replaced) board_.replacepiece(n);
  board_.endreshuffle();
  board_.events.clear();
  return true;
}

}  // namespace meriwen

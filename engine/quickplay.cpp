// A move with the rules alone: the events of each step tell what the picture would wait for;
// those waits become steps on a virtual clock (the animations' nominal lengths, which only decide
// the order in which their ends arrive), and the refill starts once nothing is left to wait for.
#include "engine/quickplay.h"

#include <algorithm>

namespace meriwen {

namespace {

// How long the awaited animations last, in milliseconds: a plain piece's clearing, a fired
// piece's, a net falling off, a new special's pop, a new piece dropping in, a colour bomb's show
// (two and one), the pause before a combination's or the encore's pass, and the keyhole's key
// animation.
constexpr double kClearMs = 300, kFiredMs = 500, kNetMs = 650, kPopMs = 600, kDropMs = 300;
constexpr double kKeyMs = 750;
constexpr double kBombsShowMs = 700, kBombShowMs = 600, kResolveMs = 500, kEncoreMs = 200;

bool sooner(const auto& a, const auto& b) {
  return a.at != b.at ? a.at > b.at : a.order > b.order;  // a min-heap by time, then order
}

}  // namespace

void QuickPlay::later(double at, Step::Kind kind, int cell) {
  steps_.push_back(Step{at, order_++, kind, cell});
  std::push_heap(steps_.begin(), steps_.end(),
                 [](const Step& a, const Step& b) { return sooner(a, b); });
}

void QuickPlay::take(double now) {
  board_.takeevents(taken_);
  for (const Event& e : taken_) {
    if (const auto* c = std::get_if<ev::Cleared>(&e)) {
      if (c->mark != Mark::clear) continue;
      const Piece& p = c->piece;
      const bool netted = p.outtype == Outtype::lock;
      const bool quiet = p.wasspecial == Fired::none && !netted && p.outtype != Outtype::twirl &&
                         p.outtype != Outtype::balloonpop &&
                         ((p.isbear && !p.islock && !p.iskey) || p.isegg);
      if (quiet) continue;  // finished at once by the rules
      if (netted) {
        later(now + kNetMs, Step::finishnet, c->cell);
      } else {
        later(now + (p.wasspecial != Fired::none ? kFiredMs : kClearMs), Step::finishclear,
              c->cell);
      }
    } else if (std::holds_alternative<ev::KeyTaken>(e)) {
      // One key animation at a time: a key taken while it runs is counted at its end.
      if (!keyturning_ && board_.keyholeclosed()) {
        keyturning_ = true;
        board_.keyanimationstart();
        later(now + kKeyMs, Step::keyend);
      }
    } else if (std::holds_alternative<ev::Formed>(e)) {
      later(now + kPopMs, Step::report);
    } else if (std::holds_alternative<ev::BoxOpened>(e)) {
      later(now + kPopMs, Step::report);
    } else if (std::holds_alternative<ev::Dropped>(e)) {
      later(now + kDropMs, Step::report);
    } else if (const auto* s = std::get_if<ev::Show>(&e)) {
      if (s->kind == Combination::wraps) {
        later(now + kResolveMs, Step::resolve);
      } else {
        later(now + (s->kind == Combination::bombs ? kBombsShowMs : kBombShowMs),
              Step::finishcombination);
      }
    } else if (const auto* en = std::get_if<ev::Encore>(&e)) {
      if (en->fired) {
        later(now + kEncoreMs, Step::resolve);
      } else {
        // Completed: the panel's praise, and the level is over.
        LevelStatus& st = board_.levelstatus;
        if (st.status != Status::gameover && st.status != Status::completed) {
          st.status = Status::completed;
        }
        board_.praise(seconds(), false, bannerOn);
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
      switch (s.kind) {
        case Step::finishclear:
          board_.finishclear(s.cell, false);
          break;
        case Step::finishnet:
          board_.finishclear(s.cell, true);
          break;
        case Step::report:
          board_.cascadeprogress();
          break;
        case Step::finishcombination:
          board_.finishcombination();
          take(now);
          later(now + kResolveMs, Step::resolve);
          continue;
        case Step::resolve:
          board_.resolvematches(true);
          break;
        case Step::keyend:
          keyturning_ = false;
          board_.keyanimationend();
          break;
      }
      take(now);
    }
    // Nothing left to wait for: the refill starts when the last pass cleared something.
    LevelStatus& st = board_.levelstatus;
    if (st.cascading && st.cascadedone >= st.cascadecount) st.cascading = false;
    if (!(st.gotmatch && st.cancascade)) break;
    st.cascading = true;
    board_.docascade();
    st.gotmatch = false;
    take(now);
  }
  board_.levelstatus.cascading = false;
}

QuickPlay::Result QuickPlay::move(int n, Dir dir) {
  LevelStatus& st = board_.levelstatus;
  if (!board_.validCell(n) || st.status != Status::playing || st.swapping || st.gotmatch ||
      st.cascading) {
    return Result::refused;
  }
  const Cell& c = board_.cell(n);
  const Piece& p = c.piece;
  if (p.isicing || p.istwirl || p.isworm != 0) return Result::refused;
  const bool allowed = (dir == Dir::left && c.canswipe_left) ||
                       (dir == Dir::right && c.canswipe_right) ||
                       (dir == Dir::down && c.canswipe_down) || (dir == Dir::up && c.canswipe_up);
  if (!allowed) return Result::refused;
  const int other = board_.startmove(n, dir);
  if (!other) return Result::refused;
  board_.levelstatus.animationcount = 0;
  steps_.clear();
  keyturning_ = false;
  const Board::Commit next = board_.commit(n, other, true);
  if (next == Board::Commit::swapback) {
    take(0);
    board_.levelstatus.swapping = true;
    board_.commit(n, other, false);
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

// The player's move on screen: reading a swipe on release, the two pieces changing places (the
// flow's swap, 150 ms), then the rules' commit (a special combination, a resolution pass, or the
// swap back).
#include <cmath>

#include "levelui/level.h"
#include "modules/game.h"
#include "sound/keysound.h"

namespace meriwen {

bool Level::candytouch(const CandyRef& piece, const plat::TouchEvent& e) {
  if (!flow.ready()) return true;
  // The index is checked first because movable is asked about a board cell; a piece in an
  // immovable cell ignores the touch.
  if (board.validCell(piece->index) && !flow.movable(piece->index)) return true;
  if (e.phase == plat::TouchPhase::began) {
    // Focus keeps later events of this touch coming to the pressed piece, even once the finger has
    // slid onto a neighbour.
    rt.touch.setFocus(piece, e.id);
    pressPoint = plat::Point{e.x, e.y};
    pressAccepted = true;
    return true;
  }
  if (e.phase != plat::TouchPhase::ended || !pressAccepted) return true;
  pressAccepted = false;
  rt.touch.setFocus(nullptr, e.id);
  releasePoint = plat::Point{e.x, e.y};
  const double dx = releasePoint.x - pressPoint.x, dy = releasePoint.y - pressPoint.y;
  // A release within 10 points on both axes is no swipe: (10, -10) does nothing, (11, 0) goes
  // right.
  if (std::abs(dx) <= 10 && std::abs(dy) <= 10) return true;
  Dir dir;
  // The longer axis wins and a tie counts as vertical; y grows downward, so (-30, 12) is left and
  // (20, 20) is down.
  if (std::abs(dx) > std::abs(dy)) {
    dir = dx < 0 ? Dir::left : Dir::right;
  } else {
    dir = dy > 0 ? Dir::down : Dir::up;
  }
  if (board.validCell(piece->index) && flow.canswipe(piece->index, dir)) startswap(piece, dir);
  return true;
}

void Level::startswap(const CandyRef& piece, Dir dir) {
  // Cancelling must precede swapit, which adds its own tweens to boardTweens.
  boardTweens.cancelAll();
  boardTimers.cancelAll();
  cancelhint();
  const int other = flow.startmove(piece->index, dir);
  // Zero means no cell to swap with, as cells count from 1; the started move is then cancelled.
  if (!other || !candy(other)) {
    flow.cancelmove();
    return;
  }
  swapit(piece, candy(other), true);
}

void Level::swapit(const CandyRef& first, const CandyRef& second, bool checkmatch) {
  flow.swapstart();
  // Cells and positions are read before the tweens move anything, since each piece's target is the
  // other's start.
  const int a = first->index, b = second->index;
  const double ax = first->x, ay = first->y, bx = second->x, by = second->y;
  game.keysound->swap();
  std::weak_ptr<Candy> wf = first, ws = second;
  auto commit = [this, wf, ws, a, b, checkmatch] {
    CandyRef f = wf.lock(), sc = ws.lock();
    if (!f || !sc || !loaded) return;
    // The pictures change cells with their pieces.
    candies[static_cast<size_t>(a)] = sc;
    candies[static_cast<size_t>(b)] = f;
    f->index = b;
    sc->index = a;
    f->origx = board.cell(b).x;
    f->origy = board.cell(b).y;
    sc->origx = board.cell(a).x;
    sc->origy = board.cell(a).y;
    lastSwapA = sc;
    lastSwapB = f;
    const Board::Commit next = flow.commit(a, b, checkmatch);
    present();
    if (next == Board::Commit::swapback) swapit(candy(a), candy(b), false);
  };
  auto done = [this, commit] {
    // Both tweens end here, so swapended decides which call commits.
    if (flow.swapended()) commit();
  };
  plat::TweenSpec toB;
  toB.time = nominalms(Await::swap);
  toB.x = bx;
  toB.y = by;
  toB.onComplete = done;
  plat::TweenSpec toA;
  toA.time = nominalms(Await::swap);
  toA.x = ax;
  toA.y = ay;
  toA.onComplete = done;
  boardTweens.add(rt.tweens.to(first, std::move(toB)));
  boardTweens.add(rt.tweens.to(second, std::move(toA)));
}

}  // namespace meriwen

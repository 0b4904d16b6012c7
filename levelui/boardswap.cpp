// The player's move on screen: reading a swipe on release, the two pieces changing places in
// 150 ms, then the rules' commit (a special combination, a resolution pass, or the swap back).
#include <cmath>

#include "levelui/level.h"
#include "modules/game.h"
#include "sound/keysound.h"

namespace meriwen {

bool Level::candytouch(const CandyRef& piece, const plat::TouchEvent& e) {
  const LevelStatus& s = levelstatus;
  if (!isidle()) return true;
  if (s.gotmatch || s.swapping || s.cascading || s.status != Status::playing) return true;
  if (validCell(piece->index)) {
    const Piece& p = cell(piece->index).piece;
    if (p.isicing || p.istwirl || p.isworm != 0) return true;
  }
  if (e.phase == plat::TouchPhase::began) {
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
  if (std::abs(dx) <= 10 && std::abs(dy) <= 10) return true;
  Dir dir;
  if (std::abs(dx) > std::abs(dy)) {
    dir = dx < 0 ? Dir::left : Dir::right;
  } else {
    dir = dy > 0 ? Dir::down : Dir::up;
  }
  if (!validCell(piece->index)) return true;
  const Cell& c = cell(piece->index);
  const bool allowed = (dir == Dir::left && c.canswipe_left) ||
                       (dir == Dir::right && c.canswipe_right) ||
                       (dir == Dir::down && c.canswipe_down) || (dir == Dir::up && c.canswipe_up);
  if (allowed) startswap(piece, dir);
  return true;
}

void Level::startswap(const CandyRef& piece, Dir dir) {
  boardTweens.cancelAll();
  boardTimers.cancelAll();
  cancelhint();
  const int other = board.startmove(piece->index, dir);
  animations.reset();
  if (!other || !candy(other)) {
    levelstatus.swapping = false;
    return;
  }
  swapit(piece, candy(other), true);
}

void Level::swapit(const CandyRef& first, const CandyRef& second, bool checkmatch) {
  LevelStatus& s = levelstatus;
  s.swapping = true;
  s.swapcount = 0;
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
    f->origx = cell(b).x;
    f->origy = cell(b).y;
    sc->origx = cell(a).x;
    sc->origy = cell(a).y;
    lastSwapA = sc;
    lastSwapB = f;
    const Board::Commit next = board.commit(a, b, checkmatch);
    present();
    if (next == Board::Commit::swapback) swapit(candy(a), candy(b), false);
  };
  auto done = [this, commit] {
    levelstatus.swapcount = levelstatus.swapcount.value_or(0) + 1;
    if (*levelstatus.swapcount == 2 && isidle()) commit();
  };
  plat::TweenSpec toB;
  toB.time = 150;
  toB.x = bx;
  toB.y = by;
  toB.onComplete = done;
  plat::TweenSpec toA;
  toA.time = 150;
  toA.x = ax;
  toA.y = ay;
  toA.onComplete = done;
  boardTweens.add(rt.tweens.to(first, std::move(toB)));
  boardTweens.add(rt.tweens.to(second, std::move(toA)));
}

}  // namespace meriwen

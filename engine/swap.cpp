// The player's move: reading a swipe on release, swapping the two pieces in 150 ms, committing
// the exchange to the two cells, and either a special combination, a resolution pass, or the
// swap back.
#include <cmath>

#include "app/game.h"
#include "engine/level.h"
#include "sound/keysound.h"

namespace meriwen {

// Turns a press and release on one piece into a one-cell swap. The release picks a direction,
// startswap clears the last move's state and finds the neighbour, and swapit slides both pieces,
// changing the cells only once both slides have ended. The swapping flag is raised for the whole
// move and shuts out further touches.
bool Level::candytouch(const CandyRef& piece, const plat::TouchEvent& e) {
  const LevelStatus& s = levelstatus;
  if (!isidle()) return true;
  if (s.gotmatch || s.swapping || s.cascading || s.status != "playing") return true;
  if (!piece->isicing.empty() || !piece->istwirl.empty() || piece->isworm != 0) return true;
  if (e.phase == plat::TouchPhase::began) {
    rt.touch.setFocus(piece, e.id);
    pressPoint = plat::Point{e.x, e.y};
    pressAccepted = true;
    return true;
  }
  // A release counts only after a press that passed the checks above; each accepted press is used
  // up once.
  if (e.phase != plat::TouchPhase::ended || !pressAccepted) return true;
  pressAccepted = false;
  rt.touch.setFocus(nullptr, e.id);
  releasePoint = plat::Point{e.x, e.y};
  const double dx = releasePoint.x - pressPoint.x, dy = releasePoint.y - pressPoint.y;
  // A drag of 10 or less on both axes is a tap, not a swipe.
  if (std::abs(dx) <= 10 && std::abs(dy) <= 10) return true;
  std::string dir;
  // A tie goes to the vertical: dx 20, dy -20 gives "up", since y grows downwards.
  if (std::abs(dx) > std::abs(dy)) {
    dir = dx < 0 ? "left" : "right";
  } else {
    dir = dy > 0 ? "down" : "up";
  }
  if (!validCell(piece->index)) return true;
  const Cell& c = cell(piece->index);
  const bool allowed = (dir == "left" && c.canswipe_left) || (dir == "right" && c.canswipe_right) ||
                       (dir == "down" && c.canswipe_down) || (dir == "up" && c.canswipe_up);
  if (allowed) startswap(piece, dir);
  return true;
}

void Level::startswap(const CandyRef& piece, const std::string& dir) {
  LevelStatus& s = levelstatus;
  s.swapping = true;
  s.swapcount = 0;
  s.cascaders = 0;
  s.matchpitch = 0;
  boardTweens.cancelAll();
  boardTimers.cancelAll();
  cancelhint();
  const int n = piece->index;
  // Cells are numbered up each column, then column by column: with 9 rows, cell 20 has 11 left, 29
  // right, 19 below and 21 above.
  const int other = dir == "left"    ? n - rows
                    : dir == "right" ? n + rows
                    : dir == "down"  ? n - 1
                                     : n + 1;
  s.lastdirection = (dir == "left" || dir == "right") ? "horizontal" : "vertical";
  s.cascadecount = 0;
  s.cascadedone = 0;
  animations.reset();
  if (!validCell(other) || !cell(other).candy) {
    // Without this, candytouch would refuse every later swipe.
    s.swapping = false;
    return;
  }
  swapit(piece, cell(other).candy, true);
}

void Level::swapit(const CandyRef& first, const CandyRef& second, bool checkmatch) {
  LevelStatus& s = levelstatus;
  s.swapping = true;
  s.swapcount = 0;
  const int a = first->index, b = second->index;
  // Both positions are read before either slide starts, as the tweens move x and y.
  const double ax = first->x, ay = first->y, bx = second->x, by = second->y;
  game.keysound->swap();
  std::weak_ptr<Candy> wf = first, ws = second;
  auto commit = [this, wf, ws, a, b, checkmatch] {
    CandyRef f = wf.lock(), sc = ws.lock();
    // The closure holds weak references, so a piece removed mid-slide ends the exchange here.
    if (!f || !sc || !loaded) return;
    Cell& A = cell(a);
    Cell& B = cell(b);
    A.candy = sc;
    B.candy = f;
    A.copyContentFrom(*sc);
    B.copyContentFrom(*f);
    f->index = b;
    sc->index = a;
    f->origx = B.x;
    f->origy = B.y;
    sc->origx = A.x;
    sc->origy = A.y;
    A.currentmove = true;
    B.currentmove = true;
    levelstatus.nocurrentmove = false;
    lastSwapA = sc;
    lastSwapB = f;
    if (combinespecials(a, b)) {
      countmove();
      return;
    }
    if (checkmatch) {
      const bool matched = resolvematches(false);
      levelstatus.swapping = false;
      levelstatus.swapcount = 0;
      if (!matched) {
        // The cells already hold the exchanged pieces, so this reverses them; passing false stops
        // a second swap back. No move is counted.
        swapit(A.candy, B.candy, false);
      } else {
        countmove();
      }
    } else {
      levelstatus.swapping = false;
      levelstatus.swapcount = 0;
    }
  };
  auto done = [this, commit] {
    // Each slide adds one, so the second to finish commits.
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
  boardTweens.add(rt.tweens.to(first, toB));
  boardTweens.add(rt.tweens.to(second, toA));
}

void Level::countmove() {
  // Without a move limit, neither total changes.
  if (!levelstatus.hasmovesleft) return;
  levelstatus.moves += 1;
  def.movesleft -= 1;
  showmovesleft();
}

}  // namespace meriwen

// The special combinations on screen: the colour bomb comes to the front in a burst and shows
// off (it grows and turns, then returns), the pieces it takes grow, darken or fly into it, and
// when its show has ended the rules mark its cells; after the flow's pause the pass that clears
// them runs. Two wraps make their square grow before it implodes.
#include <functional>

#include "app/gameconfig.h"
#include "levelui/level.h"
#include "modules/game.h"
#include "sound/keysound.h"

namespace meriwen {

namespace {

double rnd(Level& lv, int a, int b) { return static_cast<double>(lv.rt.random.random(a, b)); }

plat::TweenId tween(Level& lv, const plat::DisplayRef& obj, plat::TweenSpec params) {
  return lv.boardTweens.add(lv.rt.tweens.to(obj, std::move(params)));
}

void scaleTo(Level& lv, const plat::DisplayRef& obj, double scale, double time) {
  tween(lv, obj, {.time = time, .xScale = scale, .yScale = scale});
}

// A delayed call of the combination, kept in the board's timer list.
void later(Level& lv, double ms, std::function<void()> fn) {
  lv.boardTimers.add(lv.rt.timers.performWithDelay(ms, std::move(fn)));
}

// The colour bomb's show (`show` ms, the flow's): it comes to the front in a burst; then (after
// `grow` ms) it stands 2.5 times its size, one turn further, and (at the end) at its size again,
// two turns further. `then` runs when the show has ended; it is timed on the board's timers, so
// the combination goes on even if the piece's tweens were dropped.
void bombshow(Level& lv, const CandyRef& bomb, double grow, double show,
              std::function<void()> then) {
  const double back = show - grow;
  if (bomb) {
    bomb->toFront();
    lv.spawnburst(bomb, "star", 70);
    std::weak_ptr<Candy> weak = bomb;
    tween(lv, bomb,
          {.time = grow,
           .xScale = 2.5,
           .yScale = 2.5,
           .rotation = bomb->rotation + 360,
           .onComplete = [&lv, weak, back] {
             CandyRef p = weak.lock();
             if (!p) return;
             tween(lv, p,
                   {.time = back, .xScale = 1.0, .yScale = 1.0, .rotation = p->rotation + 360});
           }});
  }
  later(lv, show, std::move(then));
}

}  // namespace

void Level::showcombined(const ev::Combined& e) {
  setbombtimers(false);
  switch (e.kind) {
    case Combination::bombs:
      game.keysound->vacuum();
      break;
    case Combination::bombline:
    case Combination::bombwrap:
    case Combination::bombpiece:
      game.keysound->vacuum();
      if (const CandyRef& bomb = candy(e.bomb)) {
        bomb->toFront();
        spawnburst(bomb, "star", 70);
      }
      break;
    default:
      break;
  }
}

void Level::showimplode(int n) {
  if (const CandyRef& p = candy(n)) scaleTo(*this, p, 2.0, 500);
}

void Level::showfly(int n, int into) {
  const CandyRef& p = candy(n);
  if (!p) return;
  const Cell& A = board.cell(into);
  tween(*this, p,
        {.time = 100 + rnd(*this, 1, 500),
         .x = A.x,
         .y = A.y,
         .xScale = 0.8,
         .yScale = 0.8,
         .rotation = p->rotation + 360});
}

void Level::showcharged(int n) {
  const CandyRef& p = candy(n);
  if (!p) return;
  scaleTo(*this, p, 1.3, 100 + rnd(*this, 1, 500));
  if (auto img = p->image()) img->setFillColor(0.4f, 0.4f, 0.4f);
}

void Level::showreplaced(int n) {
  if (const CandyRef& old = candy(n)) game.gameconfig->groupClean(old);
  const Piece& piece = board.cell(n).piece;
  CandyRef p = createcandy(n, 0);
  if (piece.special == Special::line) {
    p->addrotation = piece.direction == Axis::horizontal ? 90 : 0;
    p->rotation = p->addrotation;
  }
  candies[static_cast<size_t>(n)] = p;
  scaleTo(*this, p, 1.3, 500);
}

void Level::showcombination(const ev::Show& e) {
  // Two wraps: the pause, then the pass that clears their marks.
  const Await wait = Flow::awaits(e);
  auto finish = [this, wait] {
    if (loaded) ended(wait);
  };
  if (wait == Await::pause) {
    later(*this, nominalms(wait), finish);
    return;
  }
  // The colour bombs: the rules mark their cells when the bomb's show has ended, and the pass
  // follows the pause.
  const CandyRef bomb = candy(e.bomb);
  if (e.kind == Combination::bombs) {
    bombshow(*this, bomb, 400, nominalms(wait), finish);
    return;
  }
  game.keysound->tesla();
  bombshow(*this, bomb, 300, nominalms(wait), finish);
}

}  // namespace meriwen

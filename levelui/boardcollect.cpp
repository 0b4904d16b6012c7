// What the player sees of the collectibles: the pictures of carrots, chicks, bunnies and eggs as
// they are placed (the level start and the scenario driver's `setboard` both draw them here), a
// carrot's flash and star flight when it is brought down, a chick's change of stage and its
// flight as an angel, a bunny springing out of its candy and an egg flying to the EASTER EGG box,
// and the BUNNY and EASTER EGG counters.
//
// The flights start from a piece's place on the screen and are drawn on top of everything. What
// is in no work list of the level (the carrot's and the angel's flights) touches nothing but its
// own objects and the runtime, and removes them when it ends; the bunny's and the egg's flights
// call into the game (sounds, the animation counter), so they run in the board's tween list and
// their objects go however they end.
//
// Sections: [pictures] [carrots] [chicks] [bunnies and eggs]
#include <cmath>
#include <memory>

#include "app/gameconfig.h"
#include "levelui/level.h"
#include "modules/game.h"
#include "platform/sequence.h"
#include "sound/keysound.h"

namespace meriwen {

namespace {

// A whole number from `a` to `b` of the looks' stream.
double rnd(plat::Runtime& rt, int a, int b) { return static_cast<double>(rt.random.random(a, b)); }

// The backdrop group of a cell (its tile, then its flash overlay).
plat::GroupRef backdropof(const Level& lv, int n) {
  if (!lv.pulpLayer || n < 1) return nullptr;
  return std::dynamic_pointer_cast<plat::Group>(lv.pulpLayer->child(static_cast<size_t>(n - 1)));
}

}  // namespace

// [pictures] -------------------------------------------------------------------------------------

CandyRef Level::redrawpiece(int n, bool touchable) {
  if (!board.validCell(n) || static_cast<size_t>(n) >= candies.size()) return nullptr;
  if (const CandyRef& old = candy(n)) game.gameconfig->groupClean(old);
  CandyRef piece = createcandy(n, 0);
  piece->rotation = 0;
  piece->addrotation = 0;
  if (!touchable) removeListener(*piece);
  candies[static_cast<size_t>(n)] = piece;
  return piece;
}

void Level::showcarrot(int n) { redrawpiece(n, true); }

void Level::showchick(int n) {
  // The angel sheet is made once a level, with its first chick.
  if (!angelsheet) {
    angelsheet =
        rt.display.newImageSheet("angelsprite.png", board.layout.cwidth, board.layout.cheight, 4);
  }
  redrawpiece(n, false);
}

void Level::showbunny(int n) { redrawpiece(n, true); }

void Level::showegg(int n) {
  // The star where the old candy stood (a mystery box, during play).
  if (const CandyRef& old = candy(n)) spawnburst(old, "star", 50);
  redrawpiece(n, true);
}

// [carrots] --------------------------------------------------------------------------------------

void Level::collectcarrot(int n) {
  hud.showcarrotcount();
  game.keysound->wrapper();
  // The cell's overlay flashes yellow and fades.
  if (auto back = backdropof(*this, n); back && back->numChildren() > 1) {
    auto overlay = back->child(1);
    overlay->setFillColor(1, 1, 0);
    overlay->alpha = 1;
    boardTweens.add(rt.tweens.to(overlay, {.time = 1000 + rnd(rt, 1, 300), .alpha = 0.01}));
  }
  // The carrot leaves its cell, which the refill fills, and flies off from where it stands,
  // above everything. Its flight is its own: the refill does not wait for it.
  if (!board.validCell(n) || static_cast<size_t>(n) >= candies.size()) return;
  CandyRef carrot = candies[static_cast<size_t>(n)];
  candies[static_cast<size_t>(n)] = nullptr;
  if (!carrot || carrot->isRemoved()) return;
  spawnburst(carrot, "star", 70);
  if (carrot->lightuptimer) rt.timers.cancel(carrot->lightuptimer);
  carrot->lightuptimer = 0;
  removeListener(*carrot);
  const plat::Point at = carrot->localToContent(0, 0);
  rt.display.stage()->insert(carrot);
  carrot->x = at.x;
  carrot->y = at.y;
  // The height is drawn before the sideways shift.
  const double y = at.y - (100 + (rnd(rt, 1, 100) - rnd(rt, 1, 100)));
  const double x = at.x + (rnd(rt, 1, 50) - rnd(rt, 1, 50));
  plat::TweenSpec rise{
      .time = 500, .x = x, .y = y, .xScale = 2.0, .yScale = 2.0, .rotation = 360.0, .alpha = 1.0};
  plat::TweenSpec fall{.time = 300, .y = 480.0, .xScale = 2.5, .yScale = 2.5, .rotation = 0.0};
  plat::Sequence(rt.tweens, carrot).to(std::move(rise)).to(std::move(fall)).thenRemove().start();
}

// [chicks] ---------------------------------------------------------------------------------------

void Level::showchickhit(const ev::ChickHit& e) {
  const int n = e.cell;
  const CandyRef old = candy(n);
  game.keysound->winding();
  if (!old || old->isRemoved()) {
    redrawpiece(n, false);
    return;
  }
  AnimationHold hold = flow.animations().take(false);
  old->toFront();
  std::weak_ptr<Candy> weakOld = old;
  // The chick of its new stage takes the place of the old one, big, and settles.
  auto settle = [this, n, weakOld, hold] {
    if (candy(n) != weakOld.lock()) return;  // the cell has a newer piece
    CandyRef chick = redrawpiece(n, false);
    if (!chick) return;
    chick->xScale = chick->yScale = 2.5;
    chick->toFront();
    boardTweens.add(rt.tweens.to(
        chick,
        {.time = 150, .y = board.cell(n).y, .xScale = 1.0, .yScale = 1.0, .onComplete = [hold] {
           hold.release();
         }}));
  };
  boardTweens.add(rt.tweens.to(
      old, {.time = 150, .xScale = 2.5, .yScale = 2.5, .onComplete = std::move(settle)}));
}

void Level::freechick(int n) {
  const CandyRef piece = candy(n);
  if (!piece || piece->isRemoved() || !piece->isVisible) return;
  spawnburst(piece, "feathers", 30, 2);
  game.keysound->winding();
  game.keysound->swarm();
  piece->isVisible = false;
  if (!angelsheet) {
    angelsheet =
        rt.display.newImageSheet("angelsprite.png", board.layout.cwidth, board.layout.cheight, 4);
  }
  const plat::Point at = piece->localToContent(0, 0);
  auto shadow = rt.display.newImage(nullptr, "scarabshadow.png", board.layout.cwidth + 10,
                                    board.layout.cheight + 10);
  shadow->alpha = 0.3;
  auto angel = rt.display.newSprite(nullptr, angelsheet, {{"fly", 1, 4, 250, 0}},
                                    board.layout.cwidth, board.layout.cheight);
  angel->play(rt.now());
  // Its path: a widening swing about the point above the chick, rising ever faster.
  struct Flight {
    double x0, a, b, w, base, speed = 0.13, angle = 0;
  };
  auto f = std::make_shared<Flight>();
  f->x0 = at.x;
  f->a = rnd(rt, 25, 50);
  f->b = rnd(rt, 25, 50);
  f->w = rnd(rt, 5, 10) / 100;
  if (rt.random.random(1, 2) == 1) f->w = -f->w;
  angel->x = at.x - f->b;
  angel->y = at.y - f->a;
  shadow->x = angel->x;
  shadow->y = angel->y;
  f->base = angel->y;
  std::weak_ptr<plat::Sprite> weakAngel = angel;
  std::weak_ptr<plat::Image> weakShadow = shadow;
  // Its timer belongs to the angel: it goes with it, and it touches nothing else.
  rt.timers.performWithDelay(
      1,
      [f, weakAngel, weakShadow] {
        auto s = weakAngel.lock();
        auto sh = weakShadow.lock();
        if (!s) return;
        f->speed += 0.13;
        f->base -= f->speed;
        s->xScale = s->yScale = s->xScale + 0.02;
        f->angle += f->w;
        s->x = f->x0 + std::sin(f->angle) * f->b;
        s->y = f->base + std::cos(f->angle) * f->a;
        if (sh) {
          sh->xScale = sh->yScale = s->xScale + 0.2;
          sh->x = s->x + 20 * s->xScale;
          sh->y = s->y + 20 * s->xScale;
        }
        f->a -= 0.02;
        if (s->y <= -100) {
          if (sh) sh->removeSelf();
          s->removeSelf();
        }
      },
      0, angel);
}

// [bunnies and eggs] -----------------------------------------------------------------------------

void Level::springbunny(const ev::BunnyFreed& e) {
  const CandyRef piece = candy(e.cell);
  if (!piece || piece->isRemoved()) return;
  const plat::Point at = piece->localToContent(0, 0);
  auto group = rt.display.newGroup(nullptr);
  group->x = at.x;
  group->y = at.y;
  const double tilt = rnd(rt, -5, 5);
  group->rotation = tilt;
  // The spring hangs from its top edge, under the bunny.
  auto spring = rt.display.newImage(group, "spring2.png", 0.8 * board.layout.cwidth,
                                    board.layout.cheight + 5);
  spring->anchorY = 0;
  const std::string kind(text(e.kind));
  auto bunny = rt.display.newImage(group, "candy" + kind + "b" + ".png", board.layout.cwidth + 5,
                                   board.layout.cheight + 5);
  AnimationHold hold = flow.animations().take(false);

  plat::TweenSpec up, down;
  up.time = 150;
  up.y = -30.0;
  down.time = 300;
  down.y = -5.0;
  plat::Sequence(rt.tweens, bunny).to(std::move(up)).to(std::move(down)).start(boardTweens);
  boardTweens.add(rt.tweens.to(spring, {.time = 1000, .alpha = 0.0}));
  plat::Sequence(rt.tweens, spring)
      .to({.time = 450, .yScale = 0.5})
      .to({.time = 200, .yScale = 1.0})
      .start(boardTweens);

  // When the squeeze ends the bunny bounces off and stretches away upwards.
  std::weak_ptr<plat::Group> weak = group;
  plat::TweenSpec away{.time = 500, .x = at.x + tilt, .y = -100.0, .yScale = 6.0};
  plat::Sequence(rt.tweens, group)
      .wait(450)
      .call([this, weak, hold] {
        game.keysound->boing();
        if (auto g = weak.lock()) spawnburst(g, "smoke", 20, 1);
        hold.release();
      })
      .to(std::move(away))
      .thenRemove()
      .start(boardTweens);
}

void Level::flyegg(const ev::EggFound& e) {
  const CandyRef piece = candy(e.cell);
  if (!piece || piece->isRemoved()) return;
  const plat::Point at = piece->localToContent(0, 0);
  auto egg = rt.display.newImage(nullptr, "egg" + std::string(text(e.kind)) + ".png",
                                 board.layout.cwidth, board.layout.cheight);
  egg->x = at.x;
  egg->y = at.y;
  spawnburst(egg, "ray", 100);
  egg->toFront();
  AnimationHold hold = flow.animations().take(false);
  game.keysound->eggup();
  // To the EASTER EGG box (or, in a level without one, to where it would stand).
  plat::Point box{static_cast<double>(board.layout.xscore), 30};
  if (hud.box(Hud::kEggBox) && hud.box(Hud::kEggBox)->numChildren() > 0) {
    box = hud.box(Hud::kEggBox)->localToContent(0, 0);
  }
  plat::TweenSpec grow{.time = 200, .xScale = 1.5, .yScale = 1.5};
  plat::TweenSpec fly{.time = 1000,
                      .x = box.x + rnd(rt, -10, 10),
                      .y = box.y,
                      .yScale = 1.0,
                      .rotation = 720.0,
                      .alpha = 0.8};
  plat::TweenSpec stretch{.time = 200, .xScale = 1.0, .yScale = 2.0};
  plat::TweenSpec vanish{.time = 200, .xScale = 0.1, .yScale = 0.1, .alpha = 0.0};
  std::weak_ptr<plat::Image> weak = egg;
  plat::Sequence(rt.tweens, egg)
      .to(std::move(grow))
      .call([hold] { hold.release(); })
      .to(std::move(fly))
      .call([this, weak] {
        if (auto o = weak.lock()) {
          spawnburst(o, "ray", 50);
          o->toFront();
        }
      })
      .to(std::move(stretch))
      .to(std::move(vanish))
      .thenRemove()
      .start(boardTweens);
}

}  // namespace meriwen

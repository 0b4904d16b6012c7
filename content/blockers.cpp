// Blockers: dark pulp under the cells (its shading and the layer each removal takes), and the
// placement and hits of twirls, icings and nets.
#include "app/game.h"
#include "app/gameconfig.h"
#include "engine/level.h"
#include "platform/sequence.h"
#include "sound/keysound.h"

namespace meriwen {

namespace {
// The backdrop group of a cell: its tile (first child) and flash overlay (second).
plat::GroupRef backdrop(const Level& lv, int n) {
  if (!lv.pulpLayer || n < 1) return nullptr;
  return std::dynamic_pointer_cast<plat::Group>(lv.pulpLayer->child(static_cast<size_t>(n - 1)));
}
}  // namespace

void Level::shadepulp(int n) {
  auto group = backdrop(*this, n);
  if (!group) return;
  auto tile = group->child(0);
  auto overlay = group->child(1);
  if (!tile) return;
  const int64_t set = tile->fields.getInt("set");
  float tint = 1;
  switch (set) {
    case 3:
      tint = 0.1f;
      break;
    case 2:
      tint = 0.3f;
      break;
    case 1:
      tint = 0.55f;
      break;
    default:
      if (set > 0) return;  // 4: a broken twirl's pulp keeps its look
      tile->setFillColor(1, 1, 1);
      tile->alpha = levelstatus.pulpalpha;
      if (overlay) overlay->alpha = 0;
      return;
  }
  tile->setFillColor(tint, tint, tint);
  tile->alpha = 1;
  if (overlay) overlay->alpha = 0.2;
}

void Level::hitpulp(int n) {
  auto group = backdrop(*this, n);
  if (!group) return;
  auto tile = group->child(0);
  if (!tile) return;
  const int64_t set = tile->fields.getInt("set");
  if (set <= 0) return;
  levelstatus.scorebuffer += 500;
  levelstatus.jellysound += 1;
  if (levelstatus.jellysound <= levelstatus.jellysoundmax) game.keysound->jelly();
  // A square of pulp flies off the cell and drops away.
  const plat::Point at = tile->localToContent(0, 0);
  auto square = rt.display.newRoundedRect(nullptr, at.x, at.y, 33, 33, 3);
  auto rnd = [this](int k) { return static_cast<double>(rt.random.random(1, k)); };
  plat::TweenSpec fly;
  fly.time = 300;
  fly.xScale = 1.2;
  fly.yScale = 1.2;
  fly.alpha = 0.5;
  fly.rotation = rnd(50);
  const double dx1 = rnd(50), dx2 = rnd(50), dy1 = rnd(50), dy2 = rnd(50);
  fly.x = at.x + dx1 - dx2;
  fly.y = at.y + dy1 - dy2;
  plat::TweenSpec drop;
  drop.time = 500;
  drop.xScale = 1.0;
  drop.yScale = 1.0;
  drop.y = 600.0;
  // The flight belongs to the square alone: it may outlive the level and the game, and ends by
  // removing the square.
  plat::Sequence(rt.tweens, square).to(std::move(fly)).to(std::move(drop)).thenRemove().start();
  tile->fields.set("set", set - 1);
  shadepulp(n);
}

void Level::hitblockers() {}
void Level::placeicings() {}
void Level::placetwirls() {}
void Level::placenets() {}

}  // namespace meriwen

// Line flashes of blasts and the discs of wrap explosions: yellow glows on the stage, above
// everything, that fade and remove themselves. They refer to nothing of the level once drawn.
// Each is a soft white gradient image (bright core, edges fading to nothing) tinted yellow and
// added to what lies below, so the pieces under a blast light up instead of being painted over.
#include "effects/flashes.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <optional>

#include "platform/image.h"
#include "platform/runtime.h"

namespace meriwen {

namespace {

// Fades `group` to 0.01 (scaling it to `scale` when given) and then removes it.
void fadeaway(plat::Tweens& tweens, const plat::GroupRef& group, double ms,
              std::optional<double> scale) {
  tweens.to(group, {.time = ms,
                    .xScale = scale,
                    .yScale = scale,
                    .alpha = 0.01,
                    .onComplete = [&tweens](plat::DisplayObject& o) {
                      tweens.cancelAll(&o);
                      o.removeSelf();
                    }});
}

}  // namespace

void flashbar(plat::Runtime& rt, plat::Point from, plat::Point to, double width) {
  auto group = rt.display.newGroup();  // on top of everything
  // The rectangle a straight line of this width would cover from end to end.
  const double dx = to.x - from.x, dy = to.y - from.y;
  auto bar = rt.display.newImage(group, kBarGlow, std::hypot(dx, dy), width);
  bar->x = (from.x + to.x) / 2;
  bar->y = (from.y + to.y) / 2;
  bar->rotation = std::atan2(dy, dx) * 180 / std::numbers::pi;
  bar->setFillColor(1, 1, 0);
  bar->blendMode = plat::BlendMode::add;
  fadeaway(rt.tweens, group, 500, std::nullopt);
}

void flashdisc(plat::Runtime& rt, plat::Point at, double radius) {
  auto group = rt.display.newGroup();  // on top of everything
  group->x = at.x;
  group->y = at.y;
  auto disc = rt.display.newImage(group, kDiscGlow, 2 * radius, 2 * radius);
  disc->setFillColor(1, 1, 0);
  disc->blendMode = plat::BlendMode::add;
  fadeaway(rt.tweens, group, 250, 2.5);
}

}  // namespace meriwen

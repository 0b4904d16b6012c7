// Line flashes of blasts and the discs of wrap explosions: yellow shapes on the stage, above
// everything, that fade and remove themselves. They refer to nothing of the level once drawn.
#include "effects/flashes.h"

#include <memory>
#include <optional>

#include "platform/runtime.h"

namespace meriwen {

namespace {

// Fades `group` to 0.01 (scaling it to `scale` when given) and then removes it.
void fadeaway(plat::Tweens& tweens, const plat::GroupRef& group, double ms,
              std::optional<double> scale) {
  plat::TweenSpec s;
  s.time = ms;
  s.alpha = 0.01;
  if (scale) s.xScale = s.yScale = *scale;
  std::weak_ptr<plat::DisplayObject> weak = group;
  s.onComplete = [&tweens, weak] {
    if (auto o = weak.lock()) {
      tweens.cancelAll(o.get());
      o->removeSelf();
    }
  };
  tweens.to(group, s);
}

}  // namespace

void flashbar(plat::Runtime& rt, plat::Point from, plat::Point to, double width) {
  auto group = rt.display.newGroup();  // on top of everything
  auto bar = rt.display.newLine(group, from.x, from.y, to.x, to.y);
  bar->strokeWidth = width;
  bar->setStrokeColor(1, 1, 0);
  fadeaway(rt.tweens, group, 500, std::nullopt);
}

void flashdisc(plat::Runtime& rt, plat::Point at, double radius) {
  auto group = rt.display.newGroup();  // on top of everything
  group->x = at.x;
  group->y = at.y;
  auto disc = rt.display.newCircle(group, 0, 0, radius);
  disc->setFillColor(1, 1, 0);
  fadeaway(rt.tweens, group, 250, 2.5);
}

}  // namespace meriwen

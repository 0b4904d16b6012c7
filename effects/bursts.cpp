// One-image bursts around the board. They live on the stage, outside the level's layers and work
// lists: they end by themselves and outlast `free`, and their tweens hold the image only weakly,
// so nothing here refers back to the level once started.
#include <memory>
#include <optional>

#include "effects/bursts.h"

#include "platform/runtime.h"

namespace meriwen {

namespace {

struct BurstLook {
  const char* image;
  std::optional<plat::Color> tint;
};

// The image (and tint) of a burst kind; any kind not listed shows the coloured stars.
BurstLook burstlook(const std::string& kind) {
  if (kind == "snow") return {"snow.png", std::nullopt};
  if (kind == "ray") return {"rays.png", std::nullopt};
  if (kind == "snowjelly") return {"snow.png", plat::Color{0.19f, 0.19f, 0.19f, 1}};
  if (kind == "smoke") return {"smoke.png", std::nullopt};
  if (kind == "fireball1") return {"fireball3.png", std::nullopt};
  if (kind == "feathers") return {"feathers.png", std::nullopt};
  return {"colored_stars.png", std::nullopt};
}

// Where an object stands on the screen, or nothing when there is no object to stand on.
std::optional<plat::Point> screenposition(const plat::DisplayRef& obj) {
  if (!obj || obj->isRemoved()) return std::nullopt;
  return obj->localToContent(0, 0);
}

}  // namespace

void spawnburst(plat::Runtime& rt, const plat::DisplayRef& obj, const std::string& kind,
                double size, int style) {
  const auto at = screenposition(obj);
  if (!at) return;
  const BurstLook look = burstlook(kind);
  auto img = rt.display.newImage(nullptr, look.image, size, size);  // on top of everything
  if (look.tint) img->setFillColor(*look.tint);
  img->x = at->x;
  img->y = at->y;
  img->alpha = 0.01;
  auto angle = [&rt] { return static_cast<double>(rt.random.random(1, 360)); };

  plat::TweenSpec first, second;
  auto lasting = [&rt] { return 300 + static_cast<double>(rt.random.random(1, 500)); };
  if (style == 1) {  // rising smoke
    img->rotation = angle();
    first = {.time = 300, .xScale = 1.5, .yScale = 1.5, .alpha = 1.0};
    second = {.time = lasting(), .y = at->y - 50, .xScale = 2.0, .yScale = 2.0, .alpha = 0.01};
  } else if (style == 2) {  // drops, then lifts away
    img->rotation = angle();
    img->y = at->y + 5;
    first = {.time = 500, .y = at->y + 50, .xScale = 1.5, .yScale = 1.5, .alpha = 1.0};
    second = {.time = 2000, .y = at->y - 30, .xScale = 3.0, .yScale = 3.0, .alpha = 0.01};
  } else {  // flares up turning, then shrinks back turning again
    first = {.time = 300, .xScale = 1.5, .yScale = 1.5, .rotation = angle(), .alpha = 1.0};
    // In this order: the length is drawn before the turn.
    second = {.time = lasting(), .xScale = 1.0, .yScale = 1.0, .rotation = angle(), .alpha = 0.01};
  }
  // The second tween waits for the first: it reads its start values when the first has ended.
  second.delay = first.time;
  plat::Tweens& tweens = rt.tweens;
  const plat::TweenId a = tweens.to(img, first);
  second.onComplete = [&tweens, a](plat::DisplayObject& o) {
    tweens.cancel(a);
    tweens.cancelAll(&o);
    o.removeSelf();
  };
  tweens.to(img, second);
}

}  // namespace meriwen

// The intro voice's caption: a tilted strip with the spoken line that swings down to the middle
// of the screen, rests there a second and flies back up. It lives in the level's voice caption
// group and keeps its tweens in the level's caption list, so freeing the level ends it too.
#include "app/gameconfig.h"
#include "levelui/level.h"
#include "modules/game.h"
#include "platform/runtime.h"

namespace meriwen {

void Level::showintrocaption(const std::string& text) {
  Level& lv = *this;
  auto tilt = [this] {
    plat::Random& r = rt.random;
    const int64_t a = r.random(1, 10);
    return static_cast<double>(a - r.random(1, 10));
  };

  plat::GroupRef caption = rt.display.newGroup(lv.voiceCaptionGroup);
  rt.display.newImage(caption, "voicecaption4.png", 320, 30);
  auto shade = rt.display.newRoundedRect(caption, 50, 50, 320, 30, 5);
  shade->setFillColor(0, 0, 0, 0.5f);
  game.gameconfig->bitmapTextColor(caption, "FONT1", text, 0, 0, 0.55, plat::Color{1, 1, 1, 1});
  caption->x = 160;
  caption->rotation = tilt();
  caption->y = -50;

  std::weak_ptr<plat::Group> weak = caption;
  auto leave = [this, weak] {
    Level& level = *this;
    plat::TweenSpec up;
    up.time = 200;
    up.y = -50;
    up.rotation = 0;
    up.onComplete = [this, weak] {
      if (auto g = weak.lock()) game.gameconfig->groupClean(g);
      captionTweens.cancelAll();
    };
    if (auto g = weak.lock()) level.captionTweens.add(rt.tweens.to(g, std::move(up)));
  };
  auto rest = [this, weak, tilt, leave] {
    plat::TweenSpec hold;
    hold.time = 1000;
    hold.y = 230;
    hold.rotation = tilt();
    hold.onComplete = leave;
    if (auto g = weak.lock()) captionTweens.add(rt.tweens.to(g, std::move(hold)));
  };
  plat::TweenSpec in;
  in.time = 300;
  in.y = 240;
  in.onComplete = rest;
  lv.captionTweens.add(rt.tweens.to(caption, std::move(in)));
}

}  // namespace meriwen

// The intro voice's caption: a tilted strip with the spoken line that swings down to the middle
// of the screen, rests there a second and flies back up. It lives in the level's caption group
// and keeps its tweens in the captions' list, so freeing the level ends it too.
#include "app/gameconfig.h"
#include "levelui/endpanels.h"
#include "platform/runtime.h"
#include "platform/sequence.h"

namespace meriwen {

namespace {

constexpr double kOffScreenY = -50;

// The strip's tilt, in degrees: -9 … 9.
double tilt(plat::Random& r) {
  const int64_t a = r.random(1, 10);
  return static_cast<double>(a - r.random(1, 10));
}

}  // namespace

void EndPanels::showintrocaption(const std::string& text) {
  plat::GroupRef caption = rt_.display.newGroup(captionGroup_);
  rt_.display.newImage(caption, "voicecaption4.png", 320, 30);
  // Its shadow lies just under the ribbon.
  auto shade = rt_.display.newRoundedRect(caption, 0, 3, 320, 30, 5);
  shade->setFillColor(0, 0, 0, 0.5f);
  shade->toBack();
  game_.gameconfig->bitmapTextColor(caption, "FONT1", text, 0, 0, 0.55, plat::Color{1, 1, 1, 1});
  caption->x = 160;
  caption->rotation = tilt(rt_.random);
  caption->y = kOffScreenY;
  // In, then a rest at a tilt drawn when it starts, then up and away.
  plat::Sequence(rt_.tweens, caption)
      .to({.time = 300, .y = 240.0})
      .call([this](plat::DisplayObject& strip) {
        plat::Sequence(rt_.tweens, strip.shared_from_this())
            .to({.time = 1000, .y = 230.0, .rotation = tilt(rt_.random)})
            .to({.time = 200, .y = kOffScreenY, .rotation = 0.0})
            .call([this](plat::DisplayObject& gone) {
              game_.gameconfig->groupClean(gone.shared_from_this());
              captionTweens_.cancelAll();
            })
            .start(captionTweens_);
      })
      .start(captionTweens_);
}

}  // namespace meriwen

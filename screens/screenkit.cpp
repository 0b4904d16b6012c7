// Pressed controls, guarded web links.
#include "screens/screenkit.h"

#include "app/gameconfig.h"
#include "modules/game.h"
#include "platform/bitmapfont.h"
#include "platform/runtime.h"

namespace meriwen::screenkit {

bool isBitmapText(const plat::DisplayObject& o) {
  auto* t = dynamic_cast<const plat::BitmapText*>(&o);
  // Both tests are needed: a bitmap text without the mark is treated like any other object, by
  // fixed scales.
  return t && t->isBitmapText;
}

void grow(plat::DisplayObject& o, double textFactor, double otherScale) {
  if (isBitmapText(o)) {
    // Starts from the creation scale, not the current one, so repeated presses do not add up: a
    // text made at 0.5 grows to 0.65 each time.
    const double s = static_cast<const plat::BitmapText&>(o).scale * textFactor;
    o.xScale = o.yScale = s;
  } else {
    o.xScale = o.yScale = otherScale;
  }
}

void restore(plat::DisplayObject& o) {
  const double s = isBitmapText(o) ? static_cast<const plat::BitmapText&>(o).scale : 1.0;
  o.xScale = o.yScale = s;
}

void openOnline(Game& game, const std::string& url, const std::string& offline,
                const std::string& fallback) {
  // The strings are captured by value, since the answer may come after this call has returned; the
  // game is held by reference and must still exist then.
  game.gameconfig->whenOnline([&game, url, offline, fallback](bool online) {
    if (!online) {
      game.rt.alerts.show("Notification", offline, {"OK"}, nullptr);
      return;
    }
    plat::SystemServices& sys = game.rt.system();
    if (!sys.openURL(url) && !fallback.empty()) sys.openURL(fallback);
  });
}

void openRatePage(Game& game, const std::string& offline) {
  openOnline(game, game.gameconfig->getAppConfig().rateurl, offline);
}

}  // namespace meriwen::screenkit

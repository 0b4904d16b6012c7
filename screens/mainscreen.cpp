// The title screen.
#include "screens/mainscreen.h"

#include "app/game.h"
#include "platform/runtime.h"

namespace meriwen {

plat::GroupRef MainScreen::getLogoGroup() {
  if (!logo_) logo_ = game.rt.display.newGroup();
  return logo_;
}

}  // namespace meriwen

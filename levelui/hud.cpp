// The level HUD: title, score ticker and counter boxes, the settings button and the keys.
// Not in place yet: each operation does nothing.
#include "engine/level.h"

namespace meriwen {

bool Level::onkey(const plat::KeyEvent& e) { return e.keyName == "back" || e.keyName == "menu"; }
void Level::buildhud() {}
void Level::tickscore() {}
void Level::showpulpcount() {}
void Level::showmovesleft() {}
void Level::showstarcount(const std::string&) {}

}  // namespace meriwen

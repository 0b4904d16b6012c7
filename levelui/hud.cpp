// The level HUD: title, score ticker and counter boxes, the settings button and the keys.
// Not in place yet: each operation does nothing.
#include "engine/level.h"

namespace meriwen {

bool Level::onkey(const plat::KeyEvent& e) { return e.keyName == "back" || e.keyName == "menu"; }
void Level::buildhud() {}
void Level::tickscore(const std::shared_ptr<plat::BitmapText>&) {}
void Level::showpulpcount() {}
void Level::showchickcount() {}
void Level::shownetcount() {}
void Level::showbunnycount() {}
void Level::showeggcount() {}
void Level::showmovesleft() {}
void Level::showcarrotcount() {}
void Level::showstarcount(const std::string&) {}
void Level::showtimeleft(const std::string&) {}

}  // namespace meriwen

// The end-of-level panels: game over, and the completed panel with its bonus tally.
// Not in place yet: each operation does nothing.
#include "engine/level.h"

namespace meriwen {

void Level::showgameover(const std::string&) {}
void Level::showcompleted() {}
bool Level::onpanelbutton(const plat::TouchEvent&) { return true; }
void Level::dumpPanels(nlohmann::json&) const {}

}  // namespace meriwen

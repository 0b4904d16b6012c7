// One-image bursts and pooled sparks around the board.
// Not in place yet: each operation does nothing.
#include "engine/level.h"

namespace meriwen {

void Level::spawnburst(const plat::DisplayRef&, const std::string&, double, int) {}
void Level::spawnsparks(const plat::DisplayRef&, const std::string&, int) {}

}  // namespace meriwen

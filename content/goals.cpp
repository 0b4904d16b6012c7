// Objectives, challenges, the level timer and the end of a level.
// Not in place yet: each operation does nothing.
#include "engine/level.h"

namespace meriwen {

void Level::checklevelend() {}
void Level::startplay() {}
void Level::stopclocks() {}

}  // namespace meriwen

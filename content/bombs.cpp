// Bombs and mystery boxes.
// Not in place yet: each operation does nothing.
#include "engine/level.h"

namespace meriwen {

void Level::placemysteries() {}
void Level::revealmystery(int) {}
void Level::placebombs() {}

}  // namespace meriwen

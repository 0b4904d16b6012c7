// The possible-move check, hints and reshuffle.
// Not in place yet: each operation does nothing.
#include "engine/level.h"

namespace meriwen {

void Level::checkmoves() {}
void Level::cancelhint() {}
void Level::reshuffle() {}

}  // namespace meriwen

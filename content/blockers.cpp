// Blockers: dark pulp, icings, twirls and nets.
// Not in place yet: each operation does nothing.
#include "engine/level.h"

namespace meriwen {

void Level::hitblockers() {}
void Level::hitpulp(int) {}
void Level::shadepulp(int) {}
void Level::placeicings() {}
void Level::placetwirls() {}
void Level::placenets() {}

}  // namespace meriwen

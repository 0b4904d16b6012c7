// Keys, the keyhole and the star candy.
// Not in place yet: each operation does nothing.
#include "engine/level.h"

namespace meriwen {

void Level::placekeys() {}

}  // namespace meriwen

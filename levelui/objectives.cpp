// The objectives panel that opens every level.
// Not in place yet: each operation does nothing.
#include "engine/level.h"

namespace meriwen {

void Level::showobjectives() {}

}  // namespace meriwen

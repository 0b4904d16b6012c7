// Match detection: lines of three, four and five, and where specials form.
// Not in place yet: each operation does nothing.
#include "engine/level.h"

namespace meriwen {

void Level::buildpatterns() {}
void Level::detectionpass() {}

}  // namespace meriwen

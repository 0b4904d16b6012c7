// The refill: pieces fall into the gaps and new ones drop in from the top.
// Not in place yet: each operation does nothing.
#include "engine/level.h"

namespace meriwen {

void Level::cascadetrigger() {}
void Level::docascade() {}
void Level::cascadeprogress() {}

}  // namespace meriwen

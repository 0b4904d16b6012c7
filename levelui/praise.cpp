// Praise captions and voices after a good move.
// Not in place yet: each operation does nothing.
#include "engine/level.h"

namespace meriwen {

void Level::praise(const std::string&) {}
void Level::showcaption(const std::string&) {}

}  // namespace meriwen

// Clearing a cell: the leaving animation, the piece's own points and hand-overs.
// Not in place yet: each operation does nothing.
#include "engine/level.h"

namespace meriwen {

void Level::clearcell(const CandyRef&, const std::string&) {}

}  // namespace meriwen

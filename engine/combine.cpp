// Special combinations of two swapped specials, or a colour bomb and any piece.
// Not in place yet: each operation does nothing.
#include "engine/level.h"

namespace meriwen {

bool Level::combinespecials(int, int) { return false; }

}  // namespace meriwen

// Keys, the keyhole and the star candy as the rules see them.
// Not in place yet: placing them does nothing.
#include "engine/board.h"

namespace meriwen {

void Board::placekeys() {}

}  // namespace meriwen

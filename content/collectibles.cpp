// Collectibles as the rules see them: carrots, chicks, bunnies and eggs.
// Not in place yet: each operation does nothing.
#include "engine/board.h"

namespace meriwen {

void Board::collectcarrots() {}
void Board::placecarrots() {}
void Board::placechicks() {}
void Board::placebunnies() {}

}  // namespace meriwen

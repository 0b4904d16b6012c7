// Bombs and mystery boxes as the rules see them.
// Not in place yet: each operation does nothing.
#include "engine/board.h"

namespace meriwen {

void Board::revealmystery(int) {}
void Board::placemysteries() {}
void Board::placebombs() {}

}  // namespace meriwen

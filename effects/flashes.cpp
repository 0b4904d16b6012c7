// Line flashes of blasts and the discs of wrap explosions.
// Not in place yet: each operation does nothing.
#include "engine/level.h"

namespace meriwen {

void Level::flashline(int, const std::string&) {}
void Level::flashlink(const plat::DisplayRef&, const plat::DisplayRef&, const std::string&) {}

}  // namespace meriwen

// The resolution pass: firing specials, clearing marked cells, forming new specials.
// Not in place yet: each operation does nothing.
#include "engine/level.h"

namespace meriwen {

bool Level::resolvematches(bool) { return false; }
void Level::chainit() {}
void Level::blastrow(int) {}
void Level::blastcolumn(int) {}
void Level::blastwrap(int) {}
bool Level::isblastable(int) const { return false; }
void Level::formspecial(int, const std::string&) {}

}  // namespace meriwen

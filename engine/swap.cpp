// Reading a swipe and swapping two pieces.
// Not in place yet: each operation does nothing.
#include "engine/level.h"

namespace meriwen {

bool Level::candytouch(const CandyRef&, const plat::TouchEvent&) { return true; }
void Level::startswap(const CandyRef&, const std::string&) {}
void Level::swapit(const CandyRef&, const CandyRef&, bool) {}
void Level::countmove() {}

}  // namespace meriwen

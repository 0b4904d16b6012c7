// Collectibles: carrots, chicks, bunnies and eggs.
// Not in place yet: each operation does nothing.
#include "engine/level.h"

namespace meriwen {

void Level::collectcarrots() {}
void Level::placecarrots() {}
void Level::placechicks() {}
void Level::placebunnies() {}
void Level::springbunny(const CandyRef&) {}
void Level::recountbunnies() {}
void Level::flyegg(const CandyRef&) {}
void Level::recounteggs() {}

}  // namespace meriwen

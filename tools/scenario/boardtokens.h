// The tokens of `setboard` and of the dump's `layout`: one token a cell, turned into the cell's
// content as the rules keep it (engine/laycell.h) and back. Pure functions, no game.
//
//   a … f      a candy of that kind, then optionally one of H, V (line candy blasting its row,
//              its column), W (wrap candy) or S (the star candy), then any of N (net), B (bunny),
//              E (egg), K (key), X (the keyhole hiding this kind), M:ITEM (a mystery box holding
//              ITEM: 1, L, w, PIE, CRATE, LOCK, WORM, BOMB, EGG), T and seconds (a bomb: aT9)
//   z          colour bomb        -   hole        *   carrot
//   T          twirl              I   icing       C1 … C4   chick of that strength
//   /1 … /3    after any token: the layers of dark pulp under the cell (a/3, aN/2, */1)
//
// Every field the cell holds is written; a state that cannot be laid (an empty cell or an armed
// wrap candy in a dump taken while the board moves, an item the rules never put together) is
// written all the same, with "?" where nothing fits, and `parseToken` refuses it with a reason.
#pragma once

#include <string>
#include <string_view>

#include "engine/laycell.h"

namespace scenario {

// Reads one token into `out`; false with the reason in `why` (nothing about the line or cell:
// the caller adds those).
bool parseToken(std::string_view token, meriwen::LaidCell& out, std::string& why);

// The token of what a cell holds.
std::string formatToken(const meriwen::LaidCell& cell);

// The item codes a mystery box may hold in a token, as the help and the errors list them.
constexpr std::string_view kBoxItems = "1, L, w, PIE, CRATE, LOCK, WORM, BOMB, EGG";

}  // namespace scenario

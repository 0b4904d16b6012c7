// Boards laid with `setboard` to put the rules under pressure: specials side by side, few kinds,
// lines ready to go, and the items among them (nets, twirls, icings, chicks, bunnies, eggs,
// carrots, bombs, pulp under any cell, now and then a keyhole with its keys or a star candy, or an
// item walled in by blockers). The tokens it lays and how often are one table.
#pragma once

#include <random>
#include <string>
#include <vector>

namespace meriwen {
class Level;
}

namespace soak {

struct BoardToken {
  std::string text;  // a `setboard` token; "?" stands for a plain kind drawn from the palette
  int weight;
};

// What the generator lays, with weights.
const std::vector<BoardToken>& boardTokens();

// Eleven rows of nine tokens, top row first, as `setboard` takes them; the level's holes stay
// holes. Each board draws on three to six kinds.
std::vector<std::string> makeBoard(const meriwen::Level& level, std::mt19937_64& rng);

}  // namespace soak

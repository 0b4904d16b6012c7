// How far a board has come towards winning its level, as the player reads it off the HUD: each
// objective the level sets with what is done of it and its total (the score against the cap,
// pulp units removed, carrots down, nets off, chicks freed, the star candy fired, bunnies freed,
// eggs found); and the bot's measure of a board for its look-ahead, which adds what the HUD
// does not count but a player aims for (carrots nearer the bottom, chicks hit, keys taken, the
// special candies standing ready).
#pragma once

#include <array>
#include <string>

#include "engine/board.h"

namespace bot {

enum class Objective { score, pulp, carrots, nets, chicks, star, bunnies, eggs };
inline constexpr int kObjectives = 8;
// The objective's name as the table shows it ("score", "pulp", …).
const char* objectiveName(Objective o);

struct Count {
  bool present = false;
  long done = 0, total = 0;
  bool met() const { return !present || done >= total; }
};

struct Progress {
  std::array<Count, kObjectives> of{};
  Count& operator[](Objective o) { return of[static_cast<size_t>(o)]; }
  const Count& operator[](Objective o) const { return of[static_cast<size_t>(o)]; }
  // The mean of the present objectives' fractions done (1 when the level sets none).
  double fraction() const;
  // "score 8,000/10,000, pulp 20/26" — the present objectives.
  std::string text() const;
};

// The objectives of the board as it stands.
Progress measure(const meriwen::Board& board);

// The look-ahead's measure of a board: higher is nearer a win. A won board is worth more than
// any other, a lost one less than any other.
double worth(const meriwen::Board& board);
inline constexpr double kWonWorth = 1000, kLostWorth = -1000;

}  // namespace bot

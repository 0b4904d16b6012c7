// Playing a board with its rules alone, at full speed: a move from the swipe to the settled
// board with no picture. It drives the board's flow (engine/flow.h) on a clock of the awaited
// animations' nominal lengths, so every step the level's presenter runs when an animation ends
// runs here in the order those animations end. For a bot's look-ahead (copy the board and play
// on the copy), soaks and benchmarks. Given the same board, the same moves and the same clock
// at each praise, it ends on the same board as the game.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/board.h"
#include "engine/flow.h"

namespace meriwen {

class QuickPlay {
 public:
  explicit QuickPlay(Board& board) : board_(board), flow_(board) {}

  // The whole seconds of play a praise reads (the game's clock; 0 by default).
  std::function<uint64_t()> clock;
  // Whether move praise is on (the caption setting): it decides whether a praise draws.
  bool bannerOn = true;

  enum class Result {
    refused,      // not a swap the player may make now
    swappedback,  // nothing lined up: the pieces went back, the move did not count
    played,       // the move ran to its settled board
  };
  // The player swipes the piece of `cell` towards `dir`.
  Result move(int cell, Dir dir);
  // The possible-move check of a settled board: a board without a move is reshuffled (true).
  bool check();

 private:
  // An awaited animation that ends at `at` (on the nominal clock).
  struct Step {
    double at = 0;
    uint64_t order = 0;
    Await what;
    int cell = 0;
  };
  void take(double now);
  void run();
  void later(double now, Await what, int cell = 0);
  uint64_t seconds() const { return clock ? clock() : 0; }

  Board& board_;
  Flow flow_;
  std::vector<Step> steps_;  // a heap: the soonest first
  Events taken_;             // the events of the step being taken (its room is kept)
  uint64_t order_ = 0;
  bool over_ = false;  // the level ended
};

}  // namespace meriwen

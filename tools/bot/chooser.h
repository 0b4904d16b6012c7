// The bot's choice of a move: every swipe a player could make on the settled board is played
// ahead on a copy of the board with the rules alone (QuickPlay), and the one whose settled board
// is worth most (tools/bot/progress.h) is taken; the best few are looked at one move further. A
// move is judged on a few boards that differ in what the player cannot see, by the mean of its
// worth.
//
// What the look-ahead may know: a player sees the board, not the pieces still to drop in nor
// what a mystery box holds. So unless `foresight` is asked for, every copy draws its refills from
// the bot's own random stream and its closed boxes hold items drawn anew from the level's list
// (with as many eggs still hidden as the HUD tells). With `foresight` the copy keeps the game's
// stream and the boxes' items: the strongest play the rules allow, for a second opinion on a
// level that seems out of reach.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/board.h"
#include "platform/random.h"

namespace bot {

struct ChooserOptions {
  int plies = 2;     // 1: the move alone; 2: the best `breadth` moves with the best next one
  int breadth = 30;  // moves looked at one ply further
  int samples = 1;   // boards with the unseen drawn anew that each move is played on
  bool foresight = false;
};

class Chooser {
 public:
  Chooser(ChooserOptions options, uint64_t seed) : options_(options), random_(seed) {}

  struct Choice {
    int cell = 0;  // 0: the board has no move
    meriwen::Dir dir = meriwen::Dir::right;
    double worth = 0;
    int candidates = 0;  // the moves that were played ahead
  };
  // The move to make on the settled `board`, `seconds` into play (the game's clock, which the
  // board's praise reads). Moves in `refused` (cell × 4 + direction) are left out.
  Choice choose(const meriwen::Board& board, uint64_t seconds,
                const std::vector<int>& refused = {});

  // Every swipe that could stand on `board`: the piece may be swiped that way and the swap makes
  // a line of three or fires a combination; in cell order, right, down, left, up for each.
  static std::vector<meriwen::Board::Swipe> swipes(const meriwen::Board& board);

 private:
  // A copy with what a player cannot know drawn anew (unless `foresight`).
  meriwen::Board conceal(const meriwen::Board& board);
  // The best worth one more move reaches from `board` (its own worth when it has none).
  double further(const meriwen::Board& board, uint64_t seconds);

  ChooserOptions options_;
  plat::Random random_;
};

}  // namespace bot

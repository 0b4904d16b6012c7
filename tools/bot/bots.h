// The bots, behind one interface: each looks at a settled board as a player sees it and picks a
// swipe. `random` takes any swipe that lines something up; `greedy` plays every swipe one move
// ahead and takes the one whose board is worth most (the objectives first, then the points:
// tools/bot/progress.h); `lookahead` is the two-ply chooser (tools/bot/chooser.h); `mcts` runs
// Monte Carlo tree search at the root, each rollout a few moves deep on the rules alone, judged by
// the same objective-aware worth, within a budget of rollouts or milliseconds per move.
//
// What a bot may know is what the player sees: the pieces still to drop in and what the closed
// boxes hold are drawn anew from the bot's own random stream for every board it plays ahead.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/board.h"
#include "tools/bot/chooser.h"

namespace bot {

enum class BotKind : uint8_t { random, greedy, lookahead, mcts };
inline constexpr int kBotKinds = 4;
const char* botName(BotKind k);
// "random", "greedy", "lookahead" or "mcts".
bool botFrom(std::string_view name, BotKind& out);

struct BotOptions {
  ChooserOptions lookahead;  // the two-ply chooser's settings
  int rollouts = 200;        // mcts: rollouts per move (when `millis` is 0)
  int millis = 0;            // mcts: milliseconds of search per move instead
  int depth = 3;             // mcts: moves a rollout plays past the move it judges
  int tournament = 3;        // mcts: a rollout's move is the best of this many drawn at random
};

class Bot {
 public:
  virtual ~Bot() = default;
  // The swipe to make on the settled `board`, `seconds` into play (the clock the board's praise
  // reads). Moves in `refused` (cell × 4 + direction) are left out. Cell 0: no move.
  virtual meriwen::Board::Swipe choose(const meriwen::Board& board, uint64_t seconds,
                                       const std::vector<int>& refused) = 0;
};

std::unique_ptr<Bot> makeBot(BotKind kind, const BotOptions& options, uint64_t seed);

// A copy of `board` with what a player cannot know drawn anew from `random`: the refills' stream
// and the closed boxes' items (as many of them eggs as are still hidden).
meriwen::Board concealed(const meriwen::Board& board, plat::Random& random);

// Plays `s` on `b` (changed in place) with the rules alone, reshuffling a board left without a
// move as the game does: false when the move did not stand.
bool playahead(meriwen::Board& b, meriwen::Board::Swipe s, uint64_t seconds);

// The board's level has been won (the encore or the tally).
bool won(const meriwen::Board& b);

// Lists as "1,5,7-9" (the levels and modes the bot's and the simulator's command lines take),
// each number from `lo` to `hi`, kept in the order given, repeats dropped.
bool parseList(const std::string& text, int lo, int hi, std::vector<int>& out);

}  // namespace bot

// A game on the rules alone, with its clock of play.
#include "tools/sim/rulesgame.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/quickplay.h"
#include "tools/bot/progress.h"

namespace sim {

using meriwen::Board;
using meriwen::Status;

namespace {

// The game's possible-move check runs this long after a settled board; a reshuffle then takes
// about a second.
constexpr long kCheckMs = 5000, kReshuffleMs = 1000;
// Reshuffles in a row that bring no move the bot sees before it calls the board stuck, and
// refused swipes in a row.
constexpr int kMostWaits = 4, kMostRefused = 16;

class Clock {
 public:
  explicit Clock(Board& b) : b_(b) {}
  long ms() const { return ms_; }
  uint64_t seconds() const { return static_cast<uint64_t>(ms_ / 1000); }
  // Advances by `ms`: each whole second passed ticks the level timer and the bombs.
  void advance(long ms) {
    const long to = ms_ + ms;
    for (long next = (ms_ / 1000 + 1) * 1000; next <= to; next += 1000) {
      if (b_.levelstatus.status != Status::playing) break;
      if (b_.levelstatus.hastimer) b_.ticktimer();
      for (int n = 1; n <= b_.cellCount(); ++n) {
        if (b_.cell(n).piece.bomb) b_.tickbomb(n);
      }
    }
    ms_ = to;
    b_.events.clear();
  }

 private:
  Board& b_;
  long ms_ = 0;
};

bot::Outcome lossOf(const Board& b) {
  const bool swaps = b.levelstatus.hasmovesleft && b.def.movesleft <= 0;
  return swaps ? bot::Outcome::outofswaps : bot::Outcome::outoftime;
}

// A replay's bot: the answers it was given, in turn.
class ScriptedBot : public bot::Bot {
 public:
  explicit ScriptedBot(const std::vector<Board::Swipe>& script) : script_(script) {}
  Board::Swipe choose(const Board&, uint64_t, const std::vector<int>&) override {
    return next_ < script_.size() ? script_[next_++] : Board::Swipe{};
  }

 private:
  const std::vector<Board::Swipe>& script_;
  size_t next_ = 0;
};

}  // namespace

long settleMs(int lines) { return 600 + 350L * std::max(0, lines); }

uint64_t botSeed(uint64_t gameSeed) { return gameSeed * 0x2545F4914F6CDD1DULL + 7; }

PlayedGame playRules(const meriwen::LevelDef& def, const GamePlan& plan) {
  PlayedGame out;
  GameOutcome& r = out.outcome;
  Board b(plan.seed);
  b.setup(std::to_string(plan.mode), plan.level, def);
  if (b.levelstatus.status != Status::playing) return out;  // a fault: the level did not start
  std::unique_ptr<bot::Bot> player;
  if (plan.script) {
    player = std::make_unique<ScriptedBot>(*plan.script);
  } else {
    player = bot::makeBot(plan.bot, plan.options, botSeed(plan.seed));
  }
  Clock clock(b);
  meriwen::QuickPlay q(b);
  q.clock = [&clock] { return clock.seconds(); };
  std::vector<int> refused;
  int waits = 0;
  for (;;) {
    const Status st = b.levelstatus.status;
    if (bot::won(b)) {
      r.outcome = bot::Outcome::won;
      break;
    }
    if (st == Status::gameover) {
      r.outcome = lossOf(b);
      break;
    }
    if (r.swaps >= plan.maxMoves) {
      r.outcome = bot::Outcome::gaveup;
      break;
    }
    const Board::Swipe s = player->choose(b, clock.seconds(), refused);
    out.choices.push_back(s);
    if (!s.cell || static_cast<int>(refused.size()) >= kMostRefused) {
      // No move the bot sees: the game's check reshuffles a board that has none.
      if (++waits > kMostWaits) {
        r.outcome = bot::Outcome::stuck;
        break;
      }
      refused.clear();
      clock.advance(kCheckMs);
      if (b.levelstatus.status == Status::playing && q.check()) {
        ++r.reshuffles;
        clock.advance(kReshuffleMs);
      }
      continue;
    }
    if (plan.thinkMs > 0) {
      clock.advance(plan.thinkMs);
      if (b.levelstatus.status != Status::playing) continue;
    }
    if (q.move(s.cell, s.dir) != meriwen::QuickPlay::Result::played) {
      ++r.refused;
      refused.push_back(s.cell * 4 + static_cast<int>(s.dir));
      continue;
    }
    refused.clear();
    waits = 0;
    ++r.swaps;
    r.longestSettle = std::max(r.longestSettle, b.levelstatus.cascaders);
    clock.advance(settleMs(b.levelstatus.cascaders));
    if (b.levelstatus.status == Status::playing && q.check()) {
      ++r.reshuffles;
      clock.advance(kCheckMs + kReshuffleMs);
    }
  }
  r.playMs = clock.ms();
  r.score = b.levelstatus.scorebuffer;
  r.progress = r.outcome == bot::Outcome::won
                   ? 1000000
                   : static_cast<int>(bot::measure(b).fraction() * 1000000.0 + 0.5);
  return out;
}

}  // namespace sim

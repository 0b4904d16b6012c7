// The four bots and what they share: concealing the unseen, playing a move ahead.
#include "tools/bot/bots.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "engine/quickplay.h"
#include "tools/bot/progress.h"

namespace bot {

using meriwen::Board;
using meriwen::Status;

namespace {

constexpr const char* kNames[kBotKinds] = {"random", "greedy", "lookahead", "mcts"};

int code(Board::Swipe s) { return s.cell * 4 + static_cast<int>(s.dir); }

std::vector<Board::Swipe> candidates(const Board& board, const std::vector<int>& refused) {
  std::vector<Board::Swipe> out = Chooser::swipes(board);
  if (!refused.empty()) {
    std::erase_if(out, [&](Board::Swipe s) {
      return std::find(refused.begin(), refused.end(), code(s)) != refused.end();
    });
  }
  return out;
}

size_t pick(plat::Random& random, size_t count) {
  return static_cast<size_t>(random.random(0, static_cast<int64_t>(count) - 1));
}

class RandomBot : public Bot {
 public:
  explicit RandomBot(uint64_t seed) : random_(seed) {}
  Board::Swipe choose(const Board& board, uint64_t, const std::vector<int>& refused) override {
    const std::vector<Board::Swipe> all = candidates(board, refused);
    return all.empty() ? Board::Swipe{} : all[pick(random_, all.size())];
  }

 private:
  plat::Random random_;
};

// The greedy bot and the two-ply look-ahead are the chooser at one and two plies.
class ChooserBot : public Bot {
 public:
  ChooserBot(ChooserOptions options, uint64_t seed) : chooser_(options, seed) {}
  Board::Swipe choose(const Board& board, uint64_t seconds,
                      const std::vector<int>& refused) override {
    const Chooser::Choice c = chooser_.choose(board, seconds, refused);
    return Board::Swipe{c.cell, c.dir};
  }

 private:
  Chooser chooser_;
};

// Monte Carlo tree search with its tree cut at the root: each rollout takes the root move with
// the best upper confidence bound (UCB1), plays it on a board whose unseen parts are drawn anew,
// then plays `depth` more moves, each the best by worth of a few drawn at random, and scores what
// it reached. The move with the best mean is played.
class MctsBot : public Bot {
 public:
  MctsBot(const BotOptions& options, uint64_t seed) : options_(options), random_(seed) {}

  Board::Swipe choose(const Board& board, uint64_t seconds,
                      const std::vector<int>& refused) override {
    const std::vector<Board::Swipe> all = candidates(board, refused);
    if (all.size() <= 1) return all.empty() ? Board::Swipe{} : all.front();
    struct Arm {
      Board::Swipe swipe;
      int visits = 0;
      double sum = 0;
      bool stands = true;
    };
    std::vector<Arm> arms;
    arms.reserve(all.size());
    for (const Board::Swipe s : all) arms.push_back(Arm{s});
    const auto start = std::chrono::steady_clock::now();
    const bool timed = options_.millis > 0;
    const int budget = timed ? std::numeric_limits<int>::max()
                             : std::max(static_cast<int>(arms.size()), options_.rollouts);
    int total = 0;
    for (int spent = 0; spent < budget; ++spent) {
      if (timed && (spent % 8) == 0 && spent >= static_cast<int>(arms.size()) &&
          std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(options_.millis)) {
        break;
      }
      Arm* arm = nullptr;
      double best = -std::numeric_limits<double>::infinity();
      for (Arm& a : arms) {
        if (!a.stands) continue;
        if (a.visits == 0) {
          arm = &a;
          break;
        }
        const double bound = a.sum / a.visits +
                             kExplore * std::sqrt(std::log(static_cast<double>(total)) / a.visits);
        if (bound > best) {
          best = bound;
          arm = &a;
        }
      }
      if (!arm) break;  // no move stands
      bool first = arm->visits == 0;
      const double v = rollout(board, arm->swipe, seconds);
      if (std::isnan(v)) {
        arm->stands = false;
        continue;
      }
      // A move that wins at once wins on any board the player cannot tell apart: take it.
      if (first && v >= kWon) return arm->swipe;
      ++arm->visits;
      arm->sum += v;
      ++total;
    }
    const Arm* chosen = nullptr;
    for (const Arm& a : arms) {
      if (!a.stands || a.visits == 0) continue;
      if (!chosen || a.sum / a.visits > chosen->sum / chosen->visits) chosen = &a;
    }
    return chosen ? chosen->swipe : Board::Swipe{};
  }

 private:
  // Scores lie in about [-1, 2]: a loss below any board still in play, a win above.
  static constexpr double kWon = 2.0, kLost = -1.0, kExplore = 0.08;

  static double score(const Board& b) {
    if (won(b)) return kWon;
    const double w = worth(b);
    return b.levelstatus.status == Status::gameover ? kLost + 0.1 * (w - kLostWorth) : w;
  }

  // The value of one rollout of `s` from `board`; NaN when the move does not stand.
  double rollout(const Board& board, Board::Swipe s, uint64_t seconds) {
    Board b = concealed(board, random_);
    if (!playahead(b, s, seconds)) return std::numeric_limits<double>::quiet_NaN();
    const double now = score(b);
    if (b.levelstatus.status != Status::playing) return now;
    for (int d = 0; d < options_.depth && b.levelstatus.status == Status::playing; ++d) {
      seconds += 2;
      const std::vector<Board::Swipe> next = Chooser::swipes(b);
      if (next.empty()) break;
      Board keep;
      double best = -std::numeric_limits<double>::infinity();
      for (int t = 0; t < std::max(1, options_.tournament); ++t) {
        Board c = b;
        if (!playahead(c, next[pick(random_, next.size())], seconds)) continue;
        const double v = score(c);
        if (v > best) {
          best = v;
          keep = std::move(c);
        }
      }
      if (best == -std::numeric_limits<double>::infinity()) break;
      b = std::move(keep);
      // A win found deeper counts for a little less than one at once.
      if (won(b)) return kWon - 0.05 * (d + 1);
    }
    return 0.35 * now + 0.65 * score(b);
  }

  BotOptions options_;
  plat::Random random_;
};

}  // namespace

const char* botName(BotKind k) { return kNames[static_cast<int>(k)]; }

bool botFrom(std::string_view name, BotKind& out) {
  for (int i = 0; i < kBotKinds; ++i) {
    if (name == kNames[i]) {
      out = static_cast<BotKind>(i);
      return true;
    }
  }
  return false;
}

std::unique_ptr<Bot> makeBot(BotKind kind, const BotOptions& options, uint64_t seed) {
  switch (kind) {
    case BotKind::random:
      return std::make_unique<RandomBot>(seed);
    case BotKind::greedy: {
      ChooserOptions one = options.lookahead;
      one.plies = 1;
      one.samples = 1;
      return std::make_unique<ChooserBot>(one, seed);
    }
    case BotKind::lookahead:
      return std::make_unique<ChooserBot>(options.lookahead, seed);
    case BotKind::mcts:
      return std::make_unique<MctsBot>(options, seed);
  }
  return nullptr;
}

Board concealed(const Board& board, plat::Random& random) {
  Board b = board;
  b.random.reseed(random.next());
  const std::vector<meriwen::Item> items = b.layout.mysteryitems;
  std::vector<int> boxes;
  int eggs = 0;
  for (int n = 1; n <= b.cellCount(); ++n) {
    meriwen::Piece& p = b.cell(n).piece;
    if (!p.ismystery) continue;
    boxes.push_back(n);
    eggs += p.theitem == meriwen::Item::egg;
    if (!items.empty()) {
      p.theitem = items[pick(random, items.size())];
    } else if (p.theitem == meriwen::Item::egg) {
      p.theitem = meriwen::Item::line;
    }
  }
  for (int i = 0; i < eggs && !boxes.empty(); ++i) {
    const size_t at = pick(random, boxes.size());
    b.cell(boxes[at]).piece.theitem = meriwen::Item::egg;
    boxes.erase(boxes.begin() + static_cast<long>(at));
  }
  return b;
}

bool playahead(Board& b, Board::Swipe s, uint64_t seconds) {
  meriwen::QuickPlay q(b);
  q.clock = [seconds] { return seconds; };
  if (q.move(s.cell, s.dir) != meriwen::QuickPlay::Result::played) return false;
  q.check();
  return true;
}

bool won(const Board& b) {
  return b.levelstatus.status == Status::encore || b.levelstatus.status == Status::completed;
}

bool parseList(const std::string& text, int lo, int hi, std::vector<int>& out) {
  out.clear();
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, ',')) {
    const auto dash = part.find('-');
    char* end = nullptr;
    const long a = std::strtol(part.c_str(), &end, 10);
    if (end == part.c_str()) return false;
    long b = a;
    if (dash != std::string::npos) {
      const std::string rest = part.substr(dash + 1);
      b = std::strtol(rest.c_str(), &end, 10);
      if (end == rest.c_str() || *end != '\0') return false;
    } else if (*end != '\0') {
      return false;
    }
    if (a < lo || b > hi || a > b) return false;
    for (long v = a; v <= b; ++v) {
      if (std::find(out.begin(), out.end(), v) == out.end()) out.push_back(static_cast<int>(v));
    }
  }
  return !out.empty();
}

}  // namespace bot

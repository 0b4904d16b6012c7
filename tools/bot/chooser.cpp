// Choosing a move by playing each ahead with the rules alone.
#include "tools/bot/chooser.h"

#include <algorithm>
#include <string>

#include "tools/bot/bots.h"
#include "tools/bot/progress.h"
#include "tools/soak/moves.h"

namespace bot {

using meriwen::Board;
using meriwen::Cell;
using meriwen::Dir;
using meriwen::Kind;
using meriwen::Status;

namespace {

// The order in which swipes lists a cell's moves; choose settles ties by that order, so changing
// it can change the games played.
constexpr Dir kDirs[] = {Dir::right, Dir::down, Dir::left, Dir::up};

}  // namespace

std::vector<Board::Swipe> Chooser::swipes(const Board& b) {
  std::vector<Board::Swipe> out;
  // Cells are numbered from 1 and index 0 goes unused, so a board of 81 cells needs at least 82
  // entries.
  if (b.levelstatus.status != Status::playing ||
      static_cast<int>(b.cells.size()) <= b.cellCount()) {
    return out;
  }
  std::vector<Kind> kinds(b.cells.size());
  // A closed keyhole's Cell keeps the kind it hides, but the keyhole lines up with nothing.
  for (int n = 1; n <= b.cellCount(); ++n) {
    const Cell& c = b.cell(n);
    kinds[static_cast<size_t>(n)] = c.iskeyhole != Kind::none ? Kind::blocker : c.ctypeid;
  }
  for (int n = 1; n <= b.cellCount(); ++n) {
    const Cell& c = b.cell(n);
    const meriwen::Piece& p = c.piece;
    if (c.isBlackhole || p.isicing || p.istwirl || p.isworm != 0) continue;
    for (Dir d : kDirs) {
      const int m = b.neighbour(n, d);
      if (!m || !c.canswipe(d)) continue;
      // A combination needs no line, so it is asked first and the trial swap is made only without
      // one.
      bool good = Board::combinationof(c, b.cell(m)) != meriwen::Combination::none;
      if (!good) {
        // Both ends are tested, since the piece pushed back may be the one that makes the line.
        // The second swap must follow, or later cells would be judged on a changed board.
        std::swap(kinds[static_cast<size_t>(n)], kinds[static_cast<size_t>(m)]);
        good = soak::inLine(b, kinds, n) || soak::inLine(b, kinds, m);
        std::swap(kinds[static_cast<size_t>(n)], kinds[static_cast<size_t>(m)]);
      }
      if (good) out.push_back(Board::Swipe{n, d});
    }
  }
  return out;
}

Board Chooser::conceal(const Board& board) {
  return options_.foresight ? board : concealed(board, random_);
}

double Chooser::further(const Board& board, uint64_t seconds) {
  // The board's own worth stands only when no move can be played. The first playable move replaces
  // it even if worse: from 0.5, a single move reaching 0.4 gives 0.4.
  double best = worth(board);
  bool any = false;
  for (const Board::Swipe s : swipes(board)) {
    Board b = board;
    if (!playahead(b, s, seconds)) continue;
    const double v = worth(b);
    if (!any || v > best) best = v;
    any = true;
    if (won(b)) break;
  }
  return best;
}

Chooser::Choice Chooser::choose(const Board& board, uint64_t seconds,
                                const std::vector<int>& refused) {
  Choice out;
  // With foresight every sample would be the same board.
  const int samples = options_.foresight ? 1 : std::max(1, options_.samples);
  std::vector<Board> bases;
  // Every move is played on the same bases, so their means differ by the moves and not by the
  // draw.
  for (int i = 0; i < samples; ++i) bases.push_back(conceal(board));
  struct Tried {
    Board::Swipe swipe;
    double worth = 0;  // the mean over the samples
    std::vector<Board> after;
  };
  std::vector<Tried> tried;
  for (const Board::Swipe s : swipes(board)) {
    const int code = s.cell * 4 + static_cast<int>(s.dir);
    if (std::find(refused.begin(), refused.end(), code) != refused.end()) continue;
    Tried t{s, 0, {}};
    int wins = 0;
    for (const Board& base : bases) {
      Board b = base;
      // One refusal leaves `after` short of `samples`, and the move is then dropped below.
      if (!playahead(b, s, seconds)) break;
      t.worth += worth(b) / samples;
      wins += won(b);
      t.after.push_back(std::move(b));
    }
    if (static_cast<int>(t.after.size()) != samples) continue;
    // A win on every sample is taken at once, without ranking or looking further.
    if (wins == samples) return Choice{s.cell, s.dir, t.worth, static_cast<int>(tried.size()) + 1};
    tried.push_back(std::move(t));
  }
  out.candidates = static_cast<int>(tried.size());
  if (tried.empty()) return out;
  // The best few by their own worth, in the order found among equals.
  std::vector<size_t> order(tried.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return tried[a].worth > tried[b].worth; });
  double best = 0;
  size_t pick = order.front();
  const size_t deep = options_.plies >= 2 ? std::min<size_t>(order.size(), options_.breadth) : 0;
  for (size_t k = 0; k < order.size(); ++k) {
    const Tried& t = tried[order[k]];
    double v = t.worth;
    if (k < deep) {
      double next = 0;
      for (const Board& b : t.after) {
        next += (b.levelstatus.status == Status::playing ? further(b, seconds + 2) : worth(b)) /
                samples;
      }
      // A move worth 0.4 now whose next boards average 0.8 scores 0.14 + 0.52 = 0.66. Moves past
      // `deep` keep their own worth.
      v = 0.35 * t.worth + 0.65 * next;
    }
    // The first in rank is taken whatever its value; a later one must be strictly better.
    if (k == 0 || v > best) {
      best = v;
      pick = order[k];
    }
  }
  out.cell = tried[pick].swipe.cell;
  out.dir = tried[pick].swipe.dir;
  out.worth = best;
  return out;
}

}  // namespace bot

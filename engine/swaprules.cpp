// The player's move as the rules see it: its start, the exchange of the two pieces once they
// have changed places on screen, and what follows — a special combination, a resolution pass
// that counts the move, or the swap back.
#include "engine/board.h"

namespace meriwen {

int Board::startmove(int n, Dir d) {
  LevelStatus& s = levelstatus;
  s.swapping = true;
  s.swapcount = 0;
  s.cascaders = 0;
  s.matchpitch = 0;
  const int other = d == Dir::left    ? n - rows
                    : d == Dir::right ? n + rows
                    : d == Dir::down  ? n - 1
                                      : n + 1;
  s.lastdirection = (d == Dir::left || d == Dir::right) ? Axis::horizontal : Axis::vertical;
  s.cascadecount = 0;
  s.cascadedone = 0;
  if (!validCell(other)) {
    s.swapping = false;
    return 0;
  }
  return other;
}

Board::Commit Board::commit(int a, int b, bool checkmatch) {
  Cell& A = cell(a);
  Cell& B = cell(b);
  std::swap(A.piece, B.piece);
  A.copyContentFrom(A.piece);
  B.copyContentFrom(B.piece);
  A.piece.index = a;
  B.piece.index = b;
  A.currentmove = true;
  B.currentmove = true;
  levelstatus.nocurrentmove = false;
  if (combinespecials(a, b)) {
    countmove();
    return Commit::combined;
  }
  if (!checkmatch) {
    levelstatus.swapping = false;
    levelstatus.swapcount = 0;
    return Commit::done;
  }
  const bool matched = resolvematches(false);
  levelstatus.swapping = false;
  levelstatus.swapcount = 0;
  if (!matched) return Commit::swapback;
  countmove();
  return Commit::matched;
}

void Board::countmove() {
  if (!levelstatus.hasmovesleft) return;
  levelstatus.moves += 1;
  def.movesleft -= 1;
  events.emplace_back(ev::MoveCounted{});
}

}  // namespace meriwen

// Special combinations: a swap that brings two specials together in certain pairings, or a
// colour bomb together with any piece, fires at once instead of looking for lines. Each
// combination marks its cells (directly or through the line and wrap blasts) and hands the
// marks to a resolution pass that skips detection: at once (two lines, the crosses), or when its
// show has ended (two wraps; the colour bombs, which mark their cells only then, in
// `finishcombination`).
//
// Sections: [pairings] [lines and crosses] [wraps] [colour bombs] [entry]
#include <algorithm>

#include "engine/board.h"

namespace meriwen {

namespace {

// [pairings] -------------------------------------------------------------------------------------

bool hasCarrot(const Cell& c) { return c.eng || c.ctypeid == Kind::carrot; }
bool isMystery(const Cell& c) { return c.ismystery || c.piece.ismystery; }
bool isKeyhole(const Cell& c) {
  return c.iskeyhole != Kind::none || c.piece.iskeyhole != Kind::none;
}
bool isNetted(const Cell& c) { return c.piece.islock; }
bool isStar(const Cell& c) { return c.special == Special::star; }

}  // namespace

// [lines and crosses] ----------------------------------------------------------------------------

namespace {

// Two line candies: the row and the column through B.
void firelines(Board& bd, int a, int b) {
  for (int n : {a, b}) {
    Cell& c = bd.cell(n);
    c.special = Special::none;
    c.piece.special = Special::none;
    c.piece.wasspecial = Fired::line;
  }
  bd.blastcolumn(b);
  bd.blastrow(b);
  bd.resolvematches(true);
}

// A line candy with a wrap candy, or the star candy with a line, wrap or colour bomb: three
// rows around A and three columns around B. The pieces lose their kind and power (so the
// blasts take them, colour bomb included); the Cells keep theirs until they are cleared.
void firecross(Board& bd, int a, int b) {
  const bool star = isStar(bd.cell(a)) || isStar(bd.cell(b));
  for (int n : {a, b}) {
    Piece& p = bd.cell(n).piece;
    p.special = Special::none;
    p.ctypeid = Kind::none;
    p.wasspecial = Fired::cross;
  }
  if (star) {
    bd.events.emplace_back(ev::StarFired{isStar(bd.cell(a)) ? a : b});
    bd.levelstatus.keyholecount = 0;
  }
  const Cell& A = bd.cell(a);
  const Cell& B = bd.cell(b);
  const bool down = A.has_down, up = A.has_up, right = B.has_right, left = B.has_left;
  bd.blastcolumn(b);
  bd.blastrow(a);
  if (down) bd.blastrow(a - 1);
  if (up) bd.blastrow(a + 1);
  if (right) bd.blastcolumn(b + bd.rows);
  if (left) bd.blastcolumn(b - bd.rows);
  bd.resolvematches(true);
}

// [wraps] ----------------------------------------------------------------------------------------

// Two wrap candies: the square of up to 7 × 7 cells around A, clipped to the board, implodes.
void firewraps(Board& bd, int a, int b) {
  const int col = bd.columnOf(a), row = bd.rowOf(a);
  for (int c = std::max(1, col - 3); c <= std::min(bd.cols, col + 3); ++c) {
    for (int r = std::max(1, row - 3); r <= std::min(bd.rows, row + 3); ++r) {
      const int n = bd.cellAt(c, r);
      if (!bd.isblastable(n)) continue;
      bd.mark(n) = Mark::clear;
      Cell& cell = bd.cell(n);
      if (isNetted(cell)) continue;
      cell.ctypeid = Kind::none;
      cell.piece.outtype = Outtype::implode;
      bd.events.emplace_back(ev::Implodes{n});
    }
  }
  for (int n : {a, b}) bd.cell(n).piece.special = Special::none;
  bd.cell(a).piece.wasspecial = Fired::wraps;
  bd.events.emplace_back(ev::Show{Combination::wraps, 0});
}

// [colour bombs] ---------------------------------------------------------------------------------

// Two colour bombs: every piece flies into A; when the show ends the whole board is marked.
void firebombs(Board& bd, int a) {
  Cell& A = bd.cell(a);
  A.special = Special::none;
  for (int n = 1; n <= bd.cellCount(); ++n) {
    const Cell& c = bd.cell(n);
    if (n == a || c.isBlackhole || hasCarrot(c) || isNetted(c) || isKeyhole(c)) continue;
    bd.events.emplace_back(ev::Flies{n, a});
  }
  bd.events.emplace_back(ev::Show{Combination::bombs, a});
}

// A colour bomb with a line or wrap candy: every eligible piece of the other candy's kind
// becomes a candy of that power at once; they fire with the bomb when its show ends.
void firebombspecial(Board& bd, int bomb, Kind kind, Axis direction, Special code,
                     std::vector<int>& taken) {
  for (int n = 1; n <= bd.cellCount(); ++n) {
    Cell& c = bd.cell(n);
    if (c.ctypeid != kind || c.isBlackhole || hasCarrot(c) || isNetted(c) || isMystery(c) ||
        isKeyhole(c) || isStar(c) || c.isbear || c.isegg) {
      continue;
    }
    if (c.piece.iskey) {
      c.iskey = false;
      taken.push_back(n);
    }
    Piece& p = bd.newpiece(n, true);
    p.ctypeid = kind;
    p.special = code;
    c.special = code;
    if (code == Special::line) p.direction = direction;
    bd.events.emplace_back(ev::Replaced{n});
  }
  bd.events.emplace_back(
      ev::Show{code == Special::line ? Combination::bombline : Combination::bombwrap, bomb});
}

// A colour bomb with any other piece: every piece of that piece's kind is charged at once (its
// pulp hit) and goes when the bomb's show ends.
void firebombpiece(Board& bd, int bomb, Kind kind) {
  for (int n = 1; n <= bd.cellCount(); ++n) {
    const Cell& c = bd.cell(n);
    if (c.ctypeid != kind || c.special != Special::none || c.isBlackhole || hasCarrot(c) ||
        isNetted(c) || isMystery(c) || isKeyhole(c)) {
      continue;
    }
    bd.hitpulp(n);
    bd.events.emplace_back(ev::Charged{n});
  }
  bd.events.emplace_back(ev::Show{Combination::bombpiece, bomb});
}

// The bomb's own cell goes with the combination: emptied, fired as "z" and marked.
void spendbomb(Board& bd, int n) {
  Cell& c = bd.cell(n);
  c.special = Special::none;
  c.ctypeid = Kind::none;
  c.piece.special = Special::none;
  c.piece.ctypeid = Kind::none;
  c.piece.wasspecial = Fired::bomb;
  bd.mark(n) = Mark::clear;
}

}  // namespace

void Board::finishcombination() {
  const Pending p = pending_;
  pending_ = Pending{};
  switch (p.kind) {
    case Combination::bombs:
      for (int n = 1; n <= cellCount(); ++n) {
        Cell& c = cell(n);
        if (c.isBlackhole || hasCarrot(c) || isKeyhole(c)) continue;
        mark(n) = Mark::clear;
        if (isNetted(c)) continue;
        // The sweep takes the star candy too: it counts as removed, or the level could never
        // be won.
        if (isStar(c)) {
          events.emplace_back(ev::StarFired{n});
          levelstatus.keyholecount = 0;
        }
        c.ctypeid = Kind::none;
        c.special = Special::none;
        c.piece.ctypeid = Kind::none;
        c.piece.special = Special::none;
        c.piece.outtype = Outtype::simple;
      }
      for (int n : {p.a, p.b}) cell(n).piece.wasspecial = Fired::bombs;
      break;
    case Combination::bombline:
    case Combination::bombwrap: {
      const bool line = p.kind == Combination::bombline;
      const Special code = line ? Special::line : Special::wrap;
      // The cells of the kind as they stand now; the blasts below empty some of them.
      std::vector<int> targets;
      for (int n = 1; n <= cellCount(); ++n) {
        const Cell& c = cell(n);
        if (c.ctypeid == p.target && !c.isBlackhole && !hasCarrot(c) && !isKeyhole(c) &&
            !isStar(c) && !c.isbear && !c.isegg) {
          targets.push_back(n);
        }
      }
      for (int n : targets) {
        Cell& c = cell(n);
        Piece& piece = c.piece;
        mark(n) = Mark::clear;
        // The keys of the pieces the bomb replaced; a netted candy only loses its net and
        // keeps its key.
        const bool carrieskey = std::find(p.taken.begin(), p.taken.end(), n) != p.taken.end();
        if (!isNetted(c) && !isMystery(c)) {
          if (line) {
            if (p.direction == Axis::vertical) {
              blastcolumn(n);
            } else {
              blastrow(n);
            }
            piece.special = Special::none;
            piece.wasspecial = Fired::line;
            events.emplace_back(ev::Spent{n});
            c.ctypeid = Kind::none;
          } else {
            c.special = code;
            piece.special = code;
          }
        }
        if (carrieskey) events.emplace_back(ev::KeyTaken{n});
      }
      spendbomb(*this, p.bomb);
      break;
    }
    case Combination::bombpiece:
      for (int n = 1; n <= cellCount(); ++n) {
        Cell& c = cell(n);
        if (c.ctypeid != p.target || c.isBlackhole || hasCarrot(c) || isKeyhole(c)) continue;
        mark(n) = Mark::clear;
        if (!isNetted(c) && !isMystery(c)) c.ctypeid = Kind::none;
      }
      spendbomb(*this, p.bomb);
      break;
    default:
      break;
  }
}

// [entry] ----------------------------------------------------------------------------------------

Combination Board::combinationof(const Cell& a, const Cell& b) {
  const Special sa = a.special, sb = b.special;
  auto pair = [&](Special x, Special y) { return (sa == x && sb == y) || (sa == y && sb == x); };
  using S = Special;
  if (sa == S::line && sb == S::line) return Combination::lines;
  if (pair(S::line, S::wrap) || pair(S::star, S::line) || pair(S::star, S::wrap) ||
      pair(S::star, S::bomb)) {
    return Combination::cross;
  }
  if (sa == S::wrap && sb == S::wrap) return Combination::wraps;
  if (sa == S::bomb && sb == S::bomb) return Combination::bombs;
  if (pair(S::bomb, S::line)) return Combination::bombline;
  if (pair(S::bomb, S::wrap)) return Combination::bombwrap;
  if (sa == S::bomb || sb == S::bomb) {
    for (const Cell* c : {&a, &b}) {
      if (hasCarrot(*c) || c->ismystery || c->iskeyhole != Kind::none) return Combination::none;
    }
    return Combination::bombpiece;
  }
  return Combination::none;
}

bool Board::combinespecials(int a, int b) {
  if (!validCell(a) || !validCell(b)) return false;
  const Combination kind = combinationof(cell(a), cell(b));
  if (kind == Combination::none) return false;
  for (Mark& m : cellmarks) m = Mark::none;
  // The combination is activity of the move before its first pass runs (carrots collect on it).
  levelstatus.cascaders += 1;
  int bomb = 0;
  if (kind == Combination::bombs) bomb = a;
  if (kind == Combination::bombline || kind == Combination::bombwrap ||
      kind == Combination::bombpiece) {
    bomb = cell(a).special == Special::bomb ? a : b;
  }
  events.emplace_back(ev::Combined{kind, a, b, bomb});
  pending_ = Pending{};
  pending_.kind = kind;
  pending_.a = a;
  pending_.b = b;
  pending_.bomb = bomb;
  const int other = bomb == a ? b : a;
  switch (kind) {
    case Combination::lines:
      firelines(*this, a, b);
      break;
    case Combination::cross:
      firecross(*this, a, b);
      break;
    case Combination::wraps:
      firewraps(*this, a, b);
      break;
    case Combination::bombs:
      firebombs(*this, a);
      break;
    case Combination::bombline:
    case Combination::bombwrap:
      pending_.target = cell(other).ctypeid;
      pending_.direction = cell(other).piece.direction;
      firebombspecial(*this, bomb, pending_.target, pending_.direction,
                      kind == Combination::bombline ? Special::line : Special::wrap,
                      pending_.taken);
      break;
    case Combination::bombpiece:
      pending_.target = cell(other).ctypeid;
      firebombpiece(*this, bomb, pending_.target);
      break;
    case Combination::none:
      break;
  }
  return true;
}

}  // namespace meriwen

// The resolution pass: second explosions of armed wraps, firing the specials on marked cells
// (in chains), hitting blockers, clearing every marked cell with its points, forming the new
// special candies and collecting carrots; then either a refill is due or the move is over.
#include "engine/board.h"
#include "engine/markscan.h"

namespace meriwen {

void Board::blastline(const int* line, int count, Outtype out) {
  // The blastable cells of the line (no icings, no twirls); a piece under a net keeps its kind
  // (it only loses the net), any other gives its kind up and leaves by `out`.
  for (int k = 0; k < count; ++k) {
    const int i = line[k];
    Cell& c = cell(i);
    if (!isblastable(i) || c.isicing || c.istwirl) continue;
    mark(i) = Mark::clear;
    if (!c.piece.islock) {
      c.ctypeid = Kind::none;
      c.piece.outtype = out;
    }
  }
}

void Board::blastrow(int n) {
  const int row = rowOf(n);
  int line[kMaxLine];
  for (int col = 1; col <= cols; ++col) line[col - 1] = cellAt(col, row);
  blastline(line, cols, Outtype::e);
  events.emplace_back(ev::LineBlast{n, Axis::horizontal});
}

void Board::blastcolumn(int n) {
  const int col = columnOf(n);
  int line[kMaxLine];
  for (int row = rows; row >= 1; --row) line[rows - row] = cellAt(col, row);
  blastline(line, rows, Outtype::s);
  events.emplace_back(ev::LineBlast{n, Axis::vertical});
}

void Board::blastwrap(int n) {
  Cell& c = cell(n);
  Piece& piece = c.piece;
  const bool first = c.special != Special::armed;
  if (!first) {
    // The second explosion: the wrap goes with this pass.
    piece.special = Special::none;
    piece.wasspecial = Fired::wrap;
    c.special = Special::none;
    mark(n) = Mark::clear;
  } else {
    // The first explosion: the wrap stays, armed.
    hitpulp(n);
    piece.special = Special::armed;
    c.special = Special::armed;
    mark(n) = Mark::none;
    c.ctypeid = piece.ctypeid;
  }
  struct Side {
    bool ok;
    int cell;
    Outtype out;
  };
  const Side sides[8] = {
      {c.has_left, n - rows, Outtype::popw},
      {c.has_left && c.has_up, n - rows + 1, Outtype::nw},
      {c.has_left && c.has_down, n - rows - 1, Outtype::sw},
      {c.has_right, n + rows, Outtype::pope},
      {c.has_right && c.has_up, n + rows + 1, Outtype::ne},
      {c.has_right && c.has_down, n + rows - 1, Outtype::se},
      {c.has_up, n + 1, Outtype::popn},
      {c.has_down, n - 1, Outtype::pops},
  };
  for (const Side& s : sides) {
    if (!s.ok || !isblastable(s.cell)) continue;
    mark(s.cell) = Mark::clear;
    cell(s.cell).piece.outtype = s.out;
  }
  levelstatus.wrapcount += 1;
  events.emplace_back(ev::WrapBlast{n, first, levelstatus.wrapcount <= levelstatus.wrapmax});
}

void Board::chainit() {
  // Most passes fire nothing: the sweeps run only once a marked cell holds a special that fires.
  const int last = cellCount();
  bool due = false;
  for (int n = nextMarked(cellmarks, 1, last); n <= last && !due;
       n = nextMarked(cellmarks, n + 1, last)) {
    const Special sp = cell(n).piece.special;
    due = mark(n) == Mark::clear &&
          (sp == Special::line || sp == Special::wrap || sp == Special::star);
  }
  if (!due) return;
  bool fired = true;
  while (fired) {
    fired = false;
    for (int row = 1; row <= rows; ++row) {
      for (int col = 1; col <= cols; ++col) {
        const int n = cellAt(col, row);
        if (mark(n) != Mark::clear) continue;
        Piece& piece = cell(n).piece;
        switch (piece.special) {
          case Special::line:
            levelstatus.cascaders += 1;
            piece.special = Special::none;
            piece.wasspecial = Fired::line;
            if (piece.direction == Axis::horizontal) {
              blastrow(n);
            } else {
              blastcolumn(n);
            }
            fired = true;
            break;
          case Special::wrap:
            levelstatus.cascaders += 1;
            blastwrap(n);
            fired = true;
            break;
          case Special::star:
            levelstatus.cascaders += 1;
            piece.wasspecial = Fired::star;
            piece.special = Special::none;
            blastrow(n);
            blastcolumn(n);
            blastwrap(n);
            events.emplace_back(ev::StarFired{n});
            levelstatus.keyholecount = 0;
            fired = true;
            break;
          default:  // colour bombs and armed wraps never fire here
            break;
        }
      }
    }
  }
}

void Board::formspecial(int n, Mark m) {
  Cell& c = cell(n);
  levelstatus.scorebuffer += 1000;
  if (m == Mark::line) {
    c.special = Special::line;
  } else if (m == Mark::wrap) {
    c.special = Special::wrap;
  } else {
    c.ctypeid = Kind::bomb;
    c.special = Special::bomb;
  }
  Piece& piece = newpiece(n, false);
  piece.ctypeid = c.ctypeid;
  piece.special = c.special;
  piece.direction = levelstatus.lastdirection;
  events.emplace_back(ev::Formed{n});
}

bool Board::resolvematches(bool skipdetection) {
  LevelStatus& s = levelstatus;
  // 1.
  s.cascading = false;
  s.gotmatch = false;
  s.cancascade = false;
  s.wrapcount = 0;
  s.matchsound = 0;
  s.jellysound = 0;
  // 2. The detection pass, and 3. armed wraps explode once more (the same sweep over the cells
  // finds them and ends last pass's hits).
  int armed[kMaxCells];
  const int armedCount = passstart(!skipdetection, armed);
  for (int k = 0; k < armedCount; ++k) {
    mark(armed[k]) = Mark::clear;
    blastwrap(armed[k]);
  }
  const int last = cellCount();
  // 4., 5., 6.
  chainit();
  hitblockers();
  s.nocurrentmove = true;
  // 7. clearing
  for (int n = nextMarked(cellmarks, 1, last); n <= last; n = nextMarked(cellmarks, n + 1, last)) {
    Mark& slot = mark(n);
    Cell& c = cell(n);
    if (!isMarked(slot) || c.isBlackhole) continue;
    s.gotmatch = true;
    Piece& piece = c.piece;
    if (slot != Mark::clear && piece.islock) slot = Mark::clear;
    // The cell's mark as this loop read it: a bunny or an egg set free finishes its clearing at
    // once, which empties the mark table's entry, and its cell must still be refilled.
    Mark m = slot;
    s.cascadecount += 1;
    if (piece.isbear && !piece.islock) c.isbear = false;
    if (piece.islock) {
      piece.outtype = Outtype::lock;
      piece.islock = false;
      c.islock = false;
      events.emplace_back(ev::NetOff{n});
    }
    if (piece.isegg) c.isegg = false;
    if (piece.ismystery) {
      revealmystery(n);
      m = slot;
    } else {
      clearcell(n, m);
    }
    if (m != Mark::wasmystery) {
      // A chick a colour-bomb pair sweeps away (one walled in by holes and blockers is never
      // hit) goes like any blocker: its cell must not keep reading as one.
      c.istwirl = false;
      c.isicing = false;
      c.ismystery = false;
      c.isworm = 0;
    }
    if (c.piece.outtype == Outtype::lock || m == Mark::wasmystery) continue;
    if (m == Mark::line || m == Mark::wrap || m == Mark::bomb) {
      formspecial(n, m);
    } else if (m == Mark::clear) {
      s.scorebuffer += 50;
      c.ctypeid = Kind::none;
      c.special = Special::none;
      c.piece.special = Special::none;
    }
  }
  // 8.
  if (s.cascaders > 0) collectcarrots();
  // 9.
  if (s.gotmatch) {
    s.matchpitch = s.matchpitch >= 5 ? 1 : s.matchpitch + 1;
  } else {
    if (!skipdetection) {
      checklevelend();
      updateswipeflags();
    }
    s.cascading = false;
    events.emplace_back(ev::Settled{});
  }
  // 10.
  s.cancascade = true;
  s.swapcount = 0;
  s.swapping = false;
  return s.gotmatch;
}

}  // namespace meriwen

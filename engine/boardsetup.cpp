// A level's board: its status, the working copy scaled for the mode, the tile geometry, the cells
// with a piece each such that no line of three exists, the holes and pulp layers, and the items;
// choosing the kind of a new piece.
#include "engine/board.h"
#include "engine/scaling.h"

namespace meriwen {

void Board::setup(const std::string& levelmode, int levelid, const LevelDef& record) {
  free();
  if (!startlevel(levelmode, levelid, record)) return;
  placeblackholes();
  computeedges();
  placeitems();
  updateswipeflags();
}

bool Board::startlevel(const std::string& levelmode, int levelid, const LevelDef& record) {
  const auto mode = findMode(levelmode);
  if (!mode) return false;
  mode_ = mode->id;
  LevelStatus& s = levelstatus;
  ++starts;
  countdue = false;
  s.levelmode = levelmode;
  s.levelmodelabel = std::string(mode->label);
  s.levelid = levelid;
  s.levelcaption = record.id;
  s.status = Status::playing;
  s.moves = 0;
  s.endwatchscore = false;
  tallied_ = 0;
  buildpatterns();
  // The working copy, scaled, and the tile geometry.
  def = workingCopy(mode_, record);
  const BombRange br = bombRangeFor(mode_, BombRange{layout.bombrange[0], layout.bombrange[1]});
  layout.bombrange[0] = br.low;
  layout.bombrange[1] = br.high;
  s.bearnumber = static_cast<int>(def.bear.size());
  s.wormnumber = static_cast<int>(def.worm.size());
  layout.width = def.tilesize[0];
  layout.height = def.tilesize[1];
  layout.cwidth = layout.width - 2;
  layout.cheight = layout.height - 2;
  layout.xindent = layout.width + 1;
  layout.yindent = layout.height + 1;
  // The cells, column by column from the bottom; before the swap flags exist only the kinds
  // below and to the left count, which is enough for a board without lines of three.
  if (def.boardsize[0] < 1 || def.boardsize[0] > kMaxLine || def.boardsize[1] < 1 ||
      def.boardsize[1] > kMaxLine) {
    return false;
  }
  cols = def.boardsize[0];
  rows = def.boardsize[1];
  cells.assign(static_cast<size_t>(cellCount()) + 1, Cell{});
  cellmarks.assign(static_cast<size_t>(cellCount()) + 1, Mark::none);
  for (int col = 1; col <= cols; ++col) layout.bottom.push_back(cellAt(col, 1));
  for (int n = 1; n <= cellCount(); ++n) {
    Cell& c = cell(n);
    const int col = columnOf(n), row = rowOf(n);
    c.x = col * layout.xindent - 2;
    c.y = (rows - row + 1) * layout.yindent - 2;
    c.canlookdown = row > 2;
    c.canlookleft = col > 2;
    c.ismystery = false;
    c.isbear = false;
    c.isegg = false;
    const Kind kind = newpiece(n, false).ctypeid;
    c.index = n;
    c.isBlackhole = false;
    c.currentmove = false;
    c.special = Special::none;
    c.eng = false;
    c.istwirl = false;
    c.isicing = false;
    c.iskey = false;
    c.iskeyhole = Kind::none;
    c.isworm = 0;
    c.islock = false;
    c.ctypeid = kind;
  }
  // The challenges the level has (its HUD shows their boxes).
  s.hastimer = def.expires > -1;
  s.hasmovesleft = def.movesleft > -1;
  s.hasscorecap = def.scorecap > -1;
  return true;
}

std::vector<int> Board::placeblackholes() {
  std::vector<int> made;
  for (int n : holesForMode(mode_, def.blackhole)) {
    if (!validCell(n)) continue;
    Cell& c = cell(n);
    c.piece.ctypeid = Kind::hole;
    c.ctypeid = Kind::hole;
    c.isBlackhole = true;
    made.push_back(n);
  }
  for (const PulpCell& p : def.jelly) {
    if (!validCell(p.cell)) continue;
    cell(p.cell).pulp = p.layers;
    levelstatus.jellynumber += p.layers;
  }
  return made;
}

void Board::placeitems() {
  placecarrots();
  placeicings();
  placetwirls();
  layout.mysteryitems = mysteryItemsFor(mode_, def);
  placemysteries();
  placechicks();
  placebombs();
  placebunnies();
  placenets();
  placekeys();
}

Kind Board::choosekind(int n, bool ignorerule) {
  // Kinds that would complete a line of three here.
  Kind excluded[6] = {};
  auto kindOf = [&](int i) { return cell(i).ctypeid; };
  const Cell& c = cell(n);
  if (c.canlookdown && kindOf(n - 1) == kindOf(n - 2)) excluded[0] = kindOf(n - 1);
  if (c.has_up && cell(n + 1).has_up && kindOf(n + 1) == kindOf(n + 2)) excluded[1] = kindOf(n + 1);
  if (c.has_up && c.has_down && kindOf(n + 1) == kindOf(n - 1)) excluded[2] = kindOf(n + 1);
  if (c.canlookleft && kindOf(n - rows) == kindOf(n - 2 * rows)) excluded[3] = kindOf(n - rows);
  if (c.has_right && cell(n + rows).has_right && kindOf(n + rows) == kindOf(n + 2 * rows)) {
    excluded[4] = kindOf(n + rows);
  }
  if (c.has_right && c.has_left && kindOf(n + rows) == kindOf(n - rows)) {
    excluded[5] = kindOf(n + rows);
  }
  // At most four different kinds are excluded at once, so the draw ends.
  for (;;) {
    const Kind k = plainKind(static_cast<int>(random.random(1, kPlainKinds)));
    bool ok = ignorerule;
    if (!ok) {
      ok = true;
      for (Kind e : excluded) ok = ok && e != k;
    }
    if (ok) return k;
  }
}

Piece& Board::newpiece(int n, bool ignorerule) {
  Cell& c = cell(n);
  if (c.ctypeid == Kind::none) c.ctypeid = choosekind(n, ignorerule);
  Piece& p = c.piece;
  p = Piece{};
  p.ctypeid = c.ctypeid;
  p.wastypeid = c.ctypeid;
  p.index = n;
  return p;
}

void Board::lay(int n, Kind kind, Special special, Axis direction) {
  Cell& c = cell(n);
  c.clearContent();
  c.ctypeid = kind;
  c.special = special;
  Piece& p = newpiece(n, true);
  p.special = special;
  p.direction = direction;
  c.copyContentFrom(p);
  mark(n) = Mark::none;
}

}  // namespace meriwen

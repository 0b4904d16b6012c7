// Laying a board (the scenario driver's `setboard`): one cell's whole content at a time, read
// back the same way, what the board holds of each item, and the level's objectives and counters
// brought in line with the board laid.
#include <algorithm>

#include "engine/board.h"

namespace meriwen {

void Board::laycell(int n, const LaidCell& laid) {
  Cell& c = cell(n);
  static_cast<CellContent&>(c) = laid.content;
  c.isimmune = false;
  c.pulp = laid.pulp;
  Piece& p = c.piece;
  p = Piece{};
  static_cast<CellContent&>(p) = static_cast<const CellContent&>(c);
  const bool keyhole = laid.content.iskeyhole != Kind::none;
  // The keyhole's piece never forms a line; its Cell keeps the hidden kind.
  if (keyhole) p.ctypeid = Kind::blocker;
  p.wastypeid = keyhole ? laid.content.iskeyhole : laid.content.ctypeid;
  p.direction = laid.content.special == Special::line ? laid.direction : Axis::none;
  p.index = n;
  p.theitem = laid.content.ismystery ? laid.theitem : Item::none;
  p.bomb = laid.bomb;
  p.bombvalue = laid.bomb ? laid.bombvalue : 0;
  mark(n) = Mark::none;
}

LaidCell Board::laidcell(int n) const {
  const Cell& c = cell(n);
  LaidCell l;
  l.content = static_cast<const CellContent&>(c);
  l.content.isimmune = false;  // a hit lasts one pass
  l.direction = c.special == Special::line ? c.piece.direction : Axis::none;
  l.theitem = c.ismystery ? c.piece.theitem : Item::none;
  l.bomb = c.piece.bomb;
  l.bombvalue = c.piece.bomb ? c.piece.bombvalue : 0;
  l.pulp = c.pulp;
  return l;
}

BoardItems Board::items() const {
  BoardItems it;
  for (int n = 1; n <= cellCount() && n < static_cast<int>(cells.size()); ++n) {
    const Cell& c = cell(n);
    const Piece& p = c.piece;
    if (c.eng) it.carrots.push_back(n);
    it.pulp += std::max(c.pulp, 0);
    if (p.istwirl) it.twirls.push_back(n);
    if (p.islock) it.nets.push_back(n);
    if (p.isworm > 0) it.chicks.push_back(n);
    if (p.isbear) it.bunnies.push_back(n);
    if (p.isegg || (p.ismystery && p.theitem == Item::egg)) it.eggs.push_back(n);
    if (p.iskey) it.keys.push_back(n);
    if (c.iskeyhole != Kind::none) it.keyholes.push_back(n);
    if (c.special == Special::star) it.stars.push_back(n);
  }
  return it;
}

namespace {

// A level's list of item cells after a board was laid: `done` entries stand for the items
// already dealt with (the first ones of the old list, as the count goes), then the laid ones.
std::vector<int> relist(const std::vector<int>& old, int done, const std::vector<int>& laid) {
  std::vector<int> out(old.begin(), old.begin() + std::min<long>(done, std::ssize(old)));
  out.resize(static_cast<size_t>(std::max(done, 0)), 0);
  out.insert(out.end(), laid.begin(), laid.end());
  return out;
}

int size(const std::vector<int>& v) { return static_cast<int>(v.size()); }

}  // namespace

void Board::relaid(const BoardItems& before) {
  LevelStatus& s = levelstatus;
  const BoardItems now = items();

  // What was done on the old board stays done.
  const int pulpdone = s.jellynumber > 0 ? std::max(0, s.jellynumber - before.pulpunits()) : 0;
  const int netsdone = def.lock.empty() ? 0 : std::max(0, def.netnumber - size(before.nets));
  const int chicksfreed = s.wormnumber > 0 ? std::max(0, s.wormnumber - size(before.chicks)) : 0;
  const int bunniesfreed = std::max(0, s.bearnumber - size(before.bunnies));
  const int eggsfound = std::max(0, def.egg - size(before.eggs));
  const int carrotsdown = std::max(0, size(def.ing) - size(before.carrots));

  // The working copy's lists: what the objectives and the HUD ask whether the level has.
  def.ing = relist(def.ing, carrotsdown, now.carrots);
  def.lock = relist(def.lock, netsdone, now.nets);
  def.worm = relist(def.worm, chicksfreed, now.chicks);
  def.bear = relist(def.bear, bunniesfreed, now.bunnies);
  std::vector<PulpCell> jelly;
  for (int n = 1; n <= cellCount(); ++n) {
    if (cell(n).pulp > 0) jelly.push_back(PulpCell{n, cell(n).pulp});
  }
  if (!jelly.empty() || !now.twirls.empty() || pulpdone == 0) {
    def.jelly = jelly;
    def.twirl = now.twirls;
  }
  def.icing.clear();
  def.mystery.clear();
  def.bomb.clear();
  for (int n = 1; n <= cellCount(); ++n) {
    const Cell& c = cell(n);
    if (c.isicing) def.icing.push_back(n);
    if (c.ismystery) def.mystery.push_back(n);
    if (c.piece.bomb) def.bomb.push_back(n);
  }
  if (!now.keys.empty()) def.key.keys = now.keys;
  if (!now.keyholes.empty()) def.key.keyhole = now.keyholes;
  def.netnumber = netsdone + size(now.nets);
  def.egg = eggsfound + size(now.eggs);

  // The counters, current again.
  countdue = false;
  s.jellynumber = pulpdone + now.pulpunits();
  s.jellycount = pulpdone;
  s.wormnumber = chicksfreed + size(now.chicks);
  s.wormcount = chicksfreed;
  s.bearnumber = bunniesfreed + size(now.bunnies);
  s.keycount = size(now.keys);
  s.keyholecount = now.keyholes.empty() && now.stars.empty() ? 0 : 1;
  if (counted) {
    s.netcount = def.lock.empty() ? size(now.nets) : netsdone;
    s.bearcount = size(now.bunnies);
    s.eggcount = size(now.eggs);
  } else {
    // As the level start leaves them: the nets placed; bunnies and eggs are first counted by
    // the end-of-level check.
    s.netcount = size(now.nets);
    s.bearcount = 0;
    s.eggcount = 0;
  }
  updateswipeflags();
}

}  // namespace meriwen

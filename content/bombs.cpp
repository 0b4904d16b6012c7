// Bombs and mystery boxes, as the rules see them. A box is a candy holding an item drawn at
// setup from the level's list (`layout.mysteryitems`: "1", "L", "w", "PIE", then "CRATE",
// "LOCK", "WORM" and "BOMB" as the level and mode allow), or one of the level's Easter eggs;
// clearing it shows the item: a special candy forms in its cell, or the cell takes an obstacle
// or an egg at once and keeps it for the rest of the pass. A bomb is a countdown on a candy; it
// counts only while the board is idle, and at 0 it turns the candy into an obstacle drawn from
// the list's fourth entry on. Clearing the candy first defuses it (`clearcell`). The seconds
// themselves are the presenter's clock: it calls `tickbomb` for every bomb that is not paused.
//
// Sections: [items] [boxes] [bombs]
#include <algorithm>
#include <vector>

#include "engine/board.h"

namespace meriwen {

namespace {

// The mark a special item leaves its cell with.
Mark markFor(Item item) {
  switch (item) {
    case Item::line:
      return Mark::line;
    case Item::wrap:
      return Mark::wrap;
    case Item::bomb:
      return Mark::bomb;
    default:
      return Mark::clear;
  }
}

bool isSpecialItem(Item item) {
  return item == Item::line || item == Item::wrap || item == Item::bomb;
}

}  // namespace

// [items] ----------------------------------------------------------------------------------------

void Board::renewpiece(int n) {
  Cell& c = cell(n);
  Piece& p = newpiece(n, true);  // the cell's kind stays
  c.copyContentFrom(p);
  events.emplace_back(ev::Renewed{n});
}

// [boxes] ----------------------------------------------------------------------------------------

void Board::placemysteries() {
  const std::vector<int>& boxes = def.mystery;
  const int count = static_cast<int>(boxes.size());
  // The eggs' boxes, each position drawn again until it is one not chosen yet.
  std::vector<bool> egged(boxes.size(), false);
  if (def.egg > 0 && count >= def.egg) {
    for (int k = 0; k < def.egg; ++k) {
      size_t at = 0;
      do {
        at = static_cast<size_t>(random.random(1, count) - 1);
      } while (egged[at]);
      egged[at] = true;
    }
  }
  const int items = static_cast<int>(layout.mysteryitems.size());
  for (size_t i = 0; i < boxes.size(); ++i) {
    const int n = boxes[i];
    if (!validCell(n)) continue;
    Cell& c = cell(n);
    // A box takes a candy; a hole, a carrot or an obstacle placed before it stays.
    if (c.isBlackhole || !isPlain(c.ctypeid)) continue;
    c.ismystery = true;
    Piece& p = newpiece(n, true);
    p.ismystery = true;
    Item drawn = Item::pie;
    if (items > 0) drawn = layout.mysteryitems[static_cast<size_t>(random.random(1, items) - 1)];
    p.theitem = egged[i] ? Item::egg : drawn;
    c.copyContentFrom(p);
    events.emplace_back(ev::BoxPlaced{n});
  }
}

void Board::revealmystery(int n) {
  if (!validCell(n)) return;
  Cell& c = cell(n);
  Mark& m = mark(n);
  // A netted box only loses its net, like any netted candy: it stays closed, and the loop
  // leaves it as it stands.
  if (c.piece.outtype == Outtype::lock) {
    clearcell(n, Mark::clear);
    m = Mark::wasmystery;
    return;
  }
  c.ismystery = false;
  c.piece.ismystery = false;
  const Item item = levelstatus.status == Status::encore ? Item::clear : c.piece.theitem;
  c.piece.theitem = item;

  // A special, or the encore's plain pop: the loop goes on with the cell under that mark. The
  // box under a special goes at once, for the new special takes its place in this pass.
  if (isSpecialItem(item) || item == Item::clear) {
    const Mark becomes = markFor(item);
    clearcell(n, item == Item::clear || m != Mark::clear ? m : becomes);
    m = becomes;
    levelstatus.scorebuffer += 100;
    return;
  }

  // An obstacle or an egg takes the cell at once.
  levelstatus.scorebuffer += 50;
  if (item == Item::timebomb) {
    clearcell(n, Mark::wasmystery);
    renewpiece(n);
    placebomb(n, true);
  } else if (item == Item::egg) {
    handover(n);  // as for an obstacle: what the box carried goes where it belongs first
    // Two colour bombs leave no kind in the cells they empty: the egg takes one of its own.
    if (!isPlain(c.ctypeid)) c.ctypeid = choosekind(n, false);
    placeegg(n);
  } else {
    putobstacle(n, item);
  }
  Piece& p = c.piece;
  p.index = n;
  c.special = Special::none;
  c.ctypeid = p.ctypeid;
  m = Mark::wasmystery;
  events.emplace_back(ev::BoxOpened{n, item});
}

void Board::putobstacle(int n, Item item) {
  if (item == Item::lock) {
    clearcell(n, Mark::wasmystery);
    renewpiece(n);
    placenet(n);
    def.netnumber += 1;
    return;
  }
  // The box or bomb goes without being cleared: what it carried goes where it belongs first (a
  // key to the keyhole, so the level can still be won).
  handover(n);
  if (item == Item::worm) {
    placechick(n, true, levelstatus.wormmax);
    levelstatus.wormnumber += 1;
  } else if (item == Item::crate) {
    placetwirl(n, true);
  } else {
    placeicing(n, true);
  }
}

// [bombs] ----------------------------------------------------------------------------------------

void Board::placebombs() {
  for (int n : def.bomb) placebomb(n, false);
}

int Board::bombstart() {
  const int low = layout.bombrange[0], high = layout.bombrange[1];
  const int left = def.expires;
  if (levelstatus.hastimer && left < high) return left > 5 ? (left + 1) / 2 : 5;
  return static_cast<int>(random.random(low, std::max(low, high)));
}

void Board::placebomb(int n, bool start, int value) {
  if (!validCell(n)) return;
  Cell& c = cell(n);
  Piece& p = c.piece;
  // Only a candy (a colour bomb too) carries a bomb: never a hole, carrot, obstacle or keyhole.
  if (c.isBlackhole || c.iskeyhole != Kind::none ||
      !(isPlain(p.ctypeid) || p.ctypeid == Kind::bomb)) {
    return;
  }
  p.bomb = true;
  p.bombvalue = value >= 0 ? value : bombstart();
  events.emplace_back(ev::BombPlaced{n, start});
}

bool Board::tickbomb(int n) {
  if (!validCell(n)) return false;
  Piece& p = cell(n).piece;
  if (!p.bomb || levelstatus.status != Status::playing) return false;
  p.bombvalue = std::max(0, p.bombvalue - 1);
  events.emplace_back(ev::BombTick{n, p.bombvalue});
  // At 0 it waits while a swap runs, and tries again at the next second.
  if (p.bombvalue > 0 || levelstatus.swapping) return true;

  p.bomb = false;
  Item item = Item::pie;
  const int items = static_cast<int>(layout.mysteryitems.size());
  if (items >= 4) item = layout.mysteryitems[static_cast<size_t>(random.random(4, items) - 1)];
  putobstacle(n, item);  // "PIE", and "BOMB", which leaves an icing too
  countdue = true;
  cell(n).piece.index = n;
  updateswipeflags();
  events.emplace_back(ev::BombOff{n, item});
  return true;
}

}  // namespace meriwen

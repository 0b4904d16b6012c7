// Keys, the keyhole and the star candy, as the rules see them. Keys ride on candies and go with
// them; the keyhole hides a candy of a plain kind (its Cell keeps the kind, its piece reads as a
// blocker, so it never lines up, is never blasted and cannot be swapped). Every key that is
// taken plays the keyhole's key animation (the presenter's, or QuickPlay's wait); the end of
// that animation counts the keys left, and when none is left the keyhole opens: its piece is
// the star candy, a special of the hidden kind, whose firing meets its objective.
#include "engine/board.h"

namespace meriwen {

namespace {

// A cell whose piece is a candy of a plain kind (special or not), with no carrot, blocker,
// keyhole, hole or colour bomb in it.
bool carriesitems(const Cell& c) {
  return !c.isBlackhole && isPlain(c.piece.ctypeid) && c.piece.iskeyhole == Kind::none && !c.eng &&
         !c.istwirl && !c.isicing && c.isworm == 0;
}

}  // namespace

void Board::placekeys() {
  if (def.key.keys.empty()) return;
  for (int n : def.key.keys) placekey(n);
  if (!def.key.keyhole.empty()) placekeyhole(def.key.keyhole.front());
}

bool Board::placekey(int n) {
  if (!validCell(n) || !carriesitems(cell(n))) return false;
  Cell& c = cell(n);
  if (c.piece.iskey) return true;
  c.iskey = true;
  c.piece.iskey = true;
  levelstatus.keycount += 1;
  levelstatus.keyholecount = 1;
  events.emplace_back(ev::Placed{n, Placement::key});
  return true;
}

bool Board::placekeyhole(int n) {
  if (!validCell(n)) return false;
  Cell& c = cell(n);
  // Only a plain candy: no power, no key, no net, bunny, egg or box on it.
  if (!carriesitems(c) || c.piece.special != Special::none || c.piece.iskey || c.piece.islock ||
      c.piece.isbear || c.piece.isegg || c.piece.ismystery || c.piece.bomb) {
    return false;
  }
  const Kind hidden = c.piece.ctypeid;
  c.ctypeid = hidden;
  c.iskeyhole = hidden;
  c.piece.iskeyhole = hidden;
  c.piece.ctypeid = Kind::blocker;
  levelstatus.currentkeyholeidx = n;
  events.emplace_back(ev::Placed{n, Placement::keyhole});
  return true;
}

bool Board::placestar(int n) {
  if (!validCell(n)) return false;
  Cell& c = cell(n);
  if (!carriesitems(c) || c.piece.special != Special::none || c.piece.islock || c.piece.ismystery) {
    return false;
  }
  c.ctypeid = c.piece.ctypeid;
  c.special = Special::star;
  c.piece.special = Special::star;
  levelstatus.keyholecount = 1;
  events.emplace_back(ev::Placed{n, Placement::star});
  return true;
}

int Board::countkeys() const {
  int keys = 0;
  for (int n = 1; n <= cellCount() && n < static_cast<int>(cells.size()); ++n) {
    if (cell(n).piece.iskey) keys += 1;
  }
  return keys;
}

bool Board::keyholeclosed() const {
  for (int n = 1; n <= cellCount() && n < static_cast<int>(cells.size()); ++n) {
    if (cell(n).iskeyhole != Kind::none) return true;
  }
  return false;
}

void Board::recountkeys() {
  levelstatus.keycount = countkeys();
  bool pending = levelstatus.keycount > 0;
  for (int n = 1; n <= cellCount() && n < static_cast<int>(cells.size()); ++n) {
    const Cell& c = cell(n);
    if (c.iskeyhole != Kind::none || c.special == Special::star) {
      pending = true;
      levelstatus.currentkeyholeidx = n;
    }
  }
  levelstatus.keyholecount = pending ? 1 : 0;
}

void Board::keyanimationstart() { levelstatus.cascadecount += 1; }

void Board::keyanimationend() {
  levelstatus.keycount = countkeys();
  if (levelstatus.keycount == 0) {
    bool opened = false;
    for (int n = 1; n <= cellCount() && n < static_cast<int>(cells.size()); ++n) {
      Cell& c = cell(n);
      if (c.iskeyhole == Kind::none) continue;
      const Kind hidden = c.iskeyhole;
      c.ctypeid = hidden;
      c.piece.ctypeid = hidden;
      c.iskeyhole = Kind::none;
      c.piece.iskeyhole = Kind::none;
      c.special = Special::star;
      c.piece.special = Special::star;
      events.emplace_back(ev::KeyholeOpened{n});
      opened = true;
    }
    if (opened) updateswipeflags();
  }
  cascadeprogress();
}

}  // namespace meriwen

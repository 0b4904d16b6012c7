// What the player sees of the blockers: a twirl's and an icing's piece, the net laid over a
// candy, and the hits (a twirl's bite). Their leaving animations are those of clearing a cell
// (levelui/boardevents.cpp); the pulp a broken twirl leaves is the pulp's picture.
//
// Sections: [placing] [hits]
#include "app/gameconfig.h"
#include "levelui/level.h"
#include "modules/game.h"
#include "sound/keysound.h"

namespace meriwen {

// [placing] --------------------------------------------------------------------------------------

void Level::showplaced(int n, Placement what) {
  if (!board.validCell(n) || static_cast<size_t>(n) >= candies.size()) return;
  switch (what) {
    case Placement::twirl:
      showtwirl(n);
      break;
    case Placement::icing:
      showicing(n);
      break;
    case Placement::net:
      shownet(n);
      break;
    case Placement::key:
      showkeycandy(n);
      break;
    case Placement::keyhole:
      showkeyhole(n);
      break;
    case Placement::star:
      showstar(n);
      break;
    case Placement::carrot:
      showcarrot(n);
      break;
    case Placement::chick:
      showchick(n);
      break;
    case Placement::bunny:
      showbunny(n);
      break;
    case Placement::egg:
      showegg(n);
      break;
    case Placement::mystery:
      showmystery(n);
      break;
    case Placement::bomb:
      startbomb(n);
      break;
    default:  // the other items draw themselves
      break;
  }
}

namespace {

// The picture of cell `n` drawn anew from its cell, untouchable and upright.
void redraw(Level& lv, int n) {
  if (const CandyRef& old = lv.candy(n)) lv.game.gameconfig->groupClean(old);
  CandyRef piece = lv.createcandy(n, 0);
  piece->rotation = 0;
  piece->addrotation = 0;
  lv.removeListener(*piece);
  lv.candies[static_cast<size_t>(n)] = piece;
}

}  // namespace

void Level::showtwirl(int n) { redraw(*this, n); }

void Level::showicing(int n) { redraw(*this, n); }

void Level::shownet(int n) {
  if (!board.validCell(n) || static_cast<size_t>(n) >= candies.size()) return;
  CandyRef piece = candy(n);
  if (!piece || piece->isRemoved()) {
    piece = createcandy(n, 0);
    candies[static_cast<size_t>(n)] = piece;
  }
  // One net a candy: a second placement keeps the first.
  for (const plat::DisplayRef& child : piece->children()) {
    if (child->type == kNetTag) return;
  }
  auto net =
      rt.display.newImage(piece, "net2x.png", board.layout.width + 3, board.layout.height + 3);
  net->type = kNetTag;
  net->x = 0;
  net->y = 0;
  // It stands upright whatever the candy's turn (a horizontal line candy's 90 degrees).
  net->rotation = -piece->rotation;
  piece->index = n;
  removeListener(*piece);
}

// [hits] -----------------------------------------------------------------------------------------

void Level::showtwirlhit(int n) {
  game.keysound->biteapple();
  shadepulp(n);
}

}  // namespace meriwen

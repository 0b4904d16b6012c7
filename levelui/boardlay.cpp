// Laying a board on screen (the scenario driver's `setboard`): each laid cell gets its rules'
// content and a new piece picture drawn as the level start draws that item, the pulp's shade
// where it changed, and the HUD follows the objectives of the board laid.
#include "app/game.h"
#include "app/gameconfig.h"
#include "levelui/level.h"

namespace meriwen {

void Level::layboard(const std::vector<std::pair<int, LaidCell>>& laid) {
  const BoardItems before = board.items();
  const HudCounts counts = hudcounts();
  for (const auto& [n, content] : laid) {
    const int oldpulp = cell(n).pulp;
    if (const CandyRef& old = candy(n)) {
      if (old == keyholeobj) keyholeobj.reset();
      game.gameconfig->groupClean(old);
    }
    board.laycell(n, content);
    candies[static_cast<size_t>(n)] = showlaid(n);
    if (oldpulp != cell(n).pulp) shadepulp(n);
  }
  board.relaid(before);
  relaidhud(counts);
}

CandyRef Level::showlaid(int n) {
  const Cell& c = cell(n);
  // The main image by what the piece is: candy, special, carrot, twirl, icing, chick, box,
  // bunny, egg (`createcandy` picks it as the level start does).
  CandyRef piece = createcandy(n, 0);
  if (c.special == Special::line) {
    piece->addrotation = c.piece.direction == Axis::horizontal ? 90 : 0;
    piece->rotation = piece->addrotation;
  }
  showlaiditems(n, piece);
  return piece;
}

// The overlays and looks each item adds at the level start, from its own picture code.
void Level::showlaiditems(int n, const CandyRef& piece) {
  const Cell& c = cell(n);
  // Blockers, netted candies and the keyhole take no touches.
  if (c.istwirl || c.isicing || c.isworm > 0 || c.islock || c.iskeyhole != Kind::none) {
    removeListener(*piece);
  }
  // Pictures still to come from the items' own code (each one call here once it exists):
  //   net overlay        (nets)
  //   key overlay        (keys)
  //   keyhole frames     (keys; it also becomes `keyholeobj`)
  //   star candy's frame (keys)
  //   bomb counter       (bombs; counting at once while the level is played)
  if (c.iskeyhole != Kind::none) keyholeobj = piece;
}

}  // namespace meriwen

// Laying a board on screen (the scenario driver's `setboard`): each laid cell gets its rules'
// content and a new piece picture drawn as the level start draws that item, the pulp's shade
// where it changed, and the HUD follows the objectives of the board laid.
#include <algorithm>
#include <vector>

#include "app/gameconfig.h"
#include "levelui/level.h"
#include "modules/game.h"

namespace meriwen {

void Level::layboard(const std::vector<std::pair<int, LaidCell>>& laid) {
  const BoardItems before = board.items();
  const Hud::Counts counts = hud.counts();
  // In cell order, as the level start draws its pieces: the pictures (a bomb's seconds among
  // them) stack as they would on a fresh board.
  std::vector<std::pair<int, LaidCell>> order = laid;
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [n, content] : order) {
    const int oldpulp = board.cell(n).pulp;
    if (const CandyRef& old = candy(n)) {
      if (old == keyholeobj) keyholeobj.reset();
      game.gameconfig->groupClean(old);
    }
    board.laycell(n, content);
    showlaid(n);
    if (oldpulp != board.cell(n).pulp) shadepulp(n);
  }
  board.relaid(before);
  hud.relaid(counts);
}

void Level::showlaid(int n) {
  const Cell& c = board.cell(n);
  // The main image by what the piece is: candy, special, carrot, twirl, icing, chick, box,
  // bunny, egg (`createcandy` picks it as the level start does).
  CandyRef piece = createcandy(n, 0);
  if (c.special == Special::line) {
    piece->addrotation = c.piece.direction == Axis::horizontal ? 90 : 0;
    piece->rotation = piece->addrotation;
  }
  candies[static_cast<size_t>(n)] = piece;
  // Then each item as the level start draws it, in the order it places them.
  const Piece& p = c.piece;
  const std::pair<bool, Placement> items[] = {
      {p.eng, Placement::carrot},
      {p.isicing, Placement::icing},
      {p.istwirl, Placement::twirl},
      {p.ismystery, Placement::mystery},
      {p.isworm > 0, Placement::chick},
      {p.bomb, Placement::bomb},
      {p.isbear, Placement::bunny},
      {p.isegg, Placement::egg},
      {p.islock, Placement::net},
      {p.iskey, Placement::key},
      {p.iskeyhole != Kind::none, Placement::keyhole},
      {p.special == Special::star, Placement::star},
  };
  for (const auto& [has, what] : items) {
    if (has) showplaced(n, what);
  }
  // Blockers, netted candies and the keyhole take no touches, whoever drew them.
  if (c.istwirl || c.isicing || c.isworm > 0 || c.islock || c.iskeyhole != Kind::none) {
    if (const CandyRef& shown = candy(n)) removeListener(*shown);
  }
  // A laid bomb's counter and countdown come from `startbomb` (through `showplaced`): while the
  // level is played it counts at once, as a bomb out of a box does.
}

}  // namespace meriwen

// The module `promotions`: the maker's cross-promotion cards (a promotion file fetched from the
// maker's server, a card built from it, the tap and error logs, the new-version notice). Until
// the fetch and the cards are built this module holds no promotion: every screen asks it and
// hears "no card", and nothing is fetched or announced.
#pragma once

#include "platform/display.h"

namespace meriwen {

class Game;

class Promotions {
 public:
  explicit Promotions(Game& game) : game(game) {}
  Game& game;

  // Starts fetching the promotion file in the background.
  void initiate();
  // Whether a card may be shown on the main screen, and on the panels and menu screens.
  bool showInMainScreen() const;
  bool showInEndlevelChoose() const;
  // Builds a card in `parent` at (x, y) whose parts ("promote", "closepromote") go to
  // `handler`; null when there is no card to show.
  plat::GroupRef parseObj(const plat::GroupRef& parent, double x, double y,
                          plat::TouchListener handler);
  // Offers a newer version of the game when the promotion announces one.
  void versionUpdate();
};

}  // namespace meriwen

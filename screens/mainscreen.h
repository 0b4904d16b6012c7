// The module `mainscreen`: the title screen with the logo and its jumpers. Until the menus
// are in place, showing it leaves the backdrop on its own.
#pragma once

#include "platform/display.h"

namespace meriwen {

class Game;

class MainScreen {
 public:
  explicit MainScreen(Game& game) : game(game) {}
  Game& game;
  // The logo group, made on first use and kept for the program's life.
  plat::GroupRef getLogoGroup();
  void show() {}
  void free() {}

 private:
  plat::GroupRef logo_;
};

}  // namespace meriwen

// The module `exitdialog`: the "do you really want to quit" overlay.
#pragma once

namespace meriwen {

class Game;

class ExitDialog {
 public:
  explicit ExitDialog(Game& game) : game(game) {}
  Game& game;
  void show() {}
  void out() {}
  void free() {}
};

}  // namespace meriwen

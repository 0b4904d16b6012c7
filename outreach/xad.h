// The module `xad`: the advertising front end the rest of the game calls (`init` at start,
// `Show` when a level starts, `Prepare` on the screens before the next level). No ad network is
// driven yet, so every call returns at once.
#pragma once

namespace meriwen {

class Game;

class Xad {
 public:
  explicit Xad(Game& game) : game(game) {}
  Game& game;

  void init();
  void Show();
  // Loads the next ad ahead of the next level start.
  void Prepare();
};

}  // namespace meriwen

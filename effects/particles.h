// The module `particles`: the game's particle types ("sparks", "spark2", "rose2") and a pool of
// five emitters per effect ("powerup1"…"powerup5", "rosepop1"…"rosepop5"); a request when all
// five of an effect are busy is dropped.
#pragma once

#include <string>

namespace meriwen {

class Game;

class Particles {
 public:
  explicit Particles(Game& game);
  ~Particles();
  Game& game;

  // Starts the first idle emitter of `effect` at (x, y) in screen points; `count` is ignored.
  void spawnparticle(const std::string& effect, int count, double x, double y);
  void letitsnow() {}
  void stopsnow() {}
};

}  // namespace meriwen

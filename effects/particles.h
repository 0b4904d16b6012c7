// The module `particles`: the game's particle types ("sparks", "spark2", "rose2") and a pool of
// five emitters per effect ("powerup1"…"powerup5", "rosepop1"…"rosepop5"); a request when all
// five of an effect are busy is dropped. An emitter is busy while it emits or any of its
// particles is still alive. The module advances its particles every frame.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/listeners.h"
#include "platform/particles.h"

namespace meriwen {

class Game;

// The game's particle types and emitter pools, as plain tables.
std::vector<std::pair<std::string, plat::ParticleType>> particletypes();
struct EmitterPool {
  std::string effect;  // emitters are named effect + "1" … effect + "5"
  std::vector<plat::Attachment> attachments;
};
std::vector<EmitterPool> emitterpools();
constexpr int kEmittersPerEffect = 5;

class Particles {
 public:
  explicit Particles(Game& game);
  ~Particles();
  Particles(const Particles&) = delete;
  Particles& operator=(const Particles&) = delete;
  Game& game;

  // Starts the first idle emitter of `effect` at (x, y) in screen points; `count` is ignored.
  void spawnparticle(const std::string& effect, int count, double x, double y);
  void letitsnow() {}
  void stopsnow() {}

  // The particle package behind the module (for the level's effects and for tests).
  plat::ParticleSystem& system() { return *system_; }
  const plat::ParticleSystem& system() const { return *system_; }

 private:
  std::unique_ptr<plat::ParticleSystem> system_;
  plat::ListenerId frameListener_ = 0;
};

}  // namespace meriwen

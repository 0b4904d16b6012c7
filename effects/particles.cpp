// Particle effects. Until the particle package is in place requests show nothing.
#include "effects/particles.h"

#include "app/game.h"

namespace meriwen {

Particles::Particles(Game& g) : game(g) {}
Particles::~Particles() = default;
void Particles::spawnparticle(const std::string&, int, double, double) {}

}  // namespace meriwen

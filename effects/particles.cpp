// Particle effects: the game's types and emitter pools on the particle package.
#include "effects/particles.h"

#include "modules/game.h"
#include "platform/runtime.h"
#include "sound/keysound.h"

namespace meriwen {

// The names paired with the types here are the ones the attachments in `emitterpools` refer to, so
// a rename has to be made in both.
std::vector<std::pair<std::string, plat::ParticleType>> particletypes() {
  // Coloured stars bursting out, slowing down, fading after a while.
  plat::ParticleType sparks;
  sparks.image = "colored_stars.png";
  sparks.width = sparks.height = 40;
  sparks.speed = 350;
  sparks.speedChange = -2;
  sparks.spread = 360;
  sparks.alphaStart = 1.5;
  sparks.fadeOutSpeed = -1;
  sparks.fadeOutDelay = 600;
  sparks.faceMotion = true;
  sparks.weight = 0;
  sparks.killOffscreen = true;
  sparks.lifetime = 2000;

  // Short bright streaks, glowing, shrinking and dimming.
  plat::ParticleType spark2;
  spark2.image = "spark.png";
  spark2.width = 5;
  spark2.height = 20;
  spark2.speed = 350;
  spark2.spread = 360;
  spark2.alphaStart = 1;
  spark2.fadeOutSpeed = 0;
  spark2.fadeOutDelay = 1;
  spark2.scaleOutSpeed = -2;
  spark2.scaleOutDelay = 1;
  spark2.faceMotion = true;
  spark2.killOffscreen = true;
  spark2.lifetime = 300;
  spark2.shape = plat::EmissionShape::ring;
  spark2.emissionRadius = 2;
  spark2.useEmitterRotation = false;
  spark2.blend = plat::BlendMode::add;
  // All three channels fall equally, so a streak darkens evenly; under additive blending a darker
  // streak adds less light, which dims it though its alpha fade speed is 0.
  spark2.colorChange[0] = spark2.colorChange[1] = spark2.colorChange[2] = -0.39;

  // Rose petals popping out and drifting down.
  plat::ParticleType rose2;
  rose2.image = "rosered.png";
  rose2.width = rose2.height = 10;
  rose2.speed = 250;
  rose2.speedChange = -2;
  rose2.spread = 360;
  rose2.alphaStart = 1.5;
  rose2.fadeOutSpeed = -1;
  rose2.fadeOutDelay = 500;
  rose2.faceMotion = true;
  rose2.weight = 0.2;
  rose2.killOffscreen = true;
  rose2.lifetime = 1000;

  return {{"sparks", sparks}, {"spark2", spark2}, {"rose2", rose2}};
}

std::vector<EmitterPool> emitterpools() {
  return {
      {"powerup", {{"sparks", 75, 300, 0}, {"spark2", 75, 300, 0}}},
      {"rosepop", {{"rose2", 50, 100, 0}}},
  };
}

// Types are defined before the emitters whose attachments name them. Two pools of five give ten
// emitters, and each "powerup" one carries both sparks and spark2.
Particles::Particles(Game& g) : game(g), system_(std::make_unique<plat::ParticleSystem>(g.rt)) {
  for (const auto& [name, type] : particletypes()) system_->defineType(name, type);
  const double cx = g.rt.config().contentWidth / 2, cy = g.rt.config().contentHeight / 2;
  for (const EmitterPool& pool : emitterpools()) {
    for (int i = 1; i <= kEmittersPerEffect; ++i) {
      const std::string name = pool.effect + std::to_string(i);
      // The screen centre is only a starting place, as `spawnparticle` moves an emitter before
      // starting it.
      system_->createEmitter(name, cx, cy, 0, false);
      for (const plat::Attachment& a : pool.attachments) system_->attach(name, a);
    }
  }
  // The callback captures `this`, so the listener must not outlive this object; the destructor
  // removes it by the id kept here.
  frameListener_ = g.rt.frameListeners.add([this](const plat::FrameEvent&) { system_->update(); });
  g.rt.frameListeners.setQuiet(frameListener_, [this] { return system_->idle(); });
}

Particles::~Particles() {
  // The stage may outlive the game: the listener goes now, the layer with the system.
  game.rt.frameListeners.remove(frameListener_);
}

// Tries the pool in number order: with powerup1 and powerup2 busy, powerup3 is used. An effect
// without a pool matches no emitter, so the call does nothing.
void Particles::spawnparticle(const std::string& effect, int, double x, double y) {
  for (int i = 1; i <= kEmittersPerEffect; ++i) {
    const std::string name = effect + std::to_string(i);
    if (!system_->hasEmitter(name) || system_->isActive(name)) continue;
    // Moved before the start, so that no particle is emitted at the emitter's previous place.
    system_->moveEmitter(name, x, y);
    system_->start(name);
    // Reached only once an emitter has started, so a dropped request makes no sound.
    if (effect == "rosepop") game.keysound->rose();
    return;
  }
}

}  // namespace meriwen

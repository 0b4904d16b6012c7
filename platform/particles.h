// The particle package: particle types (an image and the rules it moves, fades, shrinks and
// changes colour by), named emitters that give birth to particles of their attached types, and
// one display layer on top of the stage that draws every live particle as a textured quad.
// Everything runs on the runtime's frame clock and draws its randomness from `rt.random`, so a
// run with the same seed and the same frames is exactly reproducible.
//
// Units and physics (chosen so that sparks burst and petals drift):
//   speed            points per second at birth, in a random direction within `spread` degrees
//                    around the base direction (0° is straight up, angles turn clockwise)
//   speedChange      a drag (negative) or a thrust (positive) rate per second: the velocity is
//                    multiplied by e^(speedChange × seconds), so -2 halves it about every 350 ms
//   weight           pulls down at weight × 1000 points/s²; with drag it settles at a terminal
//                    speed of weight × 1000 / |speedChange| points per second
//   alphaStart       may exceed 1: drawn clamped to 1, so the surplus holds off the visible fade
//   fadeOutSpeed     opacity change per second, from `fadeOutDelay` ms of age on
//   scaleOutSpeed    scale change per second, from `scaleOutDelay` ms of age on
//   colorChange      change of each tint channel per second (channels stay within 0…1)
//   lifetime         ms; in its last quarter (at most 150 ms) a particle fades out to nothing,
//                    so none vanishes at full strength
// A particle dies at the end of its lifetime, when its opacity or scale reaches 0, or (with
// `killOffscreen`) when it leaves the screen. Motion is integrated in closed form, so the
// path does not depend on the frame rate.
//
// An emitter is active while it is still emitting or any particle it gave birth to is alive;
// a pool of emitters for one effect counts as busy exactly while it is active.
//
// Sections: [types] [emitters] [system]
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/geometry.h"
#include "platform/pixmap.h"

namespace plat {

class Runtime;

// [types] ----------------------------------------------------------------------------------

// Where particles start around the emitter's position.
enum class EmissionShape {
  point = 0,  // at the emitter
  line = 1,   // on a line through the emitter along its x axis, `emissionRadius` each way
  disc = 2,   // anywhere in a disc of `emissionRadius`
  ring = 3,   // on a circle of `emissionRadius`
};

struct ParticleType {
  std::string image;  // file name in the resource directory
  double width = 10, height = 10;
  double speed = 0;
  double speedChange = 0;
  double spread = 360;
  double alphaStart = 1;
  double fadeOutSpeed = 0, fadeOutDelay = 0;
  double scaleStart = 1;
  double scaleOutSpeed = 0, scaleOutDelay = 0;
  bool faceMotion = false;  // turned so that its "up" points along its motion
  double weight = 0;
  bool killOffscreen = false;
  double lifetime = 1000;
  EmissionShape shape = EmissionShape::point;
  double emissionRadius = 0;
  bool useEmitterRotation = true;  // directions and shapes turn with the emitter
  BlendMode blend = BlendMode::normal;
  Color colorStart{1, 1, 1, 1};
  double colorChange[3] = {0, 0, 0};
};

// One live particle as a reader sees it.
struct ParticleView {
  double x, y;      // screen points
  double rotation;  // degrees
  double scale;
  double alpha;  // as drawn, 0…1
  Color color;
  double age;  // ms
  const std::string& type;
  const std::string& emitter;
};

// [emitters] -------------------------------------------------------------------------------

// A type attached to an emitter: `rate` particles a second during `duration` ms, starting
// `delay` ms after the emitter starts. The k-th particle is due at delay + k × 1000 / rate.
struct Attachment {
  std::string type;
  double rate = 0;
  double duration = 0;
  double delay = 0;
};

// [system] ---------------------------------------------------------------------------------

class ParticleSystem {
 public:
  explicit ParticleSystem(Runtime& rt);
  ~ParticleSystem();
  ParticleSystem(const ParticleSystem&) = delete;
  ParticleSystem& operator=(const ParticleSystem&) = delete;

  // Defines (or redefines) a type; its image is loaded now.
  void defineType(const std::string& name, const ParticleType& type);
  bool hasType(const std::string& name) const;

  // Creates (or resets) an emitter at a screen position; `loop` starts it over whenever its
  // longest attachment has ended.
  void createEmitter(const std::string& name, double x, double y, double rotation = 0,
                     bool loop = false);
  bool hasEmitter(const std::string& name) const;
  // False when the emitter or the type is unknown.
  bool attach(const std::string& emitter, const Attachment& a);
  void moveEmitter(const std::string& name, double x, double y);
  void rotateEmitter(const std::string& name, double degrees);
  // Starts emitting from the beginning now; particles already alive live on.
  void start(const std::string& name);
  // Stops emitting; particles already alive live on.
  void stop(const std::string& name);
  bool isEmitting(const std::string& name) const;
  bool isActive(const std::string& name) const;

  // Moves everything to the runtime's clock: ages and moves live particles, gives birth to
  // the due ones. Call once a frame.
  void update();
  // Nothing flies, nothing is due and no layer is left to take down: `update` would do
  // nothing (particles born after a pause do not depend on how long it lasted).
  bool idle() const { return live_ == 0 && emitting_ == 0 && !layer_; }

  size_t count() const;
  size_t count(const std::string& emitter) const;
  void forEachParticle(const std::function<void(const ParticleView&)>& fn) const;
  // The layer that draws the particles: on the stage while any particle lives, else null.
  DisplayRef layer() const { return layer_; }

  // A particle as the plain functions below move it: every field kept up to date.
  struct Particle {
    double x, y, vx, vy;
    double age;
    double rotation;    // degrees
    double cosr, sinr;  // of the rotation, kept with it for drawing
    double alpha, scale;
    Color color;
    int emitter;
    // The frame loop draws with cosr and sinr only: it keeps the velocity the particle last
    // turned to and works `rotation` out of it when someone reads the particle.
    bool rotationDue = false;
    double turnVx = 0, turnVy = 0;
  };
  // A particle as the system keeps it: only what the frame loop moves, and where it faces.
  // Opacity, scale and tint are functions of the age, worked out when the particle is drawn or
  // read; the facing is the one given at birth until the particle first turns, and from then on
  // the velocity it last turned to (its rotation, cosine and sine are worked out of that).
  struct Flying {
    double x, y, vx, vy;
    double age;
    double faceA, faceB;  // cosr, sinr at birth; once turned, the velocity turned to
    double rotation;      // degrees, at birth (unused once turned)
    int emitter;
    bool turned;
  };
  // What a type's rules come to, worked out once when it is defined.
  struct Rules {
    double endFade = 0;  // ms of the fade at the end of a lifetime
    bool turns = false;  // faces its motion and has weight: turns on every frame
    // When opacity and scale never grow, "past its lifetime, faded or shrunk away" holds from
    // one age on, and `endAge` is that age; otherwise it is asked of every particle.
    bool endsByAge = false;
    double endAge = 0;
    // Whether the scale never changes, that scale, and how far off the screen a particle then
    // still shows.
    bool fixedScale = false;
    double scale = 0;
    double margin = 0;
    bool marginNeverNegative = false;
    // Whether the opacity before the end fade never changes, and that opacity.
    bool fixedAlpha = false;
    double alpha = 0;
    // Whether the tint never changes, and that tint.
    bool fixedColor = false;
    Color color;
  };
  struct TypeSlot {
    std::string name;
    ParticleType type;
    TextureRef texture;
    std::vector<Flying> live;
    Rules rules;
    // The last frame's motion step, kept while frames keep the same length (one exp a type,
    // not one a frame).
    double stepMs = -1;
    double step[4] = {1, 0, 0, 0};
  };
  // Shared with the layer, which draws from it only while the system exists.
  struct Store {
    std::vector<TypeSlot> types;
  };

 private:
  struct Emitter {
    std::string name;
    double x = 0, y = 0, rotation = 0;
    bool loop = false;
    std::vector<Attachment> attachments;
    std::vector<int> typeIndex;  // per attachment
    std::vector<int64_t> born;   // per attachment, in the current run
    bool emitting = false;
    double startTime = 0;
    size_t live = 0;
  };
  Emitter* find(const std::string& name);
  const Emitter* find(const std::string& name) const;
  void emitDue(Emitter& e, int emitterIndex, double now);
  void birth(const Emitter& e, int emitterIndex, int typeIndex, double age);
  void setEmitting(Emitter& e, bool on);
  void ensureLayer();

  Runtime& rt_;
  std::shared_ptr<Store> store_;
  std::vector<Emitter> emitters_;
  std::map<std::string, size_t> byName_;
  DisplayRef layer_;
  double lastUpdate_ = -1;
  size_t live_ = 0;      // particles alive, of all types
  size_t emitting_ = 0;  // emitters emitting
};

// Advances one particle by `ms` under its type's rules (pure: no clock, no randomness).
void advanceParticle(ParticleSystem::Particle& p, const ParticleType& t, double ms);
// True when the particle is done: past its lifetime, faded or shrunk away, or off a screen of
// `screenW` by `screenH` points when its type says so.
bool particleIsDone(const ParticleSystem::Particle& p, const ParticleType& t, double screenW,
                    double screenH);

}  // namespace plat

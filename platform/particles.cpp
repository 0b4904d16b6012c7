// The particle package: birth, motion and drawing of particles.
//
// Sections: [motion] [layer] [system]
#include "platform/particles.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/runtime.h"

namespace plat {

// [motion] ---------------------------------------------------------------------------------

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kGravity = 1000;     // points/s² per unit of weight
constexpr double kEndFadeMs = 150;    // the longest fade at the end of a lifetime
constexpr double kStillSpeed = 1e-6;  // below this a particle keeps its heading

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

using Rules = ParticleSystem::Rules;
using Flying = ParticleSystem::Flying;

// Opacity before the end fade: kept as it is at or below zero, so the particle is known to be
// done.
double rawAlpha(double age, const ParticleType& t) {
  const double fadeSeconds = std::max(0.0, age - t.fadeOutDelay) / 1000;
  return t.alphaStart + t.fadeOutSpeed * fadeSeconds;
}

double alphaOf(double raw, double age, const ParticleType& t, double endFade) {
  if (raw <= 0) return raw;
  const double tail = endFade > 0 ? clamp01((t.lifetime - age) / endFade) : 1.0;
  return clamp01(raw) * tail;
}

double scaleOf(double age, const ParticleType& t) {
  const double scaleSeconds = std::max(0.0, age - t.scaleOutDelay) / 1000;
  return t.scaleStart + t.scaleOutSpeed * scaleSeconds;
}

// Opacity, scale and tint as functions of age.
struct Look {
  double alpha, scale;
  Color color;
};

Color tintAt(double age, const ParticleType& t) {
  const double s = age / 1000;
  Color c;
  c.r = static_cast<float>(clamp01(t.colorStart.r + t.colorChange[0] * s));
  c.g = static_cast<float>(clamp01(t.colorStart.g + t.colorChange[1] * s));
  c.b = static_cast<float>(clamp01(t.colorStart.b + t.colorChange[2] * s));
  c.a = t.colorStart.a;
  return c;
}

Look lookAt(double age, const ParticleType& t, double endFade) {
  return Look{alphaOf(rawAlpha(age, t), age, t, endFade), scaleOf(age, t), tintAt(age, t)};
}

void appearance(ParticleSystem::Particle& p, const ParticleType& t) {
  const Look l = lookAt(p.age, t, std::min(kEndFadeMs, t.lifetime / 4));
  p.alpha = l.alpha;
  p.scale = l.scale;
  p.color = l.color;
}

// One step of motion for every particle of a type: the exact solution of v' = k·v + g over
// `ms`, so the path is the same at any frame rate. The same for all particles of the type.
struct Step {
  double ms = 0;
  double e = 1;     // velocity factor e^(k·dt)
  double f = 0;     // ∫ e^(k·s) ds over the step
  double fall = 0;  // distance gravity adds
  double pull = 0;  // velocity gravity adds
  Step(const ParticleType& t, double stepMs) : ms(stepMs) {
    if (ms <= 0) return;
    const double dt = ms / 1000, k = t.speedChange, g = t.weight * kGravity;
    e = std::exp(k * dt);
    f = k == 0 ? dt : (e - 1) / k;
    fall = k == 0 ? g * dt * dt / 2 : g / k * (f - dt);
    pull = g * f;
  }
  // The step of a type's frame, from the one kept in its slot while the frame length holds.
  static Step of(ParticleSystem::TypeSlot& slot, double stepMs) {
    if (stepMs > 0 && stepMs == slot.stepMs) {
      Step s;
      s.ms = stepMs;
      s.e = slot.step[0];
      s.f = slot.step[1];
      s.fall = slot.step[2];
      s.pull = slot.step[3];
      return s;
    }
    const Step s(slot.type, stepMs);
    slot.stepMs = stepMs;
    slot.step[0] = s.e;
    slot.step[1] = s.f;
    slot.step[2] = s.fall;
    slot.step[3] = s.pull;
    return s;
  }

 private:
  Step() = default;
};

// Position, velocity and age after a step; the one motion rule of both particle records.
inline void move(double& x, double& y, double& vx, double& vy, double& age, const Step& s) {
  x += vx * s.f;
  y += vy * s.f + s.fall;
  vx *= s.e;
  vy = vy * s.e + s.pull;
  age += s.ms;
}

double rotationOf(double vx, double vy) { return std::atan2(vx, -vy) * 180 / kPi; }

// Moves one particle by a step. The rotation in degrees is worked out only when `rotate`
// asks for it; otherwise the particle keeps the velocity it turned to for whoever reads it.
void advance(ParticleSystem::Particle& p, const ParticleType& t, const Step& s, bool rotate) {
  if (s.ms > 0) move(p.x, p.y, p.vx, p.vy, p.age, s);
  // Drag alone never turns a particle: only weight bends its path away from where it faces.
  const bool turns = t.weight != 0 || s.ms <= 0;
  const double speed = t.faceMotion && turns ? std::sqrt(p.vx * p.vx + p.vy * p.vy) : 0;
  if (speed > kStillSpeed) {
    if (rotate) {
      p.rotation = rotationOf(p.vx, p.vy);
      p.rotationDue = false;
    } else {
      p.turnVx = p.vx;
      p.turnVy = p.vy;
      p.rotationDue = true;
    }
    p.cosr = -p.vy / speed;
    p.sinr = p.vx / speed;
  }
  appearance(p, t);
}

bool offscreen(double x, double y, double scale, const ParticleType& t, double screenW,
               double screenH) {
  const double margin = std::max(t.width, t.height) * std::abs(scale) / 2;
  return x < -margin || y < -margin || x > screenW + margin || y > screenH + margin;
}

bool isDone(const ParticleSystem::Particle& p, const ParticleType& t, double screenW,
            double screenH) {
  if (p.age >= t.lifetime || p.alpha <= 0 || p.scale <= 0) return true;
  return t.killOffscreen && offscreen(p.x, p.y, p.scale, t, screenW, screenH);
}

// The part of `isDone` that depends on the age alone: past the lifetime, faded or shrunk away.
bool endedAt(double age, const ParticleType& t, double endFade) {
  return age >= t.lifetime || alphaOf(rawAlpha(age, t), age, t, endFade) <= 0 ||
         scaleOf(age, t) <= 0;
}

// The youngest age at which `endedAt` holds, for a type whose opacity and scale never grow: then
// every step of the opacity and the scale (each rounded operation) is monotone in the age, and so
// is `endedAt`, which holds from one age on. Ages are never negative; the age is found among the
// doubles by halving their (ordered) bit patterns.
bool endAgeOf(const ParticleType& t, double endFade, double& endAge) {
  const double params[] = {t.lifetime,   t.alphaStart,    t.fadeOutSpeed, t.fadeOutDelay,
                           t.scaleStart, t.scaleOutSpeed, t.scaleOutDelay};
  for (const double v : params) {
    if (!std::isfinite(v)) return false;
  }
  if (t.fadeOutSpeed > 0 || t.scaleOutSpeed > 0) return false;
  const auto bits = [](double d) { return std::bit_cast<uint64_t>(d); };
  const auto value = [](uint64_t b) { return std::bit_cast<double>(b); };
  uint64_t young = bits(0.0), old = bits(std::numeric_limits<double>::max());
  if (endedAt(value(young), t, endFade)) {
    endAge = 0;
    return true;
  }
  if (!endedAt(value(old), t, endFade)) {
    endAge = std::numeric_limits<double>::infinity();
    return true;
  }
  while (old - young > 1) {
    const uint64_t mid = young + (old - young) / 2;
    (endedAt(value(mid), t, endFade) ? old : young) = mid;
  }
  endAge = value(old);
  return true;
}

Rules rulesOf(const ParticleType& t) {
  Rules r;
  r.endFade = std::min(kEndFadeMs, t.lifetime / 4);
  r.turns = t.faceMotion && t.weight != 0;
  r.endsByAge = endAgeOf(t, r.endFade, r.endAge);
  // With no speed the product of the speed and a finite, non-negative time (or age) is that
  // same zero, so what it is added to is what the look comes to at every age.
  r.fixedScale = t.scaleOutSpeed == 0 && std::isfinite(t.scaleOutDelay);
  r.scale = t.scaleStart + t.scaleOutSpeed;
  r.margin = std::max(t.width, t.height) * std::abs(r.scale) / 2;
  r.marginNeverNegative = !(std::max(t.width, t.height) < 0);
  r.fixedAlpha = t.fadeOutSpeed == 0 && std::isfinite(t.fadeOutDelay);
  r.alpha = t.alphaStart + t.fadeOutSpeed;
  r.fixedColor = t.colorChange[0] == 0 && t.colorChange[1] == 0 && t.colorChange[2] == 0;
  r.color.r = static_cast<float>(clamp01(t.colorStart.r + t.colorChange[0]));
  r.color.g = static_cast<float>(clamp01(t.colorStart.g + t.colorChange[1]));
  r.color.b = static_cast<float>(clamp01(t.colorStart.b + t.colorChange[2]));
  r.color.a = t.colorStart.a;
  return r;
}

// `lookAt` for a particle of the system, with what never changes of its type's look taken as
// worked out once.
Look lookOf(double age, const ParticleType& t, const Rules& r) {
  return Look{alphaOf(r.fixedAlpha ? r.alpha : rawAlpha(age, t), age, t, r.endFade),
              r.fixedScale ? r.scale : scaleOf(age, t), r.fixedColor ? r.color : tintAt(age, t)};
}

// What a frame asks of every particle of one type, worked out once for the frame.
struct FrameRules {
  double f, e, fall, pull, ms;  // the motion step
  // Ended from this age on; a type whose particles do not end by age alone asks the rest of
  // `endedAt` of each particle (this is then its lifetime).
  double endAge;
  bool askEnded;
  // Inside these bounds a particle is on the screen as `isDone` sees it, or its type does not
  // end particles off the screen; one outside is asked exactly (the bounds are exact for a
  // scale that never changes).
  double left, top, right, bottom;
  const ParticleType* type;
  double endFade, screenW, screenH;
};

FrameRules frameRules(const ParticleSystem::TypeSlot& slot, const Step& s, double screenW,
                      double screenH) {
  const ParticleType& t = slot.type;
  const Rules& r = slot.rules;
  FrameRules f{};
  f.f = s.f;
  f.e = s.e;
  f.fall = s.fall;
  f.pull = s.pull;
  f.ms = s.ms;
  f.endAge = r.endsByAge ? r.endAge : t.lifetime;
  f.askEnded = !r.endsByAge;
  const double inf = std::numeric_limits<double>::infinity();
  f.left = f.top = -inf;
  f.right = f.bottom = inf;
  if (t.killOffscreen) {
    // Without a margin that can go negative, the screen itself bounds what is surely on it.
    const bool bounded = r.fixedScale || r.marginNeverNegative;
    const double out = r.fixedScale ? r.margin : 0;
    f.left = f.top = bounded ? -out : inf;
    f.right = bounded ? screenW + out : -inf;
    f.bottom = bounded ? screenH + out : -inf;
  }
  f.type = &t;
  f.endFade = r.endFade;
  f.screenW = screenW;
  f.screenH = screenH;
  return f;
}

// Moves, turns and ends the particles of a type by a frame (as `advance` and `isDone` would);
// the living keep their order, which is the drawing order, and close up over the ended ones,
// each of which `ended` is told of. Returns how many live on.
template <bool kMoves, bool kTurns, class Ended>
size_t advanceAll(Flying* first, size_t n, const FrameRules f, Ended&& ended) {
  const ParticleType& t = *f.type;
  Flying* kept = first;
  for (Flying *p = first, *end = first + n; p != end; ++p) {
    if constexpr (kMoves) {
      p->x += p->vx * f.f;
      p->y += p->vy * f.f + f.fall;
      p->vx *= f.e;
      p->vy = p->vy * f.e + f.pull;
      p->age += f.ms;
    }
    if constexpr (kTurns) {
      if (std::sqrt(p->vx * p->vx + p->vy * p->vy) > kStillSpeed) {
        p->faceA = p->vx;
        p->faceB = p->vy;
        p->turned = true;
      }
    }
    bool done = p->age >= f.endAge || (f.askEnded && endedAt(p->age, t, f.endFade));
    if (!done && (p->x < f.left || p->y < f.top || p->x > f.right || p->y > f.bottom)) {
      done = offscreen(p->x, p->y, scaleOf(p->age, t), t, f.screenW, f.screenH);
    }
    if (done) {
      ended(p->emitter);
      continue;
    }
    if (kept != p) *kept = *p;
    ++kept;
  }
  return static_cast<size_t>(kept - first);
}

double rotationNow(const ParticleSystem::Particle& p) {
  return p.rotationDue ? rotationOf(p.turnVx, p.turnVy) : p.rotation;
}

double rotationNow(const Flying& p) { return p.turned ? rotationOf(p.faceA, p.faceB) : p.rotation; }

// The cosine and sine a particle of the system is drawn turned by.
void facing(const Flying& p, double& cosr, double& sinr) {
  if (!p.turned) {
    cosr = p.faceA;
    sinr = p.faceB;
    return;
  }
  // As `advance` worked them out when the particle turned.
  const double speed = std::sqrt(p.faceA * p.faceA + p.faceB * p.faceB);
  cosr = -p.faceB / speed;
  sinr = p.faceA / speed;
}

// The system's record of a particle just born.
Flying flying(const ParticleSystem::Particle& p) {
  Flying f{};
  f.x = p.x;
  f.y = p.y;
  f.vx = p.vx;
  f.vy = p.vy;
  f.age = p.age;
  f.emitter = p.emitter;
  f.turned = p.rotationDue;
  f.faceA = p.rotationDue ? p.turnVx : p.cosr;
  f.faceB = p.rotationDue ? p.turnVy : p.sinr;
  f.rotation = p.rotation;
  return f;
}

}  // namespace

void advanceParticle(ParticleSystem::Particle& p, const ParticleType& t, double ms) {
  if (p.rotationDue) {
    p.rotation = rotationNow(p);
    p.rotationDue = false;
  }
  advance(p, t, Step(t, ms), true);
}

bool particleIsDone(const ParticleSystem::Particle& p, const ParticleType& t, double screenW,
                    double screenH) {
  return isDone(p, t, screenW, screenH);
}

// [layer] ----------------------------------------------------------------------------------

namespace {

// Draws every live particle as one quad, type by type so that each type is one batch.
class ParticleLayer : public DisplayObject {
 public:
  static std::shared_ptr<ParticleLayer> create(std::weak_ptr<const ParticleSystem::Store> s) {
    auto l = makeDisplay<ParticleLayer>();
    l->store_ = std::move(s);
    return l;
  }
  void emit(DrawContext& ctx, const Affine& world, float alpha) const override {
    auto store = store_.lock();
    if (!store) return;
    for (const ParticleSystem::TypeSlot& slot : store->types) {
      if (!slot.texture) continue;
      const double hw = slot.type.width / 2, hh = slot.type.height / 2;
      for (const ParticleSystem::Flying& p : slot.live) {
        const Look look = lookOf(p.age, slot.type, slot.rules);
        const float a = alpha * static_cast<float>(look.alpha);
        if (a <= 0) continue;
        double cosr = 1, sinr = 0;
        facing(p, cosr, sinr);
        const double cs = cosr * look.scale, sn = sinr * look.scale;
        // The particle's own axes in stage points, then through the layer's transform.
        const Affine local{cs, sn, -sn, cs, p.x, p.y};
        texturedQuad(ctx, world * local, slot.texture.get(), -hw, -hh, hw, hh, 0, 0, 1, 1,
                     Color{look.color.r, look.color.g, look.color.b, look.color.a * a},
                     slot.type.blend);
      }
    }
  }

 protected:
  ParticleLayer() = default;

 private:
  std::weak_ptr<const ParticleSystem::Store> store_;
};

}  // namespace

// [system] ---------------------------------------------------------------------------------

ParticleSystem::ParticleSystem(Runtime& rt) : rt_(rt), store_(std::make_shared<Store>()) {}

ParticleSystem::~ParticleSystem() {
  if (layer_) layer_->removeSelf();
}

void ParticleSystem::defineType(const std::string& name, const ParticleType& type) {
  TextureRef tex = type.image.empty() ? nullptr : rt_.display.texture(type.image);
  for (TypeSlot& s : store_->types) {
    if (s.name == name) {
      s.type = type;
      s.texture = tex;
      s.rules = rulesOf(type);
      s.stepMs = -1;
      return;
    }
  }
  store_->types.push_back(TypeSlot{name, type, tex, {}, rulesOf(type)});
}

bool ParticleSystem::hasType(const std::string& name) const {
  for (const TypeSlot& s : store_->types) {
    if (s.name == name) return true;
  }
  return false;
}

ParticleSystem::Emitter* ParticleSystem::find(const std::string& name) {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : &emitters_[it->second];
}

const ParticleSystem::Emitter* ParticleSystem::find(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : &emitters_[it->second];
}

void ParticleSystem::createEmitter(const std::string& name, double x, double y, double rotation,
                                   bool loop) {
  Emitter* e = find(name);
  if (!e) {
    byName_[name] = emitters_.size();
    emitters_.emplace_back();
    e = &emitters_.back();
    e->name = name;
  }
  e->x = x;
  e->y = y;
  e->rotation = rotation;
  e->loop = loop;
  e->attachments.clear();
  e->typeIndex.clear();
  e->born.clear();
  setEmitting(*e, false);
}

bool ParticleSystem::hasEmitter(const std::string& name) const { return find(name) != nullptr; }

bool ParticleSystem::attach(const std::string& emitter, const Attachment& a) {
  Emitter* e = find(emitter);
  if (!e) return false;
  for (size_t i = 0; i < store_->types.size(); ++i) {
    if (store_->types[i].name == a.type) {
      e->attachments.push_back(a);
      e->typeIndex.push_back(static_cast<int>(i));
      e->born.push_back(0);
      return true;
    }
  }
  return false;
}

void ParticleSystem::moveEmitter(const std::string& name, double x, double y) {
  if (Emitter* e = find(name)) {
    e->x = x;
    e->y = y;
  }
}

void ParticleSystem::rotateEmitter(const std::string& name, double degrees) {
  if (Emitter* e = find(name)) e->rotation = degrees;
}

void ParticleSystem::start(const std::string& name) {
  Emitter* e = find(name);
  if (!e) return;
  setEmitting(*e, true);
  e->startTime = rt_.now();
  std::fill(e->born.begin(), e->born.end(), 0);
}

void ParticleSystem::stop(const std::string& name) {
  if (Emitter* e = find(name)) setEmitting(*e, false);
}

void ParticleSystem::setEmitting(Emitter& e, bool on) {
  if (e.emitting == on) return;
  e.emitting = on;
  if (on) {
    ++emitting_;
  } else {
    --emitting_;
  }
}

bool ParticleSystem::isEmitting(const std::string& name) const {
  const Emitter* e = find(name);
  return e && e->emitting;
}

bool ParticleSystem::isActive(const std::string& name) const {
  const Emitter* e = find(name);
  return e && (e->emitting || e->live > 0);
}

void ParticleSystem::birth(const Emitter& e, int emitterIndex, int typeIndex, double age) {
  TypeSlot& slot = store_->types[static_cast<size_t>(typeIndex)];
  const ParticleType& t = slot.type;
  const double base = t.useEmitterRotation ? e.rotation : 0;
  const double heading = (base + (rt_.random.random() - 0.5) * t.spread) * kPi / 180;
  // Offset from the emitter by the emission shape, in the emitter's frame.
  double ox = 0, oy = 0;
  switch (t.shape) {
    case EmissionShape::point:
      break;
    case EmissionShape::line:
      ox = (rt_.random.random() * 2 - 1) * t.emissionRadius;
      break;
    case EmissionShape::disc: {
      const double a = rt_.random.random() * 2 * kPi,
                   d = std::sqrt(rt_.random.random()) * t.emissionRadius;
      ox = std::cos(a) * d;
      oy = std::sin(a) * d;
      break;
    }
    case EmissionShape::ring: {
      const double a = rt_.random.random() * 2 * kPi;
      ox = std::cos(a) * t.emissionRadius;
      oy = std::sin(a) * t.emissionRadius;
      break;
    }
  }
  if (base != 0) {
    const double r = base * kPi / 180;
    const double rx = ox * std::cos(r) - oy * std::sin(r);
    oy = ox * std::sin(r) + oy * std::cos(r);
    ox = rx;
  }
  Particle p{};
  p.x = e.x + ox;
  p.y = e.y + oy;
  p.vx = std::sin(heading) * t.speed;
  p.vy = -std::cos(heading) * t.speed;
  p.rotation = t.faceMotion ? heading * 180 / kPi : 0;
  p.cosr = t.faceMotion ? std::cos(heading) : 1;
  p.sinr = t.faceMotion ? std::sin(heading) : 0;
  p.emitter = emitterIndex;
  advance(p, t, Step(t, age), false);
  if (isDone(p, t, rt_.config().contentWidth, rt_.config().contentHeight)) return;
  slot.live.push_back(flying(p));
  ++emitters_[static_cast<size_t>(emitterIndex)].live;
  ++live_;
}

void ParticleSystem::emitDue(Emitter& e, int emitterIndex, double now) {
  for (;;) {
    double cycle = 0;
    for (size_t i = 0; i < e.attachments.size(); ++i) {
      const Attachment& a = e.attachments[i];
      cycle = std::max(cycle, a.delay + a.duration);
      if (a.rate <= 0) continue;
      const double step = 1000 / a.rate;
      for (;;) {
        const double offset = a.delay + static_cast<double>(e.born[i]) * step;
        if (offset >= a.delay + a.duration || e.startTime + offset > now) break;
        ++e.born[i];
        birth(e, emitterIndex, e.typeIndex[i], now - (e.startTime + offset));
      }
    }
    if (now - e.startTime < cycle) return;
    // Every attachment has ended: stop, or start the next round where this one ended.
    if (!e.loop || cycle <= 0) {
      setEmitting(e, false);
      return;
    }
    e.startTime += cycle;
    std::fill(e.born.begin(), e.born.end(), 0);
  }
}

void ParticleSystem::update() {
  const double now = rt_.now();
  const double dt = lastUpdate_ < 0 ? 0 : std::max(0.0, now - lastUpdate_);
  lastUpdate_ = now;
  if (live_ == 0 && emitting_ == 0) {  // nothing flies and nothing is due
    if (layer_) layer_->removeSelf();
    layer_ = nullptr;
    return;
  }
  const double w = rt_.config().contentWidth, h = rt_.config().contentHeight;
  for (TypeSlot& slot : store_->types) {
    if (slot.live.empty()) continue;
    const Step step = Step::of(slot, dt);
    const bool moves = step.ms > 0;
    // A frame of no time turns every particle that faces its motion (as `advance` does).
    const bool turns = moves ? slot.rules.turns : slot.type.faceMotion;
    const FrameRules f = frameRules(slot, step, w, h);
    const auto ended = [this](int emitter) {
      --emitters_[static_cast<size_t>(emitter)].live;
      --live_;
    };
    std::vector<Flying>& live = slot.live;
    Flying* first = live.data();
    const size_t n = live.size();
    size_t kept = 0;
    if (moves) {
      kept = turns ? advanceAll<true, true>(first, n, f, ended)
                   : advanceAll<true, false>(first, n, f, ended);
    } else {
      kept = turns ? advanceAll<false, true>(first, n, f, ended)
                   : advanceAll<false, false>(first, n, f, ended);
    }
    live.resize(kept);
  }
  for (size_t i = 0; i < emitters_.size() && emitting_ > 0; ++i) {
    if (emitters_[i].emitting) emitDue(emitters_[i], static_cast<int>(i), now);
  }
  if (live_ == 0) {
    if (layer_) layer_->removeSelf();
    layer_ = nullptr;
    return;
  }
  ensureLayer();
}

void ParticleSystem::ensureLayer() {
  const GroupRef& stage = rt_.stage();
  if (!layer_ || layer_->isRemoved()) {
    layer_ = ParticleLayer::create(store_);
    stage->insert(layer_);
    return;
  }
  // Above everything, including what was put on the stage since the last frame.
  if (stage->numChildren() == 0 || stage->child(stage->numChildren() - 1) != layer_) {
    layer_->toFront();
  }
}

size_t ParticleSystem::count() const { return live_; }

size_t ParticleSystem::count(const std::string& emitter) const {
  const Emitter* e = find(emitter);
  return e ? e->live : 0;
}

void ParticleSystem::forEachParticle(const std::function<void(const ParticleView&)>& fn) const {
  for (const TypeSlot& s : store_->types) {
    for (const Flying& p : s.live) {
      const Look look = lookOf(p.age, s.type, s.rules);
      fn(ParticleView{p.x, p.y, rotationNow(p), look.scale, look.alpha, look.color, p.age, s.name,
                      emitters_[static_cast<size_t>(p.emitter)].name});
    }
  }
}

}  // namespace plat

// The particle package and the game's particle effects: motion that does not depend on the
// frame rate, drag, weight, the held-off fade, emitters that give birth on time and stay busy
// while their particles live, the pool of five emitters per effect, and the layer that draws
// the particles above everything and leaves the stage when the game goes.
//
// Set MERIWEN_SHOTS to a directory to keep screenshots of sparks and petals in flight.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "effects/particles.h"
#include "levelui/level.h"
#include "modules/game.h"
#include "platform/headless/headlesshost.h"
#include "platform/particles.h"
#include "shell_fixture.h"
#include "sound/keysound.h"
#include "support.h"

namespace {

using plat::ParticleSystem;
using plat::ParticleType;
using testing_support::frames;

ParticleSystem::Particle launched(double vx, double vy) {
  ParticleSystem::Particle p{};
  p.x = 100;
  p.y = 100;
  p.vx = vx;
  p.vy = vy;
  p.scale = 1;
  p.alpha = 1;
  return p;
}

// [SECTION] motion and appearance as plain functions

TEST(ParticleMotion, ThePathIsTheSameAtAnyFrameRate) {
  ParticleType t;
  t.speedChange = -2;
  t.weight = 0.2;
  t.lifetime = 5000;
  auto fine = launched(200, -150), coarse = fine;
  for (int i = 0; i < 90; ++i) plat::advanceParticle(fine, t, 1000.0 / 60);
  plat::advanceParticle(coarse, t, 1500);
  EXPECT_NEAR(fine.x, coarse.x, 1e-6);
  EXPECT_NEAR(fine.y, coarse.y, 1e-6);
  EXPECT_NEAR(fine.vy, coarse.vy, 1e-6);
}

TEST(ParticleMotion, DragSlowsAndWeightSettlesIntoAFall) {
  ParticleType spark;
  spark.speedChange = -2;
  auto s = launched(350, 0);
  plat::advanceParticle(s, spark, 1000);
  EXPECT_NEAR(s.vx, 350 * std::exp(-2.0), 1e-6);
  EXPECT_NEAR(s.x, 100 + 350 * (1 - std::exp(-2.0)) / 2, 1e-6);  // it coasts to a stop
  EXPECT_DOUBLE_EQ(s.y, 100);

  ParticleType petal = spark;
  petal.weight = 0.2;
  petal.faceMotion = true;
  auto p = launched(0, -250);  // thrown straight up
  plat::advanceParticle(p, petal, 100);
  EXPECT_LT(p.y, 100);
  EXPECT_NEAR(p.rotation, 0, 1e-9);  // still heading up
  plat::advanceParticle(p, petal, 4900);
  EXPECT_NEAR(p.vy, 0.2 * 1000 / 2, 0.5);        // drag and weight balance
  EXPECT_NEAR(std::abs(p.rotation), 180, 1e-6);  // turned to face its fall
}

TEST(ParticleMotion, OpacityAboveOneHoldsOffTheFadeAndNoParticlePopsOut) {
  ParticleType t;
  t.alphaStart = 1.5;
  t.fadeOutSpeed = -1;
  t.fadeOutDelay = 600;
  t.lifetime = 2000;
  struct Case {
    double age, alpha;
  };
  for (const Case& c :
       {Case{500, 1}, Case{1000, 1}, Case{1300, 0.8}, Case{1700, 0.4}, Case{1925, 0.175 * 0.5}}) {
    auto p = launched(0, 0);
    plat::advanceParticle(p, t, c.age);
    EXPECT_NEAR(p.alpha, c.alpha, 1e-9) << "at " << c.age << " ms";
  }
  auto end = launched(0, 0);
  plat::advanceParticle(end, t, 2000);
  EXPECT_TRUE(plat::particleIsDone(end, t, 320, 480));
}

TEST(ParticleMotion, ParticlesEndByShrinkingFadingOrLeavingTheScreen) {
  ParticleType shrink;
  shrink.scaleOutSpeed = -2;
  shrink.lifetime = 5000;
  auto a = launched(0, 0);
  plat::advanceParticle(a, shrink, 499);
  EXPECT_FALSE(plat::particleIsDone(a, shrink, 320, 480));
  plat::advanceParticle(a, shrink, 1);
  EXPECT_TRUE(plat::particleIsDone(a, shrink, 320, 480));

  ParticleType fast;
  fast.width = fast.height = 20;
  fast.lifetime = 5000;
  auto b = launched(-1000, 0);
  plat::advanceParticle(b, fast, 105);  // centre 5 points left of the screen: still shows
  EXPECT_FALSE(plat::particleIsDone(b, fast, 320, 480));
  fast.killOffscreen = true;
  EXPECT_FALSE(plat::particleIsDone(b, fast, 320, 480));
  plat::advanceParticle(b, fast, 10);
  EXPECT_TRUE(plat::particleIsDone(b, fast, 320, 480));
  fast.killOffscreen = false;
  EXPECT_FALSE(plat::particleIsDone(b, fast, 320, 480));
}

// [SECTION] emitters on the frame clock

class EmitterTest : public ::testing::Test {
 protected:
  testing_support::TempDir docs;
  std::unique_ptr<plat::Runtime> rt = testing_support::makeRuntime(docs.path());
  std::unique_ptr<ParticleSystem> ps = std::make_unique<ParticleSystem>(*rt);
  plat::ListenerId listener = rt->frameListeners.add([this](const plat::FrameEvent&) {
    if (ps) ps->update();
  });
  ~EmitterTest() override { rt->frameListeners.remove(listener); }

  void makeBurst(double rate, double duration, double lifetime, bool loop = false) {
    ParticleType t;
    t.image = "spark.png";
    t.speed = 100;
    t.lifetime = lifetime;
    ps->defineType("dot", t);
    ps->createEmitter("burst", 160, 240, 0, loop);
    ASSERT_TRUE(ps->attach("burst", plat::Attachment{"dot", rate, duration, 0}));
  }
};

TEST_F(EmitterTest, GivesBirthOnTimeAndStaysActiveWhileItsParticlesLive) {
  makeBurst(75, 300, 500);
  EXPECT_FALSE(ps->attach("burst", plat::Attachment{"nosuchtype", 1, 1, 0}));
  EXPECT_FALSE(ps->attach("nosuchemitter", plat::Attachment{"dot", 1, 1, 0}));
  EXPECT_FALSE(ps->isActive("burst"));
  ps->start("burst");
  EXPECT_TRUE(ps->isActive("burst"));
  frames(*rt, 1);
  EXPECT_EQ(ps->count("burst"), 2u);  // due at 0 and 13.3 ms
  frames(*rt, 30);                    // 500 ms
  EXPECT_FALSE(ps->isEmitting("burst"));
  EXPECT_TRUE(ps->isActive("burst")) << "its last particles still fly";
  EXPECT_GT(ps->count(), 0u);
  frames(*rt, 20);
  EXPECT_EQ(ps->count(), 0u);
  EXPECT_FALSE(ps->isActive("burst"));
  EXPECT_EQ(ps->layer(), nullptr) << "an idle system leaves nothing on the stage";
}

TEST_F(EmitterTest, EveryDueParticleIsBornEvenInALongFrame) {
  makeBurst(75, 300, 1000);
  ps->start("burst");
  rt->step(rt->now() + 400);           // one long frame
  EXPECT_EQ(ps->count("burst"), 23u);  // k × 13.3 ms before 300 ms: k = 0 … 22
  std::vector<double> ages;
  ps->forEachParticle([&](const plat::ParticleView& v) { ages.push_back(v.age); });
  ASSERT_EQ(ages.size(), 23u);
  EXPECT_NEAR(ages.front(), 400, 1e-9);
  EXPECT_NEAR(ages.back(), 400 - 22 * 1000.0 / 75, 1e-9);
}

TEST_F(EmitterTest, ALoopingEmitterStartsOverUntilStopped) {
  makeBurst(10, 200, 100, true);
  ps->start("burst");
  frames(*rt, 60);
  EXPECT_TRUE(ps->isEmitting("burst"));
  EXPECT_GT(ps->count(), 0u);
  ps->stop("burst");
  frames(*rt, 10);
  EXPECT_FALSE(ps->isActive("burst"));
}

TEST(ParticleEmitters, TheSameSeedGivesTheSameParticles) {
  auto run = [](uint64_t seed) {
    testing_support::TempDir d;
    auto r = testing_support::makeRuntime(d.path(), seed);
    ParticleSystem s(*r);
    ParticleType t;
    t.speed = 200;
    t.shape = plat::EmissionShape::disc;
    t.emissionRadius = 10;
    s.defineType("t", t);
    s.createEmitter("e", 100, 100);
    s.attach("e", plat::Attachment{"t", 100, 100, 0});
    s.start("e");
    for (int i = 0; i < 10; ++i) {
      r->advance(1000.0 / 60);
      s.update();
    }
    std::vector<double> xs;
    s.forEachParticle([&](const plat::ParticleView& v) { xs.push_back(v.x + 1000 * v.y); });
    return xs;
  };
  EXPECT_EQ(run(7), run(7));
  EXPECT_NE(run(7), run(8));
}

// The frame loop moves and ends its particles by the same rules as `advanceParticle` and
// `particleIsDone`, to the bit: a particle of each of the game's types (and of types that fade
// in or grow, or have no end fade), born at the emitter, read through the system after frames of
// uneven length (one of no time), is where the plain functions put it, looks the same, and ends
// in the same frame, by age, fading, shrinking or leaving the screen.
TEST_F(EmitterTest, ParticlesInTheLoopMoveAndEndExactlyAsThePlainFunctionsSay) {
  auto game = [](const char* name) {
    for (const auto& [n, t] : meriwen::particletypes()) {
      if (n == name) return t;
    }
    return ParticleType{};
  };
  ParticleType petal;  // turned by its weight
  petal.speed = 180;
  petal.speedChange = -1.5;
  petal.weight = 0.3;
  petal.faceMotion = true;
  petal.lifetime = 5000;
  ParticleType fadeIn = petal;  // grows and fades in, then ends by its lifetime
  fadeIn.alphaStart = 0.2;
  fadeIn.fadeOutSpeed = 1;
  fadeIn.scaleStart = 0.5;
  fadeIn.scaleOutSpeed = 0.5;
  fadeIn.killOffscreen = true;
  ParticleType brief = game("spark2");  // too short a life for an end fade
  brief.lifetime = 0.5;
  struct Case {
    const char* what;
    ParticleType type;
    double x, y, heading;
    bool offscreen;         // ends off the screen, before its lifetime
    double evenFrames = 0;  // ms of every frame, else frames of uneven length
  };
  const Case cases[] = {
      {"a petal turned by its weight", petal, 120, 200, 60, false},
      {"stars", game("sparks"), 120, 200, 60, false},
      {"stars leaving the screen", game("sparks"), 300, 200, 90, true},
      {"streaks", game("spark2"), 160, 240, 200, false},
      {"streaks ending at their lifetime to the bit", game("spark2"), 160, 240, 200, false, 20},
      {"streaks leaving the screen", game("spark2"), 20, 240, 270, true},
      {"rose petals", game("rose2"), 160, 100, 10, false},
      {"rose petals falling off the screen", game("rose2"), 160, 470, 150, true},
      {"a particle fading in and growing as it falls off the screen", fadeIn, 160, 240, 45, true},
      {"a particle too brief to fade", brief, 160, 240, 0, false},
  };
  constexpr double kPi = 3.14159265358979323846;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ParticleType t = c.type;
    t.spread = 0;  // straight along the emitter's heading
    t.shape = plat::EmissionShape::point;
    t.useEmitterRotation = true;
    ps = std::make_unique<ParticleSystem>(*rt);
    ps->defineType("t", t);
    ps->createEmitter("e", c.x, c.y, c.heading);
    ASSERT_TRUE(ps->attach("e", plat::Attachment{"t", 1, 1, 0}));  // one particle, at once
    ps->start("e");
    const double h = c.heading * kPi / 180;
    ParticleSystem::Particle p{};
    p.x = c.x;
    p.y = c.y;
    p.vx = std::sin(h) * t.speed;
    p.vy = -std::cos(h) * t.speed;
    p.rotation = t.faceMotion ? h * 180 / kPi : 0;
    p.cosr = t.faceMotion ? std::cos(h) : 1;
    p.sinr = t.faceMotion ? std::sin(h) : 0;
    double last = rt->now();
    const double frameMs[] = {1000.0 / 60, 1000.0 / 60, 40, 0, 1000.0 / 60, 5, 33};
    bool done = false;
    for (int frame = 0; frame < 1000 && !done; ++frame) {
      rt->step(rt->now() + (c.evenFrames > 0 ? c.evenFrames : frameMs[frame % 7]));
      plat::advanceParticle(p, t, rt->now() - last);
      last = rt->now();
      done = plat::particleIsDone(p, t, 320, 480);
      std::vector<plat::ParticleView> views;
      ps->forEachParticle([&](const plat::ParticleView& v) { views.push_back(v); });
      ASSERT_EQ(views.size(), done ? 0u : 1u) << "frame " << frame;
      if (done) break;
      const plat::ParticleView& v = views[0];
      EXPECT_EQ(v.x, p.x);
      EXPECT_EQ(v.y, p.y);
      EXPECT_EQ(v.age, p.age);
      EXPECT_EQ(v.rotation, p.rotation);
      EXPECT_EQ(v.alpha, p.alpha);
      EXPECT_EQ(v.scale, p.scale);
      EXPECT_EQ(v.color.r, p.color.r);
      EXPECT_EQ(v.color.b, p.color.b);
    }
    EXPECT_TRUE(done);
    EXPECT_EQ(p.age < t.lifetime, c.offscreen) << "ended at " << p.age << " ms";
    if (c.evenFrames > 0) {
      EXPECT_EQ(p.age, t.lifetime);
    }
    if (t.weight != 0) {
      EXPECT_GT(std::abs(p.rotation - c.heading), 1) << "its weight has turned it";
    }
    EXPECT_FALSE(ps->isActive("e"));
  }
}

TEST_F(EmitterTest, TheLayerStaysOnTopAndGoesWithTheSystem) {
  makeBurst(75, 300, 1000);
  ps->start("burst");
  frames(*rt, 1);
  auto layer = ps->layer();
  ASSERT_NE(layer, nullptr);
  auto later = rt->display.newGroup();  // put on the stage after the particles
  frames(*rt, 1);
  EXPECT_EQ(rt->stage()->child(rt->stage()->numChildren() - 1), layer);
  layer->removeSelf();  // somebody cleared the stage: the next frame draws on a new layer
  frames(*rt, 1);
  ASSERT_NE(ps->layer(), nullptr);
  EXPECT_NE(ps->layer(), layer);
  auto current = ps->layer();
  ps.reset();
  EXPECT_TRUE(current->isRemoved());
  plat::DrawList list;
  rt->buildFrame(list, plat::Viewport::letterbox(320, 480, 320, 480));  // nothing dangles
  frames(*rt, 2);
}

// [SECTION] the game's effects

class ParticlesModule : public ::testing::Test {
 protected:
  testing_support::TempDir docs;
  std::unique_ptr<plat::Runtime> rt = testing_support::makeRuntime(docs.path());
  std::unique_ptr<meriwen::Game> game =
      std::make_unique<meriwen::Game>(*rt, meriwen::GameOptions{});
  meriwen::Particles& particles() { return *game->particles; }
  plat::ParticleSystem& ps() { return game->particles->system(); }

  // How many particles fly within `r` points of (x, y).
  size_t near(double x, double y, double r) {
    size_t n = 0;
    ps().forEachParticle([&](const plat::ParticleView& v) {
      if (std::hypot(v.x - x, v.y - y) <= r) ++n;
    });
    return n;
  }
};

TEST_F(ParticlesModule, TypesAndPoolsAreTheGames) {
  for (const char* t : {"sparks", "spark2", "rose2"}) EXPECT_TRUE(ps().hasType(t)) << t;
  for (const char* e : {"powerup", "rosepop"}) {
    for (int i = 1; i <= 5; ++i) {
      const std::string name = e + std::to_string(i);
      EXPECT_TRUE(ps().hasEmitter(name)) << name;
      EXPECT_FALSE(ps().isActive(name)) << name;
    }
    EXPECT_FALSE(ps().hasEmitter(std::string(e) + "6"));
  }
  particles().spawnparticle("sleet", 1, 160, 240);  // no such effect
  particles().letitsnow();
  particles().stopsnow();
  frames(*rt, 1);
  EXPECT_EQ(ps().count(), 0u);
  EXPECT_EQ(ps().layer(), nullptr);
  // One powerup gives 23 stars and 23 streaks; one rosepop gives 5 petals.
  particles().spawnparticle("powerup", 5, 100, 100);
  particles().spawnparticle("rosepop", 1, 200, 300);
  rt->step(rt->now() + 300);
  size_t stars = 0, streaks = 0, petals = 0;
  ps().forEachParticle([&](const plat::ParticleView& v) {
    stars += v.type == "sparks";
    streaks += v.type == "spark2";
    petals += v.type == "rose2";
  });
  EXPECT_EQ(stars, 23u);
  EXPECT_EQ(streaks, 22u);  // the first streak lives 300 ms and is already gone
  EXPECT_EQ(petals, 5u);
}

TEST_F(ParticlesModule, SixSpecialsClearedAtOnceStartFiveSparkBursts) {
  game->level->jumpstart("3", 1);
  game->playLevel();  // the board drops into view
  meriwen::Level& level = *game->level;
  std::vector<plat::Point> where;
  for (int n = 1; n <= 6; ++n) {
    const int cell = level.board.cellAt(n + 1, 2 * n - 1);
    level.board.cell(cell).special = meriwen::Special::line;
    level.board.cell(cell).piece.special = meriwen::Special::line;
    where.push_back(level.candy(cell)->localToContent(0, 0));
    level.spawnsparks(level.candy(cell), "powerup", 5);
  }
  for (int i = 1; i <= 5; ++i) EXPECT_TRUE(ps().isActive("powerup" + std::to_string(i)));
  frames(*rt, 1);
  for (int n = 0; n < 5; ++n) EXPECT_GT(near(where[n].x, where[n].y, 10), 0u) << "burst " << n;
  EXPECT_EQ(near(where[5].x, where[5].y, 10), 0u) << "the sixth shows no sparks";
  EXPECT_EQ(ps().count(), 5u * ps().count("powerup1"));

  // Once the first bursts have ended their emitters serve again, first one first.
  frames(*rt, 150);
  EXPECT_EQ(ps().count(), 0u);
  for (int i = 1; i <= 5; ++i) EXPECT_FALSE(ps().isActive("powerup" + std::to_string(i)));
  particles().spawnparticle("powerup", 5, where[5].x, where[5].y);
  EXPECT_TRUE(ps().isActive("powerup1"));
  EXPECT_FALSE(ps().isActive("powerup2"));
  frames(*rt, 1);
  EXPECT_GT(near(where[5].x, where[5].y, 10), 0u);
}

TEST_F(ParticlesModule, ABusyPoolDropsRequestsUntilOneOfItsEmittersEnds) {
  for (int i = 0; i < 5; ++i) particles().spawnparticle("rosepop", 1, 50 + 40 * i, 200);
  frames(*rt, 1);
  particles().spawnparticle("rosepop", 1, 160, 400);  // dropped, not queued
  frames(*rt, 1);
  EXPECT_EQ(near(160, 400, 30), 0u);
  // Half a second on the emitters have long stopped emitting, but their petals still fly.
  frames(*rt, 30);
  EXPECT_FALSE(ps().isEmitting("rosepop1"));
  particles().spawnparticle("rosepop", 1, 160, 400);
  frames(*rt, 1);
  EXPECT_EQ(near(160, 400, 30), 0u);
  // Petals live a second: once the last of them is gone every emitter is free again.
  frames(*rt, 40);
  EXPECT_FALSE(ps().isActive("rosepop5"));
  particles().spawnparticle("rosepop", 1, 160, 400);
  frames(*rt, 1);
  EXPECT_GT(near(160, 400, 30), 0u);
}

TEST_F(ParticlesModule, TheGameLeavesNothingBehindOnTheStage) {
  const size_t listeners = rt->frameListeners.size();
  particles().spawnparticle("powerup", 5, 160, 240);
  frames(*rt, 2);
  auto layer = ps().layer();
  ASSERT_NE(layer, nullptr);
  game.reset();
  EXPECT_LT(rt->frameListeners.size(), listeners);
  EXPECT_TRUE(layer->isRemoved());
  frames(*rt, 5);  // the stage lives on without the game
}

// Every rose pop that shows petals plays "rose"; a dropped one is silent, and sparks are too.
class RosePop : public testing_support::ShellTest {};

TEST_F(RosePop, PlaysTheRoseSoundOnlyWhenPetalsShow) {
  game->keysound->preloadDefaults();
  auto roses = [&] {
    int n = 0;
    for (const plat::PlayRecord& r : mixer->history()) n += file(r) == "rose.ogg";
    return n;
  };
  meriwen::Particles& p = *game->particles;
  p.spawnparticle("powerup", 5, 100, 100);
  EXPECT_EQ(roses(), 0);
  for (int i = 0; i < 6; ++i) p.spawnparticle("rosepop", 1, 60 + 40 * i, 200);
  EXPECT_EQ(roses(), 5);
}

// [SECTION] how it looks

TEST(ParticlesOnScreen, SparksBurstOutAndPetalsDriftDown) {
  testing_support::TempDir docs;
  plat::RuntimeConfig cfg;
  cfg.resources = MERIWEN_ASSETS_DIR;
  cfg.documents = docs.path();
  cfg.quietLog = true;
  cfg.contentScale = 2;
  plat::HeadlessHost host(cfg);
  plat::Runtime& rt = host.runtime();
  meriwen::Game game(rt, meriwen::GameOptions{});
  game.level->jumpstart("3", 1);
  game.playLevel();
  frames(rt, 90);
  game.particles->spawnparticle("powerup", 5, 100, 250);
  game.particles->spawnparticle("rosepop", 1, 230, 330);
  frames(rt, 12);  // 200 ms: sparks in full flight, petals opening out
  const char* dir = std::getenv("MERIWEN_SHOTS");
  if (dir) host.screenshot((std::filesystem::path(dir) / "sparks-200ms.png").string());

  // The stars spread out around their burst, brighter than the board behind them.
  double reach = 0;
  game.particles->system().forEachParticle([&](const plat::ParticleView& v) {
    if (v.type == "sparks") reach = std::max(reach, std::hypot(v.x - 100, v.y - 250));
  });
  EXPECT_GT(reach, 40);
  EXPECT_LT(reach, 175);
  // Drawn where they fly and nowhere else: the frame differs from one without them only there.
  auto layer = game.particles->system().layer();
  ASSERT_NE(layer, nullptr);
  const plat::Pixmap with = host.render();
  layer->isVisible = false;
  const plat::Pixmap& without = host.render();
  int changedNear = 0, changedFar = 0;
  for (int y = 0; y < with.height; y += 2) {
    for (int x = 0; x < with.width; x += 2) {
      bool changed = false;
      for (int c = 0; c < 3; ++c) changed |= std::abs(with.at(x, y)[c] - without.at(x, y)[c]) > 40;
      if (!changed) continue;
      const double d = std::min(std::hypot(x / 2.0 - 100, y / 2.0 - 250),
                                std::hypot(x / 2.0 - 230, y / 2.0 - 330));
      (d < 120 ? changedNear : changedFar) += 1;
    }
  }
  layer->isVisible = true;
  EXPECT_GT(changedNear, 500);
  EXPECT_EQ(changedFar, 0);

  // Two thirds of a second later every petal has turned to fall.
  frames(rt, 40);
  if (dir) host.screenshot((std::filesystem::path(dir) / "sparks-870ms.png").string());
  int falling = 0, petals = 0;
  game.particles->system().forEachParticle([&](const plat::ParticleView& v) {
    if (v.type != "rose2") return;
    ++petals;
    falling += std::abs(v.rotation) > 90;
  });
  EXPECT_GT(petals, 0);
  EXPECT_EQ(falling, petals);
}

}  // namespace

// The start sequence, the jumpers' endless hop and the splash timeline.
#include "game/splash.h"

#include "app/gameconfig.h"
#include "modules/game.h"
#include "outreach/xad.h"
#include "platform/runtime.h"
#include "platform/sequence.h"
#include "screens/exitdialog.h"
#include "screens/mainscreen.h"
#include "sound/keysound.h"

namespace meriwen {

namespace {

// One of every board image, made once at 1 by 1 point so that every later screen finds its
// textures ready.
// clang-format off
constexpr std::array<const char*, 61> kPreloadImages = {
    "boneframe.png", "candya.png", "candya1.png", "candya2.png", "candyb.png", "candyb1.png",
    "candyb2.png", "candyc.png", "candyc1.png", "candyc2.png", "candyd.png", "candyd1.png",
    "candyd2.png", "candye.png", "candye1.png", "candye2.png", "candyf.png", "candyf1.png",
    "candyf2.png", "candyam.png", "candybm.png", "candycm.png", "candydm.png", "candyem.png",
    "candyfm.png", "jelly2.png", "twirl2.png", "ing.png", "voicecaption4.png",
    "colored_stars.png", "snow.png", "icing.png", "candyz.png", "key2.png", "net2.png",
    "spark.png", "smoke.png", "scarabshadow.png", "worm4.png", "worm3.png", "worm2.png",
    "worm1.png", "candyab.png", "candybb.png", "candycb.png", "candydb.png", "candyeb.png",
    "candyfb.png", "egga.png", "eggb.png", "eggc.png", "eggd.png", "egge.png", "eggf.png",
    "spring2.png", "dynamite2.png", "rosered.png", "key.png", "keyhole.png", "white_pop.png",
    "brown_pop.png"};
// clang-format on

// The characters of both glyph sheets, in sheet order.
constexpr const char* kCharset = "0123456789AaBCDEFGHIJKLMNOoPQRSTUuVWXYZ'*@():,$.!-%+?;#/_";

const plat::Color kGrey{0.6f, 0.6f, 0.6f, 1};

}  // namespace

Splash::Splash(Game& g) : game(g), tweens_(g.rt.tweens), timers_(g.rt.timers) {
  chick_ = std::make_unique<Jumper>(g.rt.tweens);
  candy_ = std::make_unique<Jumper>(g.rt.tweens);
}

Splash::~Splash() {
  // The runtime may outlive the game: nothing scheduled here may call back into it.
  plat::Runtime& rt = game.rt;
  rt.keyListeners.remove(keyListener_);
  tweens_.cancelAll();
  timers_.cancelAll();
  for (Jumper* j : {chick_.get(), candy_.get()}) {
    j->firstJump.cancel();
    j->tweens.cancelAll();
    if (j->group) rt.tweens.cancelAll(j->group.get());
  }
  if (texts_) texts_->removeSelf();
  if (preload_) preload_->removeSelf();
}

// [SECTION] start

void Splash::start() {
  loadingSteps(true);
  buildTexts();
  phase_ = Phase::running;
  timers_.add(game.rt.timers.performWithDelay(kCrossfadeAt, [this] { crossfade(); }));
}

void Splash::load() {
  loadingSteps(false);
  backdrop_->alpha = 1;
  phase_ = Phase::done;
}

void Splash::loadingSteps(bool withKeys) {
  if (loaded_) return;
  loaded_ = true;
  hideStatusBar();
  initAdvertising();
  logo_ = game.mainscreen->getLogoGroup();
  if (withKeys) registerKeys();
  preloadImages();
  game.keysound->preloadDefaults();
  registerFonts();
  buildLogo();
}

void Splash::initAdvertising() { game.xad->init(); }

void Splash::registerKeys() {
  game.rt.keyListeners.remove(keyListener_);
  keyListener_ = game.rt.keyListeners.add([this](const plat::KeyEvent& e) { return onKey(e); });
}

bool Splash::onKey(const plat::KeyEvent& e) {
  if (e.phase != plat::KeyPhase::up || (e.keyName != "back" && e.keyName != "menu")) return false;
  const AppConfig& cfg = game.gameconfig->getAppConfig();
  if (!cfg.modaled) {
    game.exitdialog->show();
  } else if (cfg.modaledwindow == Overlay::exitbox) {
    game.exitdialog->out();
  }
  return true;
}

void Splash::preloadImages() {
  plat::Display& d = game.rt.display;
  preload_ = d.newGroup();
  // Beneath every screen, level and panel, whenever they were made.
  game.rt.stage()->insert(0, preload_);
  // Decoded side by side on the decoder's threads, then taken in order here and below.
  std::vector<std::string> ahead(kPreloadImages.begin(), kPreloadImages.end());
  ahead.insert(ahead.end(), {"bg3.jpg", "font_Small3_White.png", "SmokyGlass_Big_Grey.png",
                             "logo.png", "pogostick.png"});
  d.prefetch(ahead);
  for (const char* name : kPreloadImages) d.newImage(preload_, name, 1, 1);
  backdrop_ = d.newImage(preload_, "bg3.jpg", 380, 820);
  backdrop_->x = 160;
  backdrop_->y = 240;
  backdrop_->alpha = 0.01;
}

void Splash::registerFonts() {
  plat::BitmapFonts& f = game.rt.fonts;
  f.registerCharset("FONT1", "font_Small3_White.png", "font_Small3_White", kCharset);
  f.setSpaceWidth("FONT1", 20);
  f.setOffsets("FONT1", {{U':', 4}, {U',', 14}, {U'.', 8}, {U'\'', -4}});
  f.registerCharset("FONT2", "SmokyGlass_Big_Grey.png", "SmokyGlass_Big_Grey", kCharset);
  f.setSpaceWidth("FONT2", 20);
  f.setOffsets("FONT2", {{U'\'', -10}});
  f.setScale("FONT2", 0.8);
}

void Splash::buildLogo() {
  plat::Display& d = game.rt.display;
  auto logo = d.newImage(logo_, "logo.png", 300, 60);
  logo->x = 160;
  logo->y = 100;
  buildJumper(*chick_, 280, "worm1.png");
  buildJumper(*candy_, 40, "candybb.png");
  game.gameconfig->setjumpers({chick_->group, candy_->group});
  game.gameconfig->togglejumpers(Switch::off);
  logo_->isVisible = false;
}

void Splash::buildTexts() {
  GameConfig& gc = *game.gameconfig;
  texts_ = game.rt.display.newGroup();
  gc.bitmapTextColor(texts_, "FONT1", kCredit, 160, 240, 0.5, kGrey);
  gc.bitmapTextColor(texts_, "FONT1", gc.getAppConfig().creditline, 160, 300, 0.4, kGrey);
}

// [SECTION] jumpers

void Splash::buildJumper(Jumper& j, double x, const std::string& figure) {
  plat::Display& d = game.rt.display;
  j.group = d.newGroup();
  j.group->x = x;
  j.group->y = j.y0;
  j.figure = d.newImage(j.group, figure, 50, 50);
  j.stick = d.newImage(j.group, "pogostick.png", 30, 30);
  j.stick->y = 18;
  j.spring = d.newImage(j.group, "spring2.png", 18, 35);
  j.spring->anchorY = 0;
  j.spring->y = 25;
  j.spring->yScale = 0.5;
  // The first hop comes after a moment of its own; this timer is no part of the splash's list
  // and outlives it.
  Jumper* jp = &j;
  j.firstJump = game.rt.timers.after(
      static_cast<double>(game.rt.random.random(3000, 4000)), [this, jp] { jump(*jp, 1); }, 1,
      j.group);
  logo_->insert(j.group);
}

void Splash::jump(Jumper& j, int step) {
  plat::Runtime& rt = game.rt;
  const double top = j.y0 - 60;
  j.step = step;
  // Each step moves the body with its parts and ends with the body, the longest of them.
  plat::Sequence hop(rt.tweens, j.group);
  switch (step) {
    case 1:  // crouch
      hop.to({.time = 200, .y = j.y0 + 25}).with(j.spring, {.time = 200, .yScale = 0.2});
      break;
    case 2: {  // launch
      const auto height = static_cast<double>(
          rt.random.random(static_cast<int64_t>(top), static_cast<int64_t>(top) + 20));
      const auto lift = static_cast<double>(rt.random.random(-25, -5));
      const auto lean = static_cast<double>(rt.random.random(-10, 10));
      hop.to({.time = 500, .y = height})
          .with(j.spring, {.time = 200, .yScale = 1.2})
          .with(j.figure, {.time = 200, .y = lift, .yScale = 1.2, .rotation = lean});
      break;
    }
    case 3:  // apex
      hop.to({.time = 300, .y = top - 20}).with(j.figure, {.time = 200, .y = 0.0, .yScale = 0.8});
      break;
    default:  // landing
      hop.to({.time = 300, .y = j.y0}).with(j.figure, {.time = 200, .yScale = 1.0});
      break;
  }
  Jumper* jp = &j;
  const bool lastStep = step >= 4;
  hop.call([this, jp, lastStep, next = lastStep ? 1 : step + 1] {
    if (lastStep) jp->tweens.clear();  // a new cycle: the list forgets the last one
    jump(*jp, next);
  });
  hop.start(j.tweens);
}

// [SECTION] timeline

void Splash::crossfade() {
  tweens_.add(game.rt.tweens.to(texts_, {.time = kCrossfadeMs, .alpha = 0.01}));
  plat::Sequence(game.rt.tweens, backdrop_)
      .to({.time = kCrossfadeMs, .alpha = 1.0})
      .call([this] {
        timers_.add(game.rt.timers.performWithDelay(kLogoAfterFade, [this] { logoEntrance(); }));
        timers_.add(game.rt.timers.performWithDelay(kEndAfterFade, [this] { finish(); }));
      })
      .start(tweens_);
}

void Splash::logoEntrance() {
  logo_->isVisible = true;
  logoRestY_ = logo_->y;
  logo_->y = -300;
  tweens_.add(game.rt.tweens.to(logo_, {.time = kLogoDropMs, .y = logoRestY_}));
}

void Splash::endTimeline() {
  game.rt.keyListeners.remove(keyListener_);
  keyListener_ = 0;
  tweens_.cancelAll();
  timers_.cancelAll();
  // The logo's drop ends at this very moment; it is cut off a frame early, so set it down
  // where it rests rather than a few points short.
  if (logo_->isVisible) logo_->y = logoRestY_;
  game.gameconfig->groupClean(texts_);
  texts_.reset();
}

void Splash::finish() {
  endTimeline();
  phase_ = Phase::done;
  game.gameconfig->openSettings();
  game.keysound->ambience();
  game.mainscreen->show();
}

void Splash::skip() {
  if (phase_ != Phase::running) return;
  endTimeline();
  backdrop_->alpha = 1;
  logo_->isVisible = false;
  phase_ = Phase::done;
  game.gameconfig->openSettings();
  game.keysound->ambience();
}

}  // namespace meriwen

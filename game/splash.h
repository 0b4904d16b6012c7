// The start of the game and its five-second splash (`game.splash`). The start sequence
// prepares what every later screen takes for granted — the preload group with one of every
// board image and the backdrop, the sound bank, the two bitmap fonts, the logo group with its
// two hopping jumpers — then plays the splash: the credit over a dark screen, a crossfade to
// the backdrop, the logo dropping in, and at 5 s the settings, the ambience and the main screen.
//
// Sections: [start] [jumpers] [timeline] [for tools and tests]
#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/bitmapfont.h"
#include "platform/image.h"
#include "platform/listeners.h"
#include "platform/timer.h"
#include "platform/tween.h"

namespace meriwen {

class Game;

// A hopping figure on a pogo stick: the figure, the stick and the spring in one group, and the
// tweens of the jump it is in.
struct Jumper {
  explicit Jumper(plat::Tweens& tweens) : tweens(tweens) {}
  plat::GroupRef group;
  std::shared_ptr<plat::Image> figure, stick, spring;
  double y0 = 200;  // the resting y; the top line is 60 points higher
  plat::TweenList tweens;
  plat::TimerHandle firstJump;
  int step = 0;  // the step of the cycle now running (1 crouch … 4 landing), 0 before the first
};

class Splash {
 public:
  explicit Splash(Game& game);
  ~Splash();
  Splash(const Splash&) = delete;
  Splash& operator=(const Splash&) = delete;
  Game& game;

  // [start] -------------------------------------------------------------------------------
  // The whole start sequence, then the splash timeline. Runs before the first frame.
  void start();
  // Only the loading steps (preload group, sounds, fonts, logo group) with the backdrop shown
  // at once: a level opened straight from the command line.
  void load();
  // Ends a running splash at once without the main screen (a level started from a script):
  // the settings are loaded and the ambience started as at the splash's end.
  void skip();

  enum class Phase { idle, running, done };
  Phase phase() const { return phase_; }
  bool running() const { return phase_ == Phase::running; }

  // Where the splash's texts stand and what they say.
  static constexpr const char* kCredit = "ORLENDAX IN HIS|SECRET LABORATORY";
  static constexpr double kCrossfadeAt = 1500, kCrossfadeMs = 1000;
  static constexpr double kLogoAfterFade = 500, kEndAfterFade = 2500, kLogoDropMs = 2000;

  // [for tools and tests] -----------------------------------------------------------------
  const plat::GroupRef& preloadGroup() const { return preload_; }
  const std::shared_ptr<plat::Image>& backdrop() const { return backdrop_; }
  const plat::GroupRef& textGroup() const { return texts_; }
  const Jumper& chickJumper() const { return *chick_; }
  const Jumper& candyJumper() const { return *candy_; }
  double logoRestY() const { return logoRestY_; }

 private:
  // [start]
  // The start sequence up to the splash texts; the splash's key handler only when it plays.
  void loadingSteps(bool withKeys);
  void hideStatusBar() {}  // the desktop has no status bar
  void initAdvertising();
  void registerKeys();
  bool onKey(const plat::KeyEvent& e);
  void preloadImages();
  void registerFonts();
  void buildLogo();
  void buildTexts();
  // [jumpers]
  void buildJumper(Jumper& j, double x, const std::string& figure);
  void jump(Jumper& j, int step);
  // [timeline]
  void crossfade();
  void logoEntrance();
  void finish();
  void endTimeline();

  Phase phase_ = Phase::idle;
  bool loaded_ = false;
  plat::GroupRef preload_, logo_, texts_;
  std::shared_ptr<plat::Image> backdrop_;
  std::unique_ptr<Jumper> chick_, candy_;
  plat::TweenList tweens_;
  plat::TimerList timers_;
  plat::ListenerId keyListener_ = 0;
  double logoRestY_ = 0;
};

}  // namespace meriwen

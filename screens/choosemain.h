// The module `choosemain`: the mode chooser. Five tilted tiles, one a difficulty mode with its
// name, a two-line description and an egg, bounce in; touching one slides the screen away and
// opens the level chooser on the first page of that mode. The home button and the back key
// lead to the main screen.
#pragma once

#include <cstdint>

#include <array>

#include "platform/display.h"
#include "platform/events.h"
#include "platform/timer.h"
#include "platform/tween.h"
#include "screens/screenkit.h"

namespace meriwen {

class Game;

class ChooseMain {
 public:
  explicit ChooseMain(Game& game);
  ~ChooseMain();
  ChooseMain(const ChooseMain&) = delete;
  ChooseMain& operator=(const ChooseMain&) = delete;
  Game& game;

  void show();
  void free();

  struct Mode {
    const char* key;      // the level engine's `levelmode`
    const char* caption;  // the tile's name
    const char* description;
    const char* egg;
  };
  static constexpr std::array<Mode, 5> kModes = {{
      {"1", "RELAXED MODE", "NO TIMER, NO BOMB|MINIMAL GAPS", "egga.png"},
      {"2", "EASY", "NO TIMER, NO BOMB", "eggb.png"},
      {"3", "MEDIUM", "STANDARD|NORMAL MODE", "eggc.png"},
      {"4", "HARD", "BUNNIER THAN USUAL", "eggf.png"},
      {"5", "EXPERT", "PERCEPTION PATTERN|INCARNATE", "egge.png"},
  }};
  static constexpr double kLeaveMs = 400;

  // [for tools and tests]
  bool shown() const { return keys_.active(); }
  const plat::GroupRef& group() const { return group_; }

 private:
  // What a control does: a mode's tile and the home button leave for their `exec`; the
  // promotion card's face and close button run theirs at once.
  enum class Control : uint8_t { leave, promotion };
  plat::TouchListener listener(Control what);
  bool onTouch(const plat::TouchEvent& e, Control what);
  bool onKey(const plat::KeyEvent& e);
  void buildTile(int n, const Mode& mode);
  void bounceIn(const plat::DisplayRef& o);
  // Slides the screen off to the left, then frees it and runs `next`.
  void leave(std::function<void()> next);
  int tilt(int range);  // a − b, each drawn from 1 to `range`

  plat::GroupRef group_;
  plat::TweenList tweens_;
  plat::TimerList timers_;
  screenkit::KeyHandler keys_;
};

}  // namespace meriwen

// The module `mainscreen`: the title screen and main menu. Above it the logo with its two
// hopping jumpers (the logo group, kept for the program's life); in the middle the play button
// that leads to the mode chooser; around it the sound switch, the exit icon, LIKE, MORE GAMES,
// ABOUT and HOW TO PLAY. While an overlay (exit dialog, about, how-to) is open, `modaled` is
// true and this screen swallows its touches; its back key opens or closes the exit dialog.
#pragma once

#include <cstdint>

#include <memory>

#include "app/names.h"
#include "platform/bitmapfont.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/image.h"
#include "platform/timer.h"
#include "platform/tween.h"
#include "screens/screenkit.h"

namespace meriwen {

class Game;

class MainScreen {
 public:
  explicit MainScreen(Game& game);
  ~MainScreen();
  MainScreen(const MainScreen&) = delete;
  MainScreen& operator=(const MainScreen&) = delete;
  Game& game;

  // The logo group, made on first use and kept for the program's life (`free` leaves it).
  plat::GroupRef getLogoGroup();
  void show();
  void free();

  // How long after showing the screen asks the promotions for a card.
  static constexpr double kPromotionDelayMs = 5000;

  // [for tools and tests]
  bool shown() const { return keys_.active(); }
  const plat::GroupRef& group() const { return group_; }
  const plat::GroupRef& socialGroup() const { return social_; }
  bool promotionPending() const;

 private:
  // What a control of the screen does (its display id names it for the driver).
  enum class Control : uint8_t {
    none,  // a decoration: not touchable
    play,
    speaker,
    about,
    howto,
    moregames,
    fb,
    exit,
    promotion,  // the promotion card's face or close button
  };
  plat::TouchListener listener(Control what);
  bool onTouch(const plat::TouchEvent& e, Control what);
  bool onKey(const plat::KeyEvent& e);
  void act(const plat::DisplayRef& control, Control what);
  void leave(const plat::DisplayRef& play);
  void promotionDue();
  void showSpeaker(Switch state);
  // A control of the screen group (or a decoration, `Control::none`), or a backed text.
  std::shared_ptr<plat::Image> image(const std::string& name, double size, double x, double y,
                                     const std::string& id, Control what);
  std::shared_ptr<plat::BitmapText> backedText(const std::string& text, double x, double y,
                                               const std::string& id, Control what);

  plat::GroupRef logo_, group_, social_;
  plat::TweenList tweens_, logoTweens_;
  plat::TimerList timers_;
  plat::TimerHandle promotionTimer_;
  screenkit::KeyHandler keys_;
  std::shared_ptr<plat::Image> speakOn_, speakOff_;
  plat::DisplayRef play_;
};

}  // namespace meriwen

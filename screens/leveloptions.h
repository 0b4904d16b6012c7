// The module `leveloptions`: the pause panel of a level, opened by the level's settings button
// or its back key while the level is played. While it is open the level's status reads
// "options" and its timer and bomb countdowns stand still. It goes back to play, or leaves the
// level for the main screen, the mode chooser or a fresh start of the same level; it switches
// all sound, the music while playing, the voice-over banners and the automatic hints (each
// saved at once); and it links to the maker's social page, other games and the rating page.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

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

class LevelOptions {
 public:
  explicit LevelOptions(Game& game);
  ~LevelOptions();
  LevelOptions(const LevelOptions&) = delete;
  LevelOptions& operator=(const LevelOptions&) = delete;
  Game& game;

  // Opens the panel over the level; `settings` is the level's settings button (group).
  void show(const plat::DisplayRef& settings);
  void free();
  // Opens the panel as the level's back key does, when a level is being played and the panel
  // is not open yet (the window lost its focus: the clocks stop until the player goes on).
  void pauseLevel();

  static constexpr double kSlideMs = 300, kLeaveDelayMs = 500;

  // [for tools and tests]
  bool open() const { return group_ && group_->numChildren() > 0; }
  const plat::GroupRef& group() const { return group_; }

 private:
  // What a control of the panel does (its display id names it for the driver).
  enum class Control : uint8_t {
    resume,
    home,
    level,
    restart,
    speaker,
    ambience,
    banner,
    hint,
    otherapp,
    fb,
    rate,
    promotion,  // the promotion card's face or close button: its own action
  };
  // A touch listener that acts as `what` on release.
  plat::TouchListener listener(Control what);
  bool onTouch(const plat::TouchEvent& e, Control what);
  void act(const plat::DisplayRef& c, Control what);
  // Back to play: the panel rises away and the level goes on.
  void close();
  // Out of the level: the panel rises, the level slides off to the left, then `action`.
  void leave(std::function<void()> action);
  // A toggle's two icons, the one for "on" shown when `state` is on.
  struct Toggle {
    std::shared_ptr<plat::Image> on, off;
    void show(Switch state) const;
  };
  Toggle toggle(const std::string& onImage, const std::string& offImage, double w, double h,
                double x, double y, const std::string& id, Control what, Switch state);
  std::shared_ptr<plat::Image> button(const std::string& image, double w, double h, double x,
                                      double y, const std::string& id, Control what);
  void label(const std::string& text, double x, double y);
  // Gives every label of the panel one size: the largest at which each fits its column.
  void sizeLabels();

  plat::GroupRef group_;
  plat::TweenList tweens_;
  plat::TimerList timers_;
  plat::DisplayRef settings_, dim_;
  Toggle sound_, music_, banner_, hint_;
  std::vector<std::shared_ptr<plat::BitmapText>> labels_;  // while the panel is built
  bool going_ = false;          // closing or leaving: no further button acts
  screenkit::KeyHandler keys_;  // back closes the panel; the keys walk its buttons
};

}  // namespace meriwen

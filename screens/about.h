// The module `about`: the about screen, an overlay above the main screen with the game's title
// and version, the maker, and links to the maker's web site, other games, the rating page, the
// social and microblog pages. While it is open `modaled` is true (and `modaledwindow` "about"),
// so the main screen below ignores its touches. The close button slides it away; the back key
// removes it at once.
#pragma once

#include <cstdint>

#include "platform/display.h"
#include "platform/events.h"
#include "platform/tween.h"
#include "screens/screenkit.h"

namespace meriwen {

class Game;

class About {
 public:
  explicit About(Game& game);
  ~About();
  About(const About&) = delete;
  About& operator=(const About&) = delete;
  Game& game;

  void display();
  void free();

  // [for tools and tests]
  bool open() const { return keys_.active(); }
  const plat::GroupRef& group() const { return group_; }

 private:
  // What a control of the overlay does (its display id names it for the driver).
  enum class Control : uint8_t { mainmenu, fb, website, otherapp, rate, twit, promotion };
  plat::TouchListener listener(Control what);
  bool onTouch(const plat::TouchEvent& e, Control what);
  bool onKey(const plat::KeyEvent& e);
  void act(const plat::DisplayObject& c, Control what);
  void close();

  plat::GroupRef group_;
  plat::TweenList tweens_;
  screenkit::KeyHandler keys_;
  plat::DisplayRef dim_;
  std::weak_ptr<plat::DisplayObject> pressed_;
};

}  // namespace meriwen

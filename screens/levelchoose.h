// The module `levelchoose`: the sixty levels of one mode in three pages of twenty (five columns
// by four rows). Unlocked levels show their number and their best score once completed; locked
// ones an empty tile that does not react. The arrows turn the pages with a sideways slide, the
// home button leads to the main screen, the back key to the mode chooser, and an unlocked tile
// starts its level. The progress is read afresh from the progress file for every page.
#pragma once

#include <string>

#include "platform/display.h"
#include "platform/events.h"
#include "platform/tween.h"
#include "screens/screenkit.h"

namespace meriwen {

class Game;

class LevelChoose {
 public:
  explicit LevelChoose(Game& game);
  ~LevelChoose();
  LevelChoose(const LevelChoose&) = delete;
  LevelChoose& operator=(const LevelChoose&) = delete;
  Game& game;

  // Shows page `page` (1 to 3) of mode `levelmode` ("1" to "5"), entering from the right
  // (`direction` "right") or the left.
  void show(const std::string& levelmode, int page, const std::string& direction);
  void free();

  static constexpr int kPages = 3, kPerPage = 20, kColumns = 5;
  static constexpr double kRestX = -5, kSlideMs = 200;
  // The header's name of a mode ("" for an unknown key).
  static std::string modeName(const std::string& levelmode);

  // [for tools and tests]
  bool shown() const { return keys_.active(); }
  bool ready() const { return ready_; }
  int page() const { return page_; }
  const std::string& levelmode() const { return levelmode_; }
  const plat::GroupRef& slideGroup() const { return slide_; }
  const plat::GroupRef& headerGroup() const { return header_; }

 private:
  bool onTouch(const plat::TouchEvent& e);
  bool onKey(const plat::KeyEvent& e);
  // Slides the page out (to the right for "left", else to the left), then frees the screen
  // and runs `next`.
  void leave(const std::string& kind, std::function<void()> next);
  void buildTiles();
  void buildHeader();

  plat::GroupRef slide_, header_;
  plat::TweenList tweens_;
  screenkit::KeyHandler keys_;
  bool ready_ = false;
  std::string levelmode_;
  int page_ = 1;
};

}  // namespace meriwen

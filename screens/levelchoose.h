// The module `levelchoose`: the sixty levels of one mode in three pages of twenty (five columns
// by four rows). Unlocked levels show their number and their best score once completed; locked
// ones an empty tile that does not react. The arrows turn the pages with a sideways slide, the
// home button leads to the main screen, the back key to the mode chooser, and an unlocked tile
// starts its level. The progress is read afresh from the progress file for every page.
#pragma once

#include <cstdint>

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

  // Where a page slides in from, and the other page out to.
  enum class Side : uint8_t { left, right };
  // Shows page `page` (1 to 3) of mode `levelmode` ("1" to "5"), entering from `from`.
  void show(const std::string& levelmode, int page, Side from);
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
  // What a control does: a level's tile starts it, an arrow turns to its page, the home button
  // leads to the main screen; the promotion card's face and close button run their `exec`.
  enum class Control : uint8_t { tile, arrow, home, promotion };
  plat::TouchListener listener(Control what);
  // `from`: where an arrow's page comes in from.
  bool onTouch(const plat::TouchEvent& e, Control what, Side from = Side::right);
  bool onKey(const plat::KeyEvent& e);
  // Slides the page out (to the right when the next one comes from the left, else to the
  // left), then frees the screen and runs `next`.
  void leave(Side next, std::function<void()> then);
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

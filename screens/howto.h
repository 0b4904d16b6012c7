// The module `howto`: the how-to pages, an overlay above the main screen that shows the
// twenty-one instruction images one at a time with NEXT and PREVIOUS. While it is open
// `modaled` is true (and `modaledwindow` "howto"). The close button slides it up and away; the
// back key removes it at once.
#pragma once

#include <cstdint>

#include <memory>
#include <string>

#include "platform/bitmapfont.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/timer.h"
#include "platform/tween.h"
#include "screens/screenkit.h"

namespace meriwen {

class Game;
struct HowToTexts;

class HowTo {
 public:
  explicit HowTo(Game& game);
  ~HowTo();
  HowTo(const HowTo&) = delete;
  HowTo& operator=(const HowTo&) = delete;
  Game& game;

  void show();
  void close();
  void free();

  static constexpr int kPages = 21;
  // The image of page `n` (1 to 21).
  static std::string pageImage(int n) { return "inspage" + std::to_string(n) + ".jpg"; }

  // [for tools and tests]
  bool open() const { return keys_.active(); }
  int page() const { return page_; }
  const plat::GroupRef& group() const { return group_; }

 private:
  // What a button does (its display id names it for the driver).
  enum class Control : uint8_t { next, previous, close };
  plat::TouchListener listener(Control what);
  bool onTouch(const plat::TouchEvent& e, Control what);
  bool onKey(const plat::KeyEvent& e);
  void showPage(int n);
  // The pages' texts, read once (null when howto.json cannot be used: said in the log).
  const HowToTexts* texts();

  plat::GroupRef group_;
  plat::TweenList tweens_;
  plat::TimerList timers_;
  screenkit::KeyHandler keys_;
  int page_ = 1;
  std::shared_ptr<plat::BitmapText> title_, next_, previous_;
  plat::DisplayRef image_;  // the page: its picture and its texts
  std::unique_ptr<HowToTexts> texts_;
  bool textsRead_ = false;
};

}  // namespace meriwen

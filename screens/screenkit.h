// Small pieces the menu screens share: how a pressed control grows and shrinks back, the web
// links that ask for the network first, and a screen's one key handler.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/events.h"
#include "platform/focus.h"
#include "platform/listeners.h"

namespace meriwen {

class Game;

namespace screenkit {

// A bitmap text made by the game's text helpers (it carries its creation scale).
bool isBitmapText(const plat::DisplayObject& o);
// A pressed control grows: a bitmap text to its own scale × `textFactor`, anything else to
// `otherScale`.
void grow(plat::DisplayObject& o, double textFactor = 1.3, double otherScale = 1.4);
// Back to its own scale (a bitmap text's creation scale, else 1).
void restore(plat::DisplayObject& o);

// Opens `url` when the network probe answers; when it cannot be opened, `fallback` (if any).
// Without network the player gets the "Notification" alert with `offline` and nothing opens.
void openOnline(Game& game, const std::string& url, const std::string& offline,
                const std::string& fallback = "");
// The store page to rate the game, after the same probe. The desktop has no store pop-up of its
// own, so a Nook build opens the same page as every other.
void openRatePage(Game& game, const std::string& offline);

// A screen's handler of the device keys: registered once (the earlier one is removed first)
// and removed with the screen; with it, once the screen is built, the keys' focus over the
// screen's controls (`focusOn`), which goes with the handler.
class KeyHandler {
 public:
  explicit KeyHandler(plat::KeyListeners& keys) : keys_(keys) {}
  ~KeyHandler() { remove(); }
  KeyHandler(const KeyHandler&) = delete;
  KeyHandler& operator=(const KeyHandler&) = delete;
  void set(std::function<bool(const plat::KeyEvent&)> fn) {
    remove();
    id_ = keys_.add(std::move(fn));
  }
  void remove() {
    keys_.remove(id_);
    id_ = 0;
    focus_.reset();
  }
  // The arrows, Tab and Enter walk and press the controls under `groups` (in drawing order).
  void focusOn(plat::Focus& focus, std::vector<plat::GroupRef> groups) {
    focus_.emplace(focus);
    focus_->follow(std::move(groups));
  }
  bool active() const { return id_ != 0; }

 private:
  plat::KeyListeners& keys_;
  plat::ListenerId id_ = 0;
  std::optional<plat::FocusScope> focus_;
};

// Whether a key event is the release of "back" or "menu", the one the screens act on.
inline bool isBackRelease(const plat::KeyEvent& e) {
  return e.phase == plat::KeyPhase::up && (e.keyName == "back" || e.keyName == "menu");
}

}  // namespace screenkit
}  // namespace meriwen

// Keyboard and gamepad focus: which control of the screen the keys act on, and the ring drawn
// round it. A screen, panel or dialog declares its focusable controls in a `FocusScope`, in the
// order Tab walks them; the newest scope that has a control to offer is the one the keys move
// in (scopes made `above` come before every other: the platform's alerts). Arrows move to the
// nearest control that way, Tab and Shift+Tab to the next and previous one, and Enter or Space
// press the focused control: its touch listener gets the press at once and the release when
// the key comes up, exactly what a click at its centre gives it.
//
// The ring is hidden until a navigation key is used (the first one only shows it) and hides
// again at the next touch, so a mouse player sees nothing of it. A scope may take the keys
// itself (a board cursor) and say where the ring goes.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/events.h"
#include "platform/geometry.h"

namespace plat {

class Focus;
class TouchDispatcher;
class RoundedRectShape;
struct DrawContext;

// The key names the hosts send for navigation, from the keyboard and a gamepad alike.
namespace navkeys {
inline constexpr const char* up = "up";
inline constexpr const char* down = "down";
inline constexpr const char* left = "left";
inline constexpr const char* right = "right";
inline constexpr const char* next = "tab";
inline constexpr const char* previous = "backtab";  // Shift+Tab
inline constexpr const char* enter = "enter";       // Return, keypad Enter, a gamepad's A
inline constexpr const char* space = "space";
}  // namespace navkeys

enum class FocusMove { none, next, previous, up, down, left, right };

// The move a key name asks for (`none` for any other key).
FocusMove focusMoveOf(const std::string& keyName);
// Whether a key name presses the focused control (Enter, Space).
bool isActivateKey(const std::string& keyName);

// The candidate to go to from `from` in direction `move` (up, down, left or right): the nearest
// whose centre lies that way and no further off to the side than along the move, a candidate in
// the current one's row or column counted nearer than one off to the side; ties go to the
// earlier. -1 when none lies that way.
int pickDirectional(const Bounds& from, const std::vector<Bounds>& candidates, FocusMove move);

class FocusScope {
 public:
  // `above`: offered the keys before every scope that is not (an alert over the game).
  explicit FocusScope(Focus& focus, bool above = false);
  ~FocusScope();
  FocusScope(const FocusScope&) = delete;
  FocusScope& operator=(const FocusScope&) = delete;

  // The controls in Tab order (a null one is skipped); makes this the newest scope, and the
  // focus starts again at the first control that can take it.
  void set(std::vector<DisplayRef> controls);
  // The controls are whatever the groups hold now, in drawing order: every object under them
  // with a touch listener and an id or a type (what a script's dump lists as controls), so
  // that controls added later (a promotion card, a new page of tiles) join by themselves.
  // Makes this the newest scope, as `set` does.
  void follow(std::vector<GroupRef> groups);
  // One more control at the end of the order (the scope keeps its place among the others).
  void add(const DisplayRef& control);
  // No controls: the keys go past this scope until it is set again.
  void clear();

  // A scope that takes the navigation keys itself (a board's cursor). `key` is offered each
  // navigation key while the scope is the active one (true: handled); `ring` says where the
  // ring goes (none: no ring); `shown` hears when the keys are taken up or the mouse used.
  struct Own {
    std::function<bool(const KeyEvent&)> key;
    std::function<std::optional<Bounds>()> ring;
    std::function<void(bool)> shown;
  };
  void setOwn(Own own);

  // The focused control of this scope (null when it is not the active scope or has none).
  DisplayRef focused() const;
  // Moves the focus to `control` (one of this scope's).
  void focus(const DisplayRef& control);
  const std::vector<std::weak_ptr<DisplayObject>>& controls() const { return controls_; }

 private:
  friend class Focus;
  Focus& owner_;
  bool above_;
  uint64_t order_ = 0;  // when it was last made the newest (0: not a scope the keys go to)
  std::vector<std::weak_ptr<DisplayObject>> controls_;
  std::vector<std::weak_ptr<Group>> follow_;
  std::weak_ptr<DisplayObject> last_;  // focused when the scope was last the active one
  Own own_;
  bool hasOwn_ = false;
};

class Focus {
 public:
  // `stage` and `overlay`: the roots a focusable control must be drawn under.
  Focus(TouchDispatcher& touch, GroupRef stage, GroupRef overlay);
  ~Focus();
  Focus(const Focus&) = delete;
  Focus& operator=(const Focus&) = delete;

  // A key from a host or a script: true when the focus used it (navigation and Enter/Space
  // while some scope has a control or takes keys itself); other keys go on to the listeners.
  bool key(const KeyEvent& ev);
  // A touch came (the mouse): the ring hides until the next navigation key.
  void touched();
  // Once a frame, after the tweens: the ring follows its control (which may move or go).
  void update();
  // The ring's picture, drawn above everything (nothing while it is hidden).
  void emit(DrawContext& ctx, const Affine& view) const;

  // Whether the keys are in use (the ring shows).
  bool shown() const { return shown_; }
  // The focused control, or null.
  DisplayRef focused() const;
  // Where the ring stands now, in content points (empty while hidden).
  Bounds ring() const;

  // Whether an object can take the focus now: it listens to touches and is shown (it and every
  // group it is in visible, not transparent, not removed, and on the stage or the overlay).
  bool focusable(const DisplayObject& o) const;
  // The touch id the keys press controls with (the mouse is touch 0).
  static constexpr int kKeyTouch = -1;

 private:
  friend class FocusScope;
  void enrol(FocusScope* s);
  void leave(FocusScope* s);
  FocusScope* active() const;
  // The active scope's focusable controls, in order.
  std::vector<DisplayRef> candidates(const FocusScope& s) const;
  void move(FocusMove m);
  void press();
  void release();
  void cancelPress();
  void setShown(bool on);
  void place();

  TouchDispatcher& touch_;
  GroupRef stage_, overlay_;
  std::vector<FocusScope*> scopes_;
  uint64_t nextOrder_ = 1;
  bool shown_ = false;
  const FocusScope* scope_ = nullptr;  // the scope `current_` belongs to
  std::weak_ptr<DisplayObject> current_;
  std::weak_ptr<DisplayObject> pressed_;
  bool swallowUp_ = false;  // the key that only showed the ring: its release does nothing
  Bounds placed_;           // where the ring was last placed
  GroupRef ring_;
  std::shared_ptr<RoundedRectShape> outer_, inner_;
};

}  // namespace plat

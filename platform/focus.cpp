// The focus model: scopes of controls, moves between them, presses, the ring.
#include "platform/focus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/drawlist.h"
#include "platform/shapes.h"
#include "platform/touch.h"

namespace plat {

// [SECTION] keys and the directional pick

FocusMove focusMoveOf(const std::string& k) {
  if (k == navkeys::up) return FocusMove::up;
  if (k == navkeys::down) return FocusMove::down;
  if (k == navkeys::left) return FocusMove::left;
  if (k == navkeys::right) return FocusMove::right;
  if (k == navkeys::next) return FocusMove::next;
  if (k == navkeys::previous) return FocusMove::previous;
  return FocusMove::none;
}

bool isActivateKey(const std::string& k) { return k == navkeys::enter || k == navkeys::space; }

namespace {

struct Axis {
  double along;  // how far the candidate lies in the direction of the move (centre to centre)
  double aside;  // the gap between the two across the move (0 when they overlap there)
};

// Works on centres along the move and on edges across it. With `a` at 0..10 both ways and `b` at x
// 20..30, y 14..24, a move right gives along = 25 - 5 = 20 and aside = 14 - 10 = 4; had their rows
// overlapped, both differences would be negative and aside 0.
Axis measure(const Bounds& a, const Bounds& b, FocusMove m) {
  const double ax = (a.xMin + a.xMax) / 2, ay = (a.yMin + a.yMax) / 2;
  const double bx = (b.xMin + b.xMax) / 2, by = (b.yMin + b.yMax) / 2;
  const bool horizontal = m == FocusMove::left || m == FocusMove::right;
  // y grows downwards, so down counts as positive like right; left and up flip the sign, and
  // `along` is positive for whatever lies that way.
  const double sign = (m == FocusMove::right || m == FocusMove::down) ? 1 : -1;
  const double along = sign * (horizontal ? bx - ax : by - ay);
  const double aside = horizontal ? std::max({0.0, b.yMin - a.yMax, a.yMin - b.yMax})
                                  : std::max({0.0, b.xMin - a.xMax, a.xMin - b.xMax});
  return {along, aside};
}

}  // namespace

int pickDirectional(const Bounds& from, const std::vector<Bounds>& candidates, FocusMove move) {
  if (move != FocusMove::up && move != FocusMove::down && move != FocusMove::left &&
      move != FocusMove::right) {
    return -1;
  }
  int best = -1;
  double bestScore = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < candidates.size(); ++i) {
    const Bounds& c = candidates[i];
    // Skipped rather than left out by the caller, so the returned index still fits the caller's
    // list; move() blanks the current control this way.
    if (c.empty) continue;
    const Axis d = measure(from, c, move);
    // Not that way (or the same place), or more across the move than along it.
    if (d.along < 1 || d.aside > d.along) continue;
    // Off to the side counts three times its distance: the row or column the player looks
    // along comes first.
    const double score = d.along + 3 * d.aside;
    // For example, along 20 with aside 4 scores 32, and loses to a control straight ahead at 30.
    // The strict comparison keeps the earlier of two equals.
    if (score < bestScore) {
      bestScore = score;
      best = static_cast<int>(i);
    }
  }
  return best;
}

// [SECTION] scopes

FocusScope::FocusScope(Focus& focus, bool above) : owner_(focus), above_(above) {
  owner_.enrol(this);
}

FocusScope::~FocusScope() { owner_.leave(this); }

void FocusScope::set(std::vector<DisplayRef> controls) {
  controls_.clear();
  follow_.clear();
  for (const DisplayRef& c : controls) {
    if (c) controls_.push_back(c);
  }
  last_.reset();
  // The counter starts at 1, so an order of 0 stays free to mean a scope that takes no keys.
  order_ = owner_.nextOrder_++;
  // With no scope current, the next update() sees a change of scope and chooses a focus anew;
  // `last_` is empty by then, so it takes the first candidate.
  if (owner_.scope_ == this) owner_.scope_ = nullptr;  // starts again at the first
}

// set({}) has to come first: it takes the new place in the order, but it also empties `follow_`.
void FocusScope::follow(std::vector<GroupRef> groups) {
  set({});
  for (const GroupRef& g : groups) {
    if (g) follow_.push_back(g);
  }
}

void FocusScope::add(const DisplayRef& control) {
  if (!control) return;
  controls_.push_back(control);
  // Only a scope that was never set, or was cleared, takes a new place here; otherwise adding a
  // control would lift it over newer scopes.
  if (order_ == 0) order_ = owner_.nextOrder_++;
}

void FocusScope::clear() {
  controls_.clear();
  follow_.clear();
  last_.reset();
  order_ = 0;
  if (owner_.scope_ == this) {
    // While the scope is still current, a control held down by the key is told its touch is
    // cancelled, instead of waiting for a release.
    owner_.cancelPress();
    owner_.scope_ = nullptr;
    owner_.current_.reset();
  }
}

void FocusScope::setOwn(Own own) {
  own_ = std::move(own);
  // Without a `key` handler the scope counts by its controls alone, whatever else `own` holds.
  hasOwn_ = static_cast<bool>(own_.key);
  order_ = owner_.nextOrder_++;
}

DisplayRef FocusScope::focused() const {
  return owner_.scope_ == this ? owner_.current_.lock() : nullptr;
}

// In a scope that is not current this is only remembered: update() goes to it when the scope comes
// up, if it is still among the candidates.
void FocusScope::focus(const DisplayRef& control) {
  last_ = control;
  if (owner_.scope_ == this) owner_.current_ = control;
}

// [SECTION] the focus

Focus::Focus(TouchDispatcher& touch, GroupRef stage, GroupRef overlay)
    : touch_(touch), stage_(std::move(stage)), overlay_(std::move(overlay)) {}

// Every scope belongs to something the runtime outlives (a module of its game, its alerts).
Focus::~Focus() = default;

void Focus::enrol(FocusScope* s) { scopes_.push_back(s); }

void Focus::leave(FocusScope* s) {
  if (scope_ == s) {
    cancelPress();
    scope_ = nullptr;
    current_.reset();
  }
  // Scopes are held as raw pointers, so a dying one must go from the list before active() or
  // setShown() walks it again.
  std::erase(scopes_, s);
}

bool Focus::focusable(const DisplayObject& o) const {
  if (!o.touchListener) return false;
  const DisplayObject* at = &o;
  double alpha = 1;
  // Climbs to the topmost parent, so one hidden or removed group, or an alpha of 0 on the way,
  // rules the control out. A tree that is not attached ends at some other root and fails the last
  // test.
  while (true) {
    if (at->isRemoved() || !at->isVisible) return false;
    alpha *= at->alpha;
    const GroupRef up = at->parent();
    if (!up) break;
    at = up.get();
  }
  return alpha > 0 && (at == stage_.get() || at == overlay_.get());
}

namespace {

void gather(const DisplayRef& o, std::vector<DisplayRef>& out) {
  // A hidden group hides its whole subtree, so nothing below it is visited. Transparency and the
  // groups further up are left to focusable(), which candidates() asks afterwards.
  if (o->isRemoved() || !o->isVisible) return;
  if (o->touchListener && (!o->id.empty() || !o->type.empty())) out.push_back(o);
  if (o->isGroup()) {
    for (const DisplayRef& c : static_cast<const Group&>(*o).children()) gather(c, out);
  }
}

}  // namespace

// Worked out afresh at each call from weak references, so controls that have died, hidden or
// joined a followed group are accounted for without any notice. Followed groups come before the
// controls given one by one.
std::vector<DisplayRef> Focus::candidates(const FocusScope& s) const {
  std::vector<DisplayRef> out;
  for (const auto& wg : s.follow_) {
    const GroupRef g = wg.lock();
    if (!g) continue;
    std::vector<DisplayRef> found;
    gather(g, found);
    for (DisplayRef& c : found) {
      if (focusable(*c)) out.push_back(std::move(c));
    }
  }
  for (const auto& w : s.controls_) {
    DisplayRef c = w.lock();
    if (c && focusable(*c)) out.push_back(std::move(c));
  }
  return out;
}

FocusScope* Focus::active() const {
  FocusScope* best = nullptr;
  for (FocusScope* s : scopes_) {
    if (s->order_ == 0) continue;
    // `above` decides first, then the newer order: an `above` scope of order 3 beats a plain one
    // of order 7, while between two plain scopes 7 beats 3.
    if (best && (best->above_ != s->above_ ? best->above_ : best->order_ > s->order_)) continue;
    // A scope whose controls are all hidden is passed over, and the keys fall to the next one. One
    // with its own handler needs no controls.
    if (s->hasOwn_ || !candidates(*s).empty()) best = s;
  }
  return best;
}

DisplayRef Focus::focused() const { return shown_ ? current_.lock() : nullptr; }

bool Focus::key(const KeyEvent& ev) {
  const FocusMove m = focusMoveOf(ev.keyName);
  const bool activate = isActivateKey(ev.keyName);
  if (m == FocusMove::none && !activate) return false;
  FocusScope* s = active();
  if (!s) return false;
  if (s->hasOwn_) {
    // Here the first key is not spent on showing the ring: the handler gets it at once, and its
    // answer says whether the key was used.
    if (!shown_) setShown(true);
    scope_ = s;
    current_.reset();
    return s->own_.key(ev);
  }
  if (ev.phase == KeyPhase::up) {
    // The release of an arrow or Tab does nothing but still counts as used.
    if (activate && !swallowUp_) release();
    if (activate) swallowUp_ = false;
    return true;
  }
  // Down (repeats included).
  if (!shown_ || scope_ != s) {
    const bool wasShown = shown_;
    setShown(true);
    // Must follow setShown(true), as update() does nothing while the ring is hidden. If only the
    // scope had changed, the key goes on to act in the new one.
    update();
    // The first key only shows where the focus is.
    if (!wasShown) {
      swallowUp_ = activate;
      return true;
    }
  }
  if (activate) {
    press();
  } else {
    move(m);
  }
  return true;
}

void Focus::move(FocusMove m) {
  FocusScope* s = active();
  if (!s) return;
  // Moving away while Enter is held cancels that press, so the later key up finds nothing to
  // release.
  cancelPress();
  const std::vector<DisplayRef> list = candidates(*s);
  if (list.empty()) return;
  const DisplayRef cur = current_.lock();
  const auto at = std::find(list.begin(), list.end(), cur);
  DisplayRef to;
  if (at == list.end()) {
    to = list.front();
  } else if (m == FocusMove::next || m == FocusMove::previous) {
    const auto i = static_cast<size_t>(at - list.begin());
    const size_t n = list.size();
    // Wraps at both ends: of 3 controls, next from 2 is 0 and previous from 0 is (0 + 3 - 1) % 3 =
    // 2. Adding `n` first keeps the unsigned index from going below zero.
    to = list[m == FocusMove::next ? (i + 1) % n : (i + n - 1) % n];
  } else {
    std::vector<Bounds> bounds;
    bounds.reserve(list.size());
    for (const DisplayRef& c : list) bounds.push_back(c == cur ? Bounds{} : c->contentBounds());
    const int pick = pickDirectional(cur->contentBounds(), bounds, m);
    to = pick >= 0 ? list[static_cast<size_t>(pick)] : cur;
  }
  scope_ = s;
  current_ = to;
  s->last_ = to;
  place();
}

namespace {

// The key's touch at the middle of control `c`, as a click there would be.
TouchEvent keyTouch(const DisplayObject& c, TouchPhase phase) {
  const Bounds b = c.contentBounds();
  TouchEvent ev;
  ev.phase = phase;
  ev.x = (b.xMin + b.xMax) / 2;
  ev.y = (b.yMin + b.yMax) / 2;
  ev.id = Focus::kKeyTouch;
  return ev;
}

}  // namespace

void Focus::press() {
  cancelPress();
  const DisplayRef c = current_.lock();
  if (!c || !focusable(*c)) return;
  // Set before the touch goes out, so that a listener which clears its own scope has cancelPress()
  // find the press.
  pressed_ = c;
  touch_.deliver(c, keyTouch(*c, TouchPhase::began));
}

// The release goes to the control that got the press, even if the focus has moved since.
// `pressed_` is emptied before delivery, so a listener that causes a cancel does not get a second
// ending.
void Focus::release() {
  const DisplayRef c = pressed_.lock();
  pressed_.reset();
  if (!c || c->isRemoved()) return;
  touch_.deliver(c, keyTouch(*c, TouchPhase::ended));
}

void Focus::cancelPress() {
  const DisplayRef c = pressed_.lock();
  pressed_.reset();
  if (!c || c->isRemoved()) return;
  TouchEvent ev;
  ev.phase = TouchPhase::cancelled;
  ev.x = ev.y = -1000;
  ev.id = kKeyTouch;
  touch_.deliver(c, ev);
}

void Focus::touched() {
  if (shown_) setShown(false);
}

void Focus::setShown(bool on) {
  shown_ = on;
  if (!on) cancelPress();
  // Every scope with a handler hears this, active or not, and may hear true twice running, as
  // key() also calls it on a change of scope. A handler must not make or destroy scopes, since
  // that changes the list being walked.
  for (FocusScope* s : scopes_) {
    if (s->hasOwn_ && s->own_.shown) s->own_.shown(on);
  }
}

void Focus::update() {
  if (!shown_) return;
  FocusScope* s = active();
  if (!s) {
    scope_ = nullptr;
    current_.reset();
    return;
  }
  if (s->hasOwn_) {
    scope_ = s;
    current_.reset();
    place();
    return;
  }
  const DisplayRef cur = current_.lock();
  if (s != scope_) {
    // Another scope came up: its last focused control, else its first.
    cancelPress();
    scope_ = s;
    const DisplayRef last = s->last_.lock();
    const std::vector<DisplayRef> list = candidates(*s);
    DisplayRef to = last && std::find(list.begin(), list.end(), last) != list.end()
                        ? last
                        : (list.empty() ? nullptr : list.front());
    current_ = to;
    s->last_ = to;
  } else if (!cur || !focusable(*cur)) {
    // The control went or hid (a switch shows its other picture in the same place): the
    // nearest one to where the ring was.
    const std::vector<DisplayRef> list = candidates(*s);
    DisplayRef to;
    double best = std::numeric_limits<double>::infinity();
    const double rx = (placed_.xMin + placed_.xMax) / 2, ry = (placed_.yMin + placed_.yMax) / 2;
    for (const DisplayRef& c : list) {
      const Bounds b = c->contentBounds();
      // With no earlier place every distance is 0 and the first control wins. Otherwise, from a
      // ring centred at (100, 100), a control at (130, 140) is 50 away and beats one at (100,
      // 160), 60 away.
      const double d =
          placed_.empty ? 0 : std::hypot((b.xMin + b.xMax) / 2 - rx, (b.yMin + b.yMax) / 2 - ry);
      if (d < best) {
        best = d;
        to = c;
      }
    }
    current_ = to;
    s->last_ = to;
  }
  place();
}

Bounds Focus::ring() const {
  if (!shown_ || !ring_ || !ring_->isVisible) return Bounds{};
  const double pad = 3;
  // Takes off the 3 points place() adds on each side: a control 40 wide centred at x = 100 has an
  // outer stroke 46 wide, and this gives 80 to 120 again.
  return Bounds::of(outer_->x - outer_->width / 2 + pad, outer_->y - outer_->height / 2 + pad,
                    outer_->x + outer_->width / 2 - pad, outer_->y + outer_->height / 2 - pad);
}

void Focus::place() {
  Bounds b;
  if (scope_ && scope_->hasOwn_) {
    if (scope_->own_.ring) {
      if (auto r = scope_->own_.ring()) b = *r;
    }
  } else if (const DisplayRef c = current_.lock()) {
    b = c->contentBounds();
  }
  if (!ring_) {
    // Two strokes, dark outside and light inside, so the ring reads on any backdrop.
    ring_ = Group::create();
    outer_ = RoundedRectShape::create(10, 10, 9);
    outer_->setFillColor(0, 0, 0, 0);
    outer_->setStrokeColor(0.22f, 0.05f, 0.3f, 0.9f);
    outer_->strokeWidth = 4;
    inner_ = RoundedRectShape::create(10, 10, 7);
    inner_->setFillColor(0, 0, 0, 0);
    inner_->setStrokeColor(1, 0.9f, 0.3f, 1);
    inner_->strokeWidth = 2;
    ring_->insert(outer_);
    ring_->insert(inner_);
  }
  ring_->isVisible = !b.empty;
  if (b.empty) return;
  // Kept only for a real place, so update() can still measure from the last spot after a control
  // has gone.
  placed_ = b;
  const double cx = (b.xMin + b.xMax) / 2, cy = (b.yMin + b.yMax) / 2;
  outer_->x = inner_->x = cx;
  outer_->y = inner_->y = cy;
  outer_->width = b.width() + 6;
  outer_->height = b.height() + 6;
  inner_->width = b.width() + 2;
  inner_->height = b.height() + 2;
}

void Focus::emit(DrawContext& ctx, const Affine& view) const {
  if (!shown_ || !ring_ || !ring_->isVisible) return;
  // The ring is in neither the stage nor the overlay, so its own transform is applied here.
  ring_->emit(ctx, view * ring_->localTransform(), 1);
}

}  // namespace plat

// Touch hit testing and dispatch.
#include "platform/touch.h"

#include <algorithm>

namespace plat {

void TouchDispatcher::setFocus(const DisplayRef& obj, int touchId) {
  if (obj && !obj->isRemoved()) {
    focus_[touchId] = obj;
  } else {
    focus_.erase(touchId);
  }
}

DisplayRef TouchDispatcher::focus(int touchId) const {
  auto it = focus_.find(touchId);
  if (it == focus_.end()) return nullptr;
  DisplayRef o = it->second.lock();
  if (!o || o->isRemoved()) return nullptr;
  return o;
}

namespace {

// Whether (px, py) lies in the content bounds of a leaf whose parent maps to content points by
// `w`: what `(w * o.localTransform()).applyBounds(o.localBounds()).contains(px, py)` answers, to
// the bit (the same products and sums in the same order), with the vertical half worked out
// only when the horizontal one passes: most leaves a touch tests lie beside it.
bool leafHit(const Affine& w, const DisplayObject& o, double px, double py) {
  const Bounds lb = o.localBounds();
  if (lb.empty) return false;
  const Affine l = o.localTransform();
  const double a = w.a * l.a + w.c * l.b, b = w.b * l.a + w.d * l.b;
  const double c = w.a * l.c + w.c * l.d, tx = w.a * l.tx + w.c * l.ty + w.tx;
  if (b == 0 && c == 0) {
    // No turn: two opposite corners.
    const double x0 = a * lb.xMin + c * lb.yMin + tx, x1 = a * lb.xMax + c * lb.yMax + tx;
    if (!(px >= std::min(x0, x1) && px <= std::max(x0, x1))) return false;
    const double d = w.b * l.c + w.d * l.d, ty = w.b * l.tx + w.d * l.ty + w.ty;
    const double y0 = b * lb.xMin + d * lb.yMin + ty, y1 = b * lb.xMax + d * lb.yMax + ty;
    return py >= std::min(y0, y1) && py <= std::max(y0, y1);
  }
  // Turned: the four corners, gathered as `Bounds::add` does.
  const double xs[4] = {a * lb.xMin + c * lb.yMin + tx, a * lb.xMax + c * lb.yMin + tx,
                        a * lb.xMin + c * lb.yMax + tx, a * lb.xMax + c * lb.yMax + tx};
  double lo = xs[0], hi = xs[0];
  for (int i = 1; i < 4; ++i) {
    lo = std::min(lo, xs[i]);
    hi = std::max(hi, xs[i]);
  }
  if (!(px >= lo && px <= hi)) return false;
  const double d = w.b * l.c + w.d * l.d, ty = w.b * l.tx + w.d * l.ty + w.ty;
  const double ys[4] = {b * lb.xMin + d * lb.yMin + ty, b * lb.xMax + d * lb.yMin + ty,
                        b * lb.xMin + d * lb.yMax + ty, b * lb.xMax + d * lb.yMax + ty};
  lo = hi = ys[0];
  for (int i = 1; i < 4; ++i) {
    lo = std::min(lo, ys[i]);
    hi = std::max(hi, ys[i]);
  }
  return py >= lo && py <= hi;
}

}  // namespace

// Whether any child of `g` is hit; `world` is the group's transform to content points and `a`
// its opacity through its ancestors. `wanted`: the group or an ancestor has a listener, so
// whether the group is hit matters even where no child of it listens. Children with a listener
// that are hit go to `probe.out` after what they hold, so the list runs topmost first. Only the
// subtrees that hold a listener are entered, or that a listener above wants hit tested, and a
// transform is worked out only for the groups entered and the leaves tested. A clipped group
// is entered only where its clip shows it.
bool TouchDispatcher::enter(const Group& g, const Affine& world, double a, bool wanted,
                            Probe& probe) const {
  bool hit = false;
  const auto& kids = g.children();
  for (size_t i = kids.size(); i-- > 0;) {
    const DisplayObject& k = *kids[i];
    // Once the group is hit, the children still matter for their own listeners only.
    const bool want = wanted && !hit;
    if (!want && k.listenersBelow() == 0) continue;
    if (k.isRemoved() || (!k.isVisible && !k.isHitTestable)) continue;
    const double ka = a * k.alpha;
    bool khit = false;
    if (k.isGroup()) {
      const Group& kg = static_cast<const Group&>(k);
      const Affine kw = world * k.localTransform();
      // Nothing of a group is touched where its clip hides it.
      if (kg.clip && !kw.applyBounds(*kg.clip).contains(probe.x, probe.y)) continue;
      khit = enter(kg, kw, ka, want || k.hasTouchListener(), probe);
    } else if (ka > 0 || k.isHitTestable) {
      // A leaf gets here only when wanted: its own listener counts in `listenersBelow`.
      khit = leafHit(world, k, probe.x, probe.y);
    }
    if (khit) {
      hit = true;
      if (k.hasTouchListener()) probe.out.push_back(&k);
    }
  }
  return hit;
}

void TouchDispatcher::hits(double x, double y, std::vector<const DisplayObject*>& out) const {
  // An overlay (an alert) is modal: nothing beneath it is touched.
  const Group& root = overlay_ && overlay_->numChildren() > 0 ? *overlay_ : *stage_;
  if (root.listenersBelow() == 0 || root.isRemoved() || (!root.isVisible && !root.isHitTestable)) {
    return;
  }
  if (root.clip && !root.localTransform().applyBounds(*root.clip).contains(x, y)) return;
  Probe probe{x, y, out};
  if (enter(root, root.localTransform(), 1.0 * root.alpha, root.hasTouchListener(), probe) &&
      root.hasTouchListener()) {
    out.push_back(&root);
  }
}

std::vector<DisplayRef> TouchDispatcher::hitList(double x, double y) const {
  std::vector<const DisplayObject*> found;
  hits(x, y, found);
  std::vector<DisplayRef> out;
  out.reserve(found.size());
  for (const DisplayObject* o : found) {
    out.push_back(std::const_pointer_cast<DisplayObject>(o->shared_from_this()));
  }
  return out;
}

bool TouchDispatcher::Fallthrough::run(const TouchEvent& ev) {
  std::vector<ListenerId> ids;
  for (auto& e : entries_) {
    if (alive(e)) ids.push_back(e.id);
  }
  bool handled = false;
  for (ListenerId id : ids) {
    Fn fn;
    for (auto& e : entries_) {
      if (e.id == id && alive(e)) fn = e.fn;
    }
    if (fn && fn(ev)) {
      handled = true;
      break;
    }
  }
  compact();
  return handled;
}

bool TouchDispatcher::deliver(const DisplayRef& target, TouchEvent ev) {
  if (ev.phase == TouchPhase::began) starts_[ev.id] = Point{ev.x, ev.y};
  const Point start = starts_.count(ev.id) ? starts_[ev.id] : Point{ev.x, ev.y};
  ev.xStart = start.x;
  ev.yStart = start.y;
  const bool last = ev.phase == TouchPhase::ended || ev.phase == TouchPhase::cancelled;
  DisplayRef to = ev.phase == TouchPhase::began ? nullptr : focus(ev.id);
  if (!to) to = target;
  bool got = false;
  if (to && !to->isRemoved() && to->touchListener) {
    ev.target = to;
    TouchListener fn = to->touchListener.get();  // the handler may remove the object
    fn(ev);
    got = true;
  }
  if (last) {
    starts_.erase(ev.id);
    focus_.erase(ev.id);
  }
  return got;
}

bool TouchDispatcher::dispatch(TouchEvent ev) {
  if (ev.phase == TouchPhase::began) starts_[ev.id] = Point{ev.x, ev.y};
  const Point start = starts_.count(ev.id) ? starts_[ev.id] : Point{ev.x, ev.y};
  ev.xStart = start.x;
  ev.yStart = start.y;
  const bool last = ev.phase == TouchPhase::ended || ev.phase == TouchPhase::cancelled;
  bool handled = false;
  if (ev.phase != TouchPhase::began) {
    if (DisplayRef f = focus(ev.id)) {
      if (f->touchListener) {
        ev.target = f;
        TouchListener fn = f->touchListener.get();  // the handler may remove the object
        fn(ev);
      }
      if (last) {
        starts_.erase(ev.id);
        focus_.erase(ev.id);  // a finished touch never leaves a stale focus behind
      }
      return true;
    }
    focus_.erase(ev.id);
  }
  // What is hit is held while the listeners run (one may remove another). The buffers keep
  // their room from touch to touch; a listener that dispatches a touch itself gets new ones.
  std::vector<DisplayRef> held = std::move(held_);
  held.clear();
  found_.clear();
  hits(ev.x, ev.y, found_);
  for (const DisplayObject* o : found_) {
    held.push_back(std::const_pointer_cast<DisplayObject>(o->shared_from_this()));
  }
  for (const DisplayRef& o : held) {
    if (o->isRemoved() || !o->touchListener) continue;  // removed by an earlier listener
    ev.target = o;
    TouchListener fn = o->touchListener.get();
    if (fn(ev)) {
      handled = true;
      break;
    }
  }
  held.clear();
  held_ = std::move(held);
  if (!handled) {
    ev.target = nullptr;
    handled = fallthrough_.run(ev);
  }
  if (last) starts_.erase(ev.id);
  return handled;
}

}  // namespace plat

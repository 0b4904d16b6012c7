// Touch hit testing and dispatch.
#include "platform/touch.h"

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

// An object's transform to content points, worked out only when something under it is hit
// tested: most of a stage holds no listener, and its objects need none.
struct TouchDispatcher::World {
  const World* parent;
  const DisplayObject* object;
  mutable bool known = false;
  mutable Affine m;
  const Affine& get() const {
    if (!known) {
      m = parent ? parent->get() * object->localTransform() : object->localTransform();
      known = true;
    }
    return m;
  }
};

// Whether `o` is hit. `wanted`: an ancestor has a listener, so whether `o` is hit matters even
// when `o` has none. Objects with a listener that are hit go to `out`, topmost first.
bool TouchDispatcher::collect(const DisplayObject& o, const World* parent, double parentAlpha,
                              bool wanted, double x, double y,
                              std::vector<const DisplayObject*>& out) const {
  // A subtree without a listener matters only to a listener above it.
  if (!wanted && o.listenersBelow() == 0) return false;
  if (o.isRemoved()) return false;
  if (!o.isVisible && !o.isHitTestable) return false;
  const bool listens = o.hasTouchListener();
  wanted = wanted || listens;
  const double a = parentAlpha * o.alpha;
  const World world{parent, &o};
  bool hit = false;
  if (o.isGroup()) {
    const auto& kids = static_cast<const Group&>(o).children();
    for (size_t i = kids.size(); i-- > 0;) {
      // Once the group is hit, the children still matter for their own listeners only.
      hit = collect(*kids[i], &world, a, wanted && !hit, x, y, out) || hit;
    }
  } else if (wanted) {
    hit = (a > 0 || o.isHitTestable) && world.get().applyBounds(o.localBounds()).contains(x, y);
  }
  if (hit && listens) out.push_back(&o);
  return hit;
}

std::vector<DisplayRef> TouchDispatcher::hitList(double x, double y) const {
  std::vector<const DisplayObject*> hits;
  if (overlay_ && overlay_->numChildren() > 0) {
    // An overlay (an alert) is modal: nothing beneath it is touched.
    collect(*overlay_, nullptr, 1.0, false, x, y, hits);
  } else {
    collect(*stage_, nullptr, 1.0, false, x, y, hits);
  }
  std::vector<DisplayRef> out;
  out.reserve(hits.size());
  for (const DisplayObject* o : hits) {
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
  for (const DisplayRef& o : hitList(ev.x, ev.y)) {
    if (o->isRemoved() || !o->touchListener) continue;  // removed by an earlier listener
    ev.target = o;
    TouchListener fn = o->touchListener.get();
    if (fn(ev)) {
      handled = true;
      break;
    }
  }
  if (!handled) {
    ev.target = nullptr;
    handled = fallthrough_.run(ev);
  }
  if (last) starts_.erase(ev.id);
  return handled;
}

}  // namespace plat

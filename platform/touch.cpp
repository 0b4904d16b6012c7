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

void TouchDispatcher::collect(const DisplayRef& o, const Affine& parent, double parentAlpha,
                              double x, double y, std::vector<DisplayRef>& out, bool& hit) const {
  hit = false;
  if (o->isRemoved()) return;
  if (!o->isVisible && !o->isHitTestable) return;
  const double a = parentAlpha * o->alpha;
  const Affine world = parent * o->localTransform();
  if (o->isGroup()) {
    auto g = std::static_pointer_cast<Group>(o);
    const auto& kids = g->children();
    for (size_t i = kids.size(); i-- > 0;) {
      bool h = false;
      collect(kids[i], world, a, x, y, out, h);
      hit = hit || h;
    }
  } else {
    hit = (a > 0 || o->isHitTestable) && world.applyBounds(o->localBounds()).contains(x, y);
  }
  if (hit && o->touchListener) out.push_back(o);
}

std::vector<DisplayRef> TouchDispatcher::hitList(double x, double y) const {
  std::vector<DisplayRef> out;
  bool hit = false;
  if (overlay_ && overlay_->numChildren() > 0) {
    // An overlay (an alert) is modal: nothing beneath it is touched.
    collect(overlay_, Affine{}, 1.0, x, y, out, hit);
    return out;
  }
  collect(stage_, Affine{}, 1.0, x, y, out, hit);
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
        TouchListener fn = f->touchListener;  // the handler may remove the object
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
    TouchListener fn = o->touchListener;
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

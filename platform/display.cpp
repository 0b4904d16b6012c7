// Display tree bookkeeping: stacking, removal, transforms and bounds.
#include "platform/display.h"

#include <algorithm>
#include <cmath>

namespace plat {

TouchSlot& TouchSlot::operator=(TouchListener fn) {
  const int delta = (fn ? 1 : 0) - (fn_ ? 1 : 0);
  fn_ = std::move(fn);
  owner_.listening_ = static_cast<bool>(fn_);
  if (delta != 0) owner_.countListeners(delta);
  return *this;
}

void DisplayObject::countListeners(int delta) {
  listenersBelow_ += delta;
  for (Group* p = parent_; p != nullptr; p = p->parent_) p->listenersBelow_ += delta;
}

std::shared_ptr<Group> DisplayObject::parent() const {
  // Null while the parent is being destroyed (a derived group's destructor may still ask).
  if (parent_ == nullptr) return nullptr;
  return std::static_pointer_cast<Group>(parent_->weak_from_this().lock());
}

void DisplayObject::removeSelf() {
  if (removed_) return;
  // Keep ourselves alive while we leave the parent, which may hold the last reference, and while
  // our listeners go (one may hold another).
  DisplayRef self = parent_ != nullptr ? parent_->detach(this) : nullptr;
  // A group being removed has already let go of its list while its children still name it.
  if (!self) self = shared_from_this();
  parent_ = nullptr;
  markRemoved();
}

void DisplayObject::markRemoved() {
  if (removed_) return;
  removed_ = true;
  // Most objects hold neither (every glyph, image and shape of a piece): nothing to drop then.
  if (listening_) touchListener = nullptr;
  if (exec) exec = nullptr;
  onRemoved();
}

void DisplayObject::toFront() {
  if (parent_ == nullptr || removed_) return;
  // A child appears once in its group: the ones above it move down a place, in order.
  Group& g = *parent_;
  g.moveChild(g.slotOf(this), g.children_.size() - 1);
}

void DisplayObject::toBack() {
  if (parent_ == nullptr || removed_) return;
  Group& g = *parent_;
  g.moveChild(g.slotOf(this), 0);
}

bool DisplayObject::isWithin(const DisplayObject* maybeAncestor) const {
  for (const DisplayObject* o = this; o != nullptr; o = o->parent_) {
    if (o == maybeAncestor) return true;
  }
  return false;
}

Affine DisplayObject::worldTransform() const {
  Affine m = localTransform();
  for (const Group* p = parent_; p != nullptr; p = p->parent_) m = p->localTransform() * m;
  return m;
}

Bounds DisplayObject::contentBounds() const { return worldTransform().applyBounds(localBounds()); }

Point DisplayObject::localToContent(double lx, double ly) const {
  return worldTransform().apply(lx, ly);
}

Point DisplayObject::contentToLocal(double cx, double cy) const {
  return worldTransform().inverse().apply(cx, cy);
}

bool DisplayObject::isEffectivelyVisible() const {
  if (removed_) return false;
  for (const DisplayObject* o = this; o != nullptr; o = o->parent_) {
    if (!o->isVisible) return false;
  }
  return true;
}

std::shared_ptr<Group> Group::create() { return makeDisplay<Group>(); }

Group::~Group() {
  // Children that live on elsewhere forget this group now.
  for (const DisplayRef& c : children_) c->parent_ = nullptr;
}

void Group::insert(DisplayRef child) { insert(children_.size() + 1, std::move(child)); }

void Group::insert(size_t index, DisplayRef child) {
  if (!child || child->removed_ || isRemoved() || isWithin(child.get())) return;
  // `child` keeps it alive while it leaves its old group.
  if (child->parent_ != nullptr) child->parent_->detach(child.get());
  index = std::min(index, children_.size());
  // Most groups hold a few children (a piece: its image and what lies on it): room for four
  // at once saves the first regrowths.
  if (children_.capacity() == 0) children_.reserve(4);
  DisplayObject& c = *child;
  children_.insert(children_.begin() + static_cast<long>(index), std::move(child));
  c.parent_ = this;
  c.index_ = static_cast<uint32_t>(index);
  if (c.listenersBelow_ != 0) {
    const int n = c.listenersBelow_;
    c.listenersBelow_ = 0;
    c.countListeners(n);  // back to its own count, and its new ancestors gain it
  }
}

int Group::indexOf(const DisplayObject* c) const {
  if (c == nullptr) return -1;
  const size_t i = slotOf(c);
  return i < children_.size() ? static_cast<int>(i) : -1;
}

size_t Group::slotOf(const DisplayObject* c) const {
  // Where the child last stood: often still there; else the others inserted, moved or removed
  // since have moved it a few places, so the look starts at the end of the list it is nearer to
  // (a piece lowered stays near the bottom, one raised or added near the top).
  const size_t n = children_.size();
  const DisplayRef* v = children_.data();
  const size_t h = c->index_;
  if (h < n && v[h].get() == c) return h;
  if (h < n / 2) {
    for (size_t i = 0; i < n; ++i) {
      if (v[i].get() == c) return i;
    }
  } else {
    for (size_t i = n; i-- > 0;) {
      if (v[i].get() == c) return i;
    }
  }
  return n;
}

void Group::moveChild(size_t from, size_t to) {
  if (from >= children_.size() || to >= children_.size() || from == to) return;
  // The emptied place travels to `to`, each child it passes stepping into it: swapping with an
  // empty reference is the cheapest move of one (no count to drop).
  DisplayRef* v = children_.data();
  DisplayRef held = std::move(v[from]);
  if (from < to) {
    for (size_t i = from; i < to; ++i) v[i].swap(v[i + 1]);
  } else {
    for (size_t i = from; i > to; --i) v[i].swap(v[i - 1]);
  }
  held->index_ = static_cast<uint32_t>(to);
  v[to] = std::move(held);
}

DisplayRef Group::detach(DisplayObject* c) {
  const size_t i = slotOf(c);
  if (i >= children_.size()) return nullptr;
  if (const int n = c->listenersBelow_; n != 0) countListeners(-n);
  c->parent_ = nullptr;
  moveChild(i, children_.size() - 1);
  DisplayRef out = std::move(children_.back());
  children_.pop_back();
  return out;
}

void Group::markRemoved() {
  if (isRemoved()) return;
  DisplayObject::markRemoved();
  std::vector<DisplayRef> kids = std::move(children_);
  children_.clear();
  for (auto& k : kids) {
    k->parent_ = nullptr;
    k->markRemoved();
  }
}

Bounds Group::contentBounds() const {
  Bounds b;
  for (const auto& c : children_) {
    if (c->isVisible) b.add(c->contentBounds());
  }
  return b;
}

namespace {

// The device pixels whose centres a box holds, near enough: its edges rounded to the nearest
// pixel edge; far or undefined edges (a degenerate transform) hold nothing.
PixelRect pixelsOf(const Bounds& b) {
  if (b.empty) return PixelRect{};
  constexpr double kFar = 1 << 29;
  auto edge = [](double v) {
    if (!(v > -kFar)) return -kFar;  // NaN too
    return v < kFar ? std::floor(v + 0.5) : kFar;
  };
  const double x0 = edge(b.xMin), x1 = edge(b.xMax), y0 = edge(b.yMin), y1 = edge(b.yMax);
  if (!(x1 > x0 && y1 > y0)) return PixelRect{};
  return PixelRect{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                   static_cast<int>(y1 - y0)};
}

}  // namespace

void Group::emit(DrawContext& ctx, const Affine& world, float a) const {
  const std::optional<PixelRect> outer = ctx.out.clip();
  if (clip) {
    PixelRect inner = pixelsOf(world.applyBounds(*clip));
    if (outer) inner = intersect(inner, *outer);
    if (inner.empty()) return;  // clipped away whole
    ctx.out.setClip(inner);
  }
  for (const auto& c : children_) {
    if (!c->isVisible) continue;
    const float ca = a * static_cast<float>(std::clamp(c->alpha, 0.0, 1.0));
    if (ca <= 0) continue;
    c->emit(ctx, world * c->localTransform(), ca);
  }
  if (clip) ctx.out.setClip(outer);
}

}  // namespace plat

// Display tree bookkeeping: stacking, removal, transforms and bounds.
#include "platform/display.h"

#include <algorithm>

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
  // Keep ourselves alive while we leave the parent, which may hold the last reference.
  DisplayRef self = shared_from_this();
  if (parent_ != nullptr) parent_->detach(this);
  parent_ = nullptr;
  markRemoved();
}

void DisplayObject::markRemoved() {
  if (removed_) return;
  removed_ = true;
  touchListener = nullptr;
  exec = nullptr;
  onRemoved();
}

void DisplayObject::toFront() {
  if (parent_ == nullptr || removed_) return;
  // A child appears once in its group: the ones above it move down a place, in order.
  auto& v = parent_->children_;
  auto it =
      std::find_if(v.begin(), v.end(), [this](const DisplayRef& r) { return r.get() == this; });
  if (it == v.end()) return;
  DisplayRef self = std::move(*it);
  std::move(it + 1, v.end(), it);
  v.back() = std::move(self);
}

void DisplayObject::toBack() {
  if (parent_ == nullptr || removed_) return;
  auto& v = parent_->children_;
  auto it =
      std::find_if(v.begin(), v.end(), [this](const DisplayRef& r) { return r.get() == this; });
  if (it == v.end()) return;
  DisplayRef self = std::move(*it);
  std::move_backward(v.begin(), it, it + 1);
  v.front() = std::move(self);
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

void Group::insert(const DisplayRef& child) { insert(children_.size() + 1, child); }

void Group::insert(size_t index, const DisplayRef& child) {
  if (!child || child->removed_ || isRemoved() || isWithin(child.get())) return;
  DisplayRef keep = child;
  if (child->parent_ != nullptr) child->parent_->detach(child.get());
  index = std::min(index, children_.size());
  // Most groups hold a few children (a piece: its image and what lies on it): room for four
  // at once saves the first regrowths.
  if (children_.capacity() == 0) children_.reserve(4);
  children_.insert(children_.begin() + static_cast<long>(index), keep);
  keep->parent_ = this;
  if (keep->listenersBelow_ != 0) {
    const int n = keep->listenersBelow_;
    keep->listenersBelow_ = 0;
    keep->countListeners(n);  // back to its own count, and its new ancestors gain it
  }
}

int Group::indexOf(const DisplayObject* c) const {
  for (size_t i = 0; i < children_.size(); ++i) {
    if (children_[i].get() == c) return static_cast<int>(i);
  }
  return -1;
}

void Group::detach(DisplayObject* c) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [c](const DisplayRef& r) { return r.get() == c; });
  if (it != children_.end()) {
    if (const int n = (*it)->listenersBelow_; n != 0) countListeners(-n);
    (*it)->parent_ = nullptr;
    children_.erase(it);
  }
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

void Group::emit(DrawContext& ctx, const Affine& world, float a) const {
  for (const auto& c : children_) {
    if (!c->isVisible) continue;
    const float ca = a * static_cast<float>(std::clamp(c->alpha, 0.0, 1.0));
    if (ca <= 0) continue;
    c->emit(ctx, world * c->localTransform(), ca);
  }
}

}  // namespace plat

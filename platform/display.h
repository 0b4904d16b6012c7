// The display tree: display objects and groups. Objects are shared; a group owns its children;
// everything else (tweens, timers, listeners) refers to objects weakly. Removing an object
// detaches it and marks it and its whole subtree removed: later calls on it do nothing harmful,
// and anything scheduled against it is dropped.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/drawlist.h"
#include "platform/events.h"
#include "platform/geometry.h"
#include "platform/value.h"

namespace plat {

class Group;

// Answers true when the touch is handled, which ends the dispatch.
using TouchListener = std::function<bool(const TouchEvent&)>;

class DisplayObject;

// The touch listener of an object. Setting or clearing it tells the object and its ancestors,
// which keep count of the listeners in their subtrees: touch dispatch visits only the subtrees
// that hold one.
class TouchSlot {
 public:
  explicit TouchSlot(DisplayObject& owner) : owner_(owner) {}
  TouchSlot(const TouchSlot&) = delete;
  TouchSlot& operator=(TouchListener fn);
  TouchSlot& operator=(const TouchSlot& other) { return *this = other.fn_; }
  explicit operator bool() const { return static_cast<bool>(fn_); }
  const TouchListener& get() const { return fn_; }
  bool operator()(const TouchEvent& ev) const { return fn_(ev); }

 private:
  DisplayObject& owner_;
  TouchListener fn_;
};

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
 private:
  friend class Group;
  friend class TouchSlot;
  // Declared first, so that what every frame and every touch walk reads of an object (these,
  // the transform, visibility and opacity) lies in its first two cache lines.
  //
  // The group holding this object, or null. A group clears it in its children when it lets
  // them go (detach, removal, its own destruction), so it never points at a dead group.
  Group* parent_ = nullptr;
  int listenersBelow_ = 0;
  // Where this object stood in its parent's children when it was last placed or moved: where
  // the look for its place starts.
  uint32_t index_ = 0;
  bool removed_ = false;
  bool listening_ = false;  // `touchListener` is set
  bool group_ = false;      // a Group (asked of every object a touch walk meets)

 public:
  virtual ~DisplayObject() = default;
  DisplayObject(const DisplayObject&) = delete;
  DisplayObject& operator=(const DisplayObject&) = delete;

  // [SECTION] transform and appearance (public, as in a script engine)
  double x = 0, y = 0;
  double xScale = 1, yScale = 1;
  double rotation = 0;  // degrees, clockwise on screen
  double alpha = 1;
  bool isVisible = true;
  bool isHitTestable = false;           // receives touches even while invisible or transparent
  double anchorX = 0.5, anchorY = 0.5;  // where (x, y) lies in the object's own box
  BlendMode blendMode = BlendMode::normal;
  Color fill{1, 1, 1, 1};  // the tint of an image, the fill of a shape, the colour of a text

  // [SECTION] what handlers and game code attach
  std::string id;    // identifier a shared touch handler dispatches on
  std::string type;  // a second tag, e.g. "button"
  Fields fields;     // further named fields
  TouchSlot touchListener{*this};
  std::function<void()> exec;  // the action a control runs

  void setFillColor(float r, float g, float b, float a = 1) { fill = Color{r, g, b, a}; }
  void setFillColor(Color c) { fill = c; }

  // [SECTION] tree
  std::shared_ptr<Group> parent() const;
  bool isRemoved() const { return removed_; }
  // Detaches the object and marks it and its subtree removed. Harmless when repeated.
  void removeSelf();
  void toFront();
  void toBack();
  // True when `maybeAncestor` is this object or one of its ancestors.
  bool isWithin(const DisplayObject* maybeAncestor) const;

  // [SECTION] geometry
  // The object's own content in its local coordinates (empty for a group).
  virtual Bounds localBounds() const { return Bounds{}; }
  Affine localTransform() const {
    // translate(x, y) * rotateDegrees(rotation) * scale(xScale, yScale), multiplied out; inline,
    // as every touch walk and every drawn frame asks it of object after object.
    if (rotation == 0) return Affine{xScale, 0, 0, yScale, x, y};
    const Affine r = Affine::rotateDegrees(rotation);
    return Affine{r.a * xScale, r.b * xScale, r.c * yScale, r.d * yScale, x, y};
  }
  // Local → content points, through every ancestor.
  Affine worldTransform() const;
  // Bounds in content points; a group's is the union of its visible children.
  virtual Bounds contentBounds() const;
  Point localToContent(double lx, double ly) const;
  Point contentToLocal(double cx, double cy) const;
  // Visible and inside visible ancestors (not removed).
  bool isEffectivelyVisible() const;

  bool isGroup() const { return group_; }
  // The objects with a touch listener in this subtree, this one included.
  int listenersBelow() const { return listenersBelow_; }
  bool hasTouchListener() const { return listening_; }

  // Emits the object's triangles; `world` maps local points to device pixels.
  virtual void emit(DrawContext& ctx, const Affine& world, float alpha) const {}

 protected:
  DisplayObject() = default;
  // Called once when the object is removed; a group passes it on to its children.
  virtual void markRemoved();
  // Called when the object leaves the tree for good (a bitmap text drops its glyphs).
  virtual void onRemoved() {}

 private:
  // Adds `delta` to the count of this object and of every ancestor.
  void countListeners(int delta);
};

using DisplayRef = std::shared_ptr<DisplayObject>;

// Makes a display object of type T (whose default constructor may be protected) with its
// control block in the same allocation: display objects are made and freed by the hundred
// while pieces fall.
template <typename T>
std::shared_ptr<T> makeDisplay() {
  struct Made final : T {
    Made() = default;
  };
  return std::make_shared<Made>();
}

class Group : public DisplayObject {
 public:
  static std::shared_ptr<Group> create();
  ~Group() override;

  // Appends (or moves) `child` to the top of this group. A removed object, the group itself
  // or one of its ancestors is refused.
  void insert(DisplayRef child);
  // Inserts at a 0-based position (clamped).
  void insert(size_t index, DisplayRef child);
  size_t numChildren() const { return children_.size(); }
  DisplayRef child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
  const std::vector<DisplayRef>& children() const { return children_; }
  // Index of a direct child, or -1.
  int indexOf(const DisplayObject* c) const;

  // Only the part of the group inside this rectangle is drawn and touched: given in the
  // group's own points (where its children are placed), so it moves and scales with the group
  // (turned, it is the upright box round the turned rectangle); inside a clipped group it is
  // cut to the outer clip too. None (the default): the group shows wherever its children are.
  // It limits what shows, not the group's bounds.
  std::optional<Bounds> clip;

  Bounds contentBounds() const override;
  void emit(DrawContext& ctx, const Affine& world, float alpha) const override;

 protected:
  Group() { group_ = true; }
  void markRemoved() override;

 private:
  friend class DisplayObject;
  // Takes the child `c` out of the list (the ones above it move down a place) and hands back
  // the group's reference to it.
  DisplayRef detach(DisplayObject* c);
  // Where the child `c` stands in `children_`.
  size_t slotOf(const DisplayObject* c) const;
  // Moves the child at `from` to `to`; the ones between move a place towards `from`.
  void moveChild(size_t from, size_t to);
  std::vector<DisplayRef> children_;
};

using GroupRef = std::shared_ptr<Group>;

}  // namespace plat

// Touch dispatch: hit testing from the topmost object down, touch focus, and "handled"
// propagation. A group is hit where any of its visible children is hit; invisible objects
// are not hit. Listeners run from the topmost hit object down until one answers true; what
// nobody handles falls through to the runtime-wide touch listeners.
#pragma once

#include <map>
#include <vector>

#include "platform/display.h"
#include "platform/listeners.h"

namespace plat {

class TouchDispatcher {
 public:
  TouchDispatcher(GroupRef stage, GroupRef overlay)
      : stage_(std::move(stage)), overlay_(std::move(overlay)) {}

  // Later phases of touch `touchId` go to `obj` wherever the finger is (nullptr releases).
  void setFocus(const DisplayRef& obj, int touchId = 0);
  DisplayRef focus(int touchId = 0) const;

  // Listeners for touches no object handled (the whole screen).
  ListenerSet<TouchEvent, bool>& fallthrough() { return fallthrough_; }

  // Dispatches one event in content points; fills xStart/yStart and the target.
  // Returns whether some listener handled it.
  bool dispatch(TouchEvent ev);

  // Hands one event to `target`'s listener as if the touch had hit it (the keys pressing a
  // focused control): later phases go to the touch's focus when one was taken, as in
  // `dispatch`. Returns whether a listener got it.
  bool deliver(const DisplayRef& target, TouchEvent ev);

  // Objects with a touch listener under a point, topmost first (for tests and tools).
  std::vector<DisplayRef> hitList(double x, double y) const;

 private:
  class Fallthrough : public ListenerSet<TouchEvent, bool> {
   public:
    bool run(const TouchEvent& ev);
  };
  struct Probe {
    double x, y;
    std::vector<const DisplayObject*>& out;
  };
  bool enter(const Group& g, const Affine& world, double a, bool wanted, Probe& probe) const;
  void hits(double x, double y, std::vector<const DisplayObject*>& out) const;

  GroupRef stage_, overlay_;
  std::map<int, std::weak_ptr<DisplayObject>> focus_;
  std::map<int, Point> starts_;
  Fallthrough fallthrough_;
  std::vector<const DisplayObject*> found_;  // the hits of the touch being dispatched
  std::vector<DisplayRef> held_;             // spare room for holding them
};

}  // namespace plat

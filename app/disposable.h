// What the display helpers know of an object beyond the display tree: a board piece has a
// clean-up of its own (its touch handler, its bomb and sway timers), which `groupClean` gives it
// before it goes, and keeps the resting height `popdown` drops it to.
#pragma once

namespace plat {
class Timers;
}

namespace meriwen {

class Disposable {
 public:
  virtual ~Disposable() = default;
  // Lets go of what it attached and scheduled.
  virtual void dispose(plat::Timers& timers) = 0;
  // The height it rests at once it has dropped in.
  virtual void setresting(double y) = 0;
};

}  // namespace meriwen

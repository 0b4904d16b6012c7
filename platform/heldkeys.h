// A gamepad's directions as keys: where a stick points once it is out of its dead zone, and a
// held direction (stick or d-pad) that repeats like a held key does. Plain values, no device.
#pragma once

#include <cmath>
#include <string>

#include "platform/focus.h"

namespace plat {

// The navigation key a stick points to ("up", "down", "left", "right"), or "" while it rests
// inside `deadZone` (axes from -1 to 1; y grows downwards). The longer axis wins.
inline std::string stickDirection(double x, double y, double deadZone = 0.5) {
  if (std::hypot(x, y) < deadZone) return "";
  if (std::fabs(x) >= std::fabs(y)) return x > 0 ? navkeys::right : navkeys::left;
  return y > 0 ? navkeys::down : navkeys::up;
}

// One direction held: a step at once, then after `kDelayMs` a step every `kPeriodMs` while it is
// held (no burst of catching up after a late frame); a new direction starts again with a step
// at once.
class HeldDirection {
 public:
  static constexpr double kDelayMs = 400, kPeriodMs = 120;

  // The direction held at `now` ("" for none); returns how many steps of it are due.
  int update(const std::string& dir, double now) {
    if (dir.empty()) {
      held_.clear();
      return 0;
    }
    if (dir != held_) {
      held_ = dir;
      next_ = now + kDelayMs;
      return 1;
    }
    if (now < next_) return 0;
    next_ += kPeriodMs;
    if (next_ <= now) next_ = now + kPeriodMs;
    return 1;
  }
  const std::string& held() const { return held_; }

 private:
  std::string held_;
  double next_ = 0;
};

}  // namespace plat

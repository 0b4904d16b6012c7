// One-image bursts ("star", "snow", "ray", "smoke", …) at a display object's screen position,
// drawn on top of everything: they flare up and fade away by themselves.
#pragma once

#include <string>

#include "platform/display.h"

namespace plat {
class Runtime;
}

namespace meriwen {

// A burst of `kind`, `size` points square, at `obj` (nothing when it is gone); `style` 0 flares
// up turning, 1 rises as smoke, 2 drops and lifts away.
void spawnburst(plat::Runtime& rt, const plat::DisplayRef& obj, const std::string& kind,
                double size, int style = 0);

}  // namespace meriwen

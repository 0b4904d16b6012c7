// The flashes of blasts: a yellow bar across a blasted row or column, and a yellow disc where a
// wrap candy explodes. Both are soft glows added on top of everything; they fade and remove
// themselves.
#pragma once

#include "platform/geometry.h"

namespace plat {
class Runtime;
}

namespace meriwen {

// The gradient images of the glows (white, tinted when drawn).
inline constexpr const char* kBarGlow = "flashbar.png";
inline constexpr const char* kDiscGlow = "flashdisc.png";

// A bar from `from` to `to` (screen points), `width` points thick, fading in 500 ms.
void flashbar(plat::Runtime& rt, plat::Point from, plat::Point to, double width);
// A disc of `radius` at `at`, growing to 2.5 times while it fades in 250 ms.
void flashdisc(plat::Runtime& rt, plat::Point at, double radius);

}  // namespace meriwen

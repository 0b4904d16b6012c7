// The `controls` of a scenario dump: every visible control a player can touch now, bottom to
// top, with its identity, its text and where it stands, so that a script can find and tap it;
// and the `texts`, every visible text on screen.
#pragma once

#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/display.h"

namespace scenario {

// The controls inside `roots` (any of them may be null), in drawing order over the whole
// `stage`: each {"id", "label", "x", "y", "w", "h"} with its centre and size in content points.
// "id" is the control's identity, or its type where the identity is a number or missing (a level
// tile is "level", with its number in "level"; a page arrow is "arrow" with "kind" and "page").
nlohmann::json listControls(const plat::GroupRef& stage, const std::vector<plat::GroupRef>& roots);

// One control as `listControls` lists it.
nlohmann::json describeControl(const plat::DisplayObject& o);

// Every visible, non-empty bitmap text under `root`, in drawing order.
nlohmann::json visibleTexts(const plat::DisplayRef& root);

}  // namespace scenario

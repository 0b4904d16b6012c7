// The window's remembered place.
#include "platform/windowplace.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/jsontext.h"

namespace plat {

namespace {

// Gives nothing for a missing key, a fraction such as 800.5, or a value beyond 100000 either way.
// The range is tested before narrowing to `int`, which also keeps later sums like `x + w / 2`
// small.
std::optional<int> whole(const nlohmann::json& j, const char* key) {
  const auto it = j.find(key);
  if (it == j.end() || !it->is_number_integer()) return std::nullopt;
  const auto v = it->get<long long>();
  if (v < -100000 || v > 100000) return std::nullopt;
  return static_cast<int>(v);
}

}  // namespace

std::optional<WindowPlace> readWindowPlace(const std::string& text) {
  const nlohmann::json j = parseJson(text, nullptr);
  if (!j.is_object()) return std::nullopt;
  const auto w = whole(j, "width"), h = whole(j, "height");
  if (!w || !h || *w <= 0 || *h <= 0) return std::nullopt;
  WindowPlace p;
  p.w = *w;
  p.h = *h;
  const auto x = whole(j, "x"), y = whole(j, "y");
  // The place counts only as a pair: with `x` but no `y` the size is kept and `placed` stays
  // false.
  if (x && y) {
    p.x = *x;
    p.y = *y;
    p.placed = true;
  }
  const auto fs = j.find("fullscreen");
  // `get<bool>` throws on any other JSON type, so the type is tested first.
  p.fullscreen = fs != j.end() && fs->is_boolean() && fs->get<bool>();
  return p;
}

std::string writeWindowPlace(const WindowPlace& p) {
  nlohmann::json j = {{"width", p.w}, {"height", p.h}, {"fullscreen", p.fullscreen}};
  if (p.placed) {
    j["x"] = p.x;
    j["y"] = p.y;
  }
  return j.dump(2) + "\n";
}

WindowPlace fitWindowPlace(WindowPlace p, const std::vector<ScreenRect>& screens, int minW,
                           int minH) {
  int maxW = 0, maxH = 0;
  for (const ScreenRect& s : screens) {
    maxW = std::max(maxW, s.w);
    maxH = std::max(maxH, s.h);
  }
  // With no screens both maxima are 0, and clamping to them would wipe out the size.
  if (maxW > 0 && maxH > 0) {
    p.w = std::min(p.w, maxW);
    p.h = std::min(p.h, maxH);
  }
  // Applied after the maximum, so the minimum wins on a smaller screen.
  p.w = std::max(p.w, minW);
  p.h = std::max(p.h, minH);
  if (p.placed) {
    // Uses the fitted width: x = -300 with w = 800 gives 100, still on a screen starting at 0.
    const int cx = p.x + p.w / 2, top = p.y;
    p.placed = std::any_of(screens.begin(), screens.end(), [&](const ScreenRect& s) {
      return cx >= s.x && cx < s.x + s.w && top >= s.y && top < s.y + s.h;
    });
  }
  return p;
}

}  // namespace plat

// Where the game's window was when it closed: its size, its place on the desktop and whether
// it filled the screen, kept between runs as a small JSON file ("window.json" in the config
// folder). Reading is forgiving (a bad file is as none); a remembered place is fitted to the
// screens there are now, so a window is never restored off every screen.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace plat {

struct ScreenRect {
  int x = 0, y = 0, w = 0, h = 0;
};

struct WindowPlace {
  int w = 0, h = 0;  // the windowed size, in screen points
  int x = 0, y = 0;  // the windowed place, when `placed`
  bool placed = false;
  bool fullscreen = false;
};

inline constexpr const char* kWindowPlaceFile = "window.json";

// Nothing when the text is not such a record (or its size is not positive).
std::optional<WindowPlace> readWindowPlace(const std::string& text);
std::string writeWindowPlace(const WindowPlace& place);
// The place fitted to `screens`: no larger than the largest, no smaller than `minW` × `minH`,
// and placed only where its top centre (the title bar) lies on one of them; otherwise the
// window is left for the desktop to place.
WindowPlace fitWindowPlace(WindowPlace place, const std::vector<ScreenRect>& screens, int minW,
                           int minH);

}  // namespace plat

// Input event records handed to touch, key and per-frame listeners.
#pragma once

#include <memory>
#include <string>

namespace plat {

class DisplayObject;

enum class TouchPhase { began, moved, ended, cancelled };

struct TouchEvent {
  TouchPhase phase = TouchPhase::began;
  double x = 0, y = 0;                    // content points
  double xStart = 0, yStart = 0;          // where this touch began
  int id = 0;                             // one id per finger (the mouse is touch 0)
  double time = 0;                        // frame time in ms
  std::shared_ptr<DisplayObject> target;  // the object whose listener is being called
};

enum class KeyPhase { down, up };

struct KeyEvent {
  std::string keyName;  // "back", "menu", or a lower-case key name such as "a", "space"
  KeyPhase phase = KeyPhase::down;
};

struct FrameEvent {
  double time = 0;   // frame time in ms since start
  double delta = 0;  // ms since the previous frame
  long frame = 0;    // frame number, from 1
};

}  // namespace plat

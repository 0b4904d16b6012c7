// The desktop's keys and gamepads as the game's key names. The keyboard: Escape and Backspace
// are "back", F1 and the Menu key "menu", the arrows "up" "down" "left" "right", Tab "tab" and
// Shift+Tab "backtab", Return and keypad Enter "enter", Space "space", any other key its
// lower-case SDL name. Gamepads (SDL's game controller API, plugged in and out while the game
// runs): the d-pad and the left stick (with a dead zone) are the arrows, repeating while held;
// A is "enter", B "back", Start "menu".
#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/events.h"
#include "platform/heldkeys.h"

union SDL_Event;
struct _SDL_GameController;

namespace plat::sdl {

// The key name for an SDL key code and its modifiers.
std::string keyNameOf(int sym, unsigned mod);
// Whether SDL's key repeats of this key name count (the arrows and Tab walk on while held).
bool repeats(const std::string& keyName);

class Gamepads {
 public:
  using Send = std::function<void(const std::string& keyName, KeyPhase phase)>;
  using Note = std::function<void(const std::string& line)>;
  // `send` gets the keys, `note` a line when a pad comes or goes.
  Gamepads(Send send, Note note);
  ~Gamepads();
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;

  // Takes a gamepad's event (plugged in or out, a button, an axis); false for any other.
  bool handle(const SDL_Event& e, double now);
  // Once a frame: the held directions' repeats.
  void update(double now);
  size_t connected() const { return pads_.size(); }

  // The stick's dead zone, a share of its full travel.
  static constexpr double kDeadZone = 0.5;

 private:
  struct Pad {
    _SDL_GameController* controller = nullptr;
    bool dpad[4] = {false, false, false, false};  // up, down, left, right
    double x = 0, y = 0;                          // the left stick, -1 to 1
    HeldDirection held;
    std::map<std::string, bool> down;  // the button keys held now
  };
  void steer(Pad& p, double now);
  Send send_;
  Note note_;
  std::map<int, Pad> pads_;  // by joystick instance id
};

}  // namespace plat::sdl

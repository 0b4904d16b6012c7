// Keyboard names and gamepads through SDL's game controller API.
#include "platform/sdl/input.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

#include "platform/focus.h"

namespace plat::sdl {

// Turns SDL key codes and controller events into the game's key names. The keyboard functions keep
// no state, while handle stores a Pad for each open controller, found by its joystick instance id.
// Buttons are sent as they change, but the d-pad and stick only update the Pad, from which steer
// works out one direction and sends its presses. handle and update both pass their time to steer,
// so they need the same clock.
std::string keyNameOf(int sym, unsigned mod) {
  switch (sym) {
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_AC_BACK:
      return "back";
    case SDLK_F1:
    case SDLK_MENU:
    case SDLK_APPLICATION:
      return "menu";
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER:
      return navkeys::enter;
    case SDLK_TAB:
      return (mod & KMOD_SHIFT) != 0 ? navkeys::previous : navkeys::next;
    default:
      break;
  }
  // SDL gives an empty string for a key it has no name for, so the result can be empty.
  std::string n = SDL_GetKeyName(sym);
  std::transform(n.begin(), n.end(), n.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return n;
}

bool repeats(const std::string& k) {
  const FocusMove m = focusMoveOf(k);
  return m != FocusMove::none;
}

Gamepads::Gamepads(Send send, Note note) : send_(std::move(send)), note_(std::move(note)) {}

// Closes the controllers without sending key-ups for buttons still held, unlike a removal.
Gamepads::~Gamepads() {
  for (auto& [id, p] : pads_) SDL_GameControllerClose(p.controller);
}

namespace {

// The key a button stands for, or null.
const char* buttonKey(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return navkeys::enter;
    case SDL_CONTROLLER_BUTTON_B:
      return "back";
    case SDL_CONTROLLER_BUTTON_START:
      return "menu";
    default:
      return nullptr;
  }
}

// The slots index Pad::dpad and must keep the order of kDpad in steer; -1 lets handle try
// buttonKey.
int dpadSlot(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return 0;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return 1;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return 2;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return 3;
    default:
      return -1;
  }
}

}  // namespace

bool Gamepads::handle(const SDL_Event& e, double now) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      // For this event `which` is a device index, while removal, button and axis events carry the
      // instance id.
      SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
      if (!c) {
        if (note_) note_(std::string("a gamepad cannot be opened: ") + SDL_GetError());
        return true;
      }
      const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
      if (pads_.count(id)) {
        // SDL counts opens of the same controller, so this drops only the extra one and the stored
        // pointer stays valid.
        SDL_GameControllerClose(c);  // already open (SDL tells of pads present at start too)
        return true;
      }
      pads_[id].controller = c;
      const char* name = SDL_GameControllerName(c);
      if (note_) note_(std::string("gamepad connected: ") + (name ? name : "unnamed"));
      return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto it = pads_.find(e.cdevice.which);
      if (it == pads_.end()) return true;
      // Whatever it held is let go.
      for (auto& [key, held] : it->second.down) {
        if (held) send_(key, KeyPhase::up);
      }
      SDL_GameControllerClose(it->second.controller);
      pads_.erase(it);
      if (note_) note_("gamepad disconnected");
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      auto it = pads_.find(e.cbutton.which);
      if (it == pads_.end()) return true;
      Pad& p = it->second;
      const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
      if (const int slot = dpadSlot(e.cbutton.button); slot >= 0) {
        p.dpad[slot] = down;
        steer(p, now);
      } else if (const char* key = buttonKey(e.cbutton.button)) {
        // A key not seen before starts as false, so a stray up sends nothing.
        bool& held = p.down[key];
        if (held != down) {
          held = down;
          send_(key, down ? KeyPhase::down : KeyPhase::up);
        }
      }
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      auto it = pads_.find(e.caxis.which);
      if (it == pads_.end()) return true;
      Pad& p = it->second;
      // The axis reaches -32768, which would give slightly less than -1 without the clamp.
      const double v = std::clamp(e.caxis.value / 32767.0, -1.0, 1.0);
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) p.x = v;
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) p.y = v;
      steer(p, now);
      return true;
    }
    default:
      return false;
  }
}

void Gamepads::steer(Pad& p, double now) {
  // The d-pad before the stick.
  static const char* const kDpad[4] = {navkeys::up, navkeys::down, navkeys::left, navkeys::right};
  std::string dir;
  // The first pressed slot wins: up and right together give up.
  for (int i = 0; i < 4 && dir.empty(); ++i) {
    if (p.dpad[i]) dir = kDpad[i];
  }
  if (dir.empty()) dir = stickDirection(p.x, p.y, kDeadZone);
  // Several presses can fall due in one call, and each goes out whole.
  for (int n = p.held.update(dir, now); n > 0; --n) {
    send_(dir, KeyPhase::down);
    send_(dir, KeyPhase::up);
  }
}

void Gamepads::update(double now) {
  // A stick held still brings no new events, so its repeats depend on this call.
  for (auto& [id, p] : pads_) steer(p, now);
}

}  // namespace plat::sdl

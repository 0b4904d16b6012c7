// Notices when another program destroys the game's X11 window (a window manager or a tool
// such as `xdotool windowclose`). Xlib's default answer to the errors that follow is to print
// "BadWindow" and end the process; with the guard they are noted instead, and the host
// quits cleanly. Does nothing for windows that are not X11 ones (Wayland, offscreen).
#pragma once

struct SDL_Window;

namespace plat::sdl {

// Starts watching `window` (call once it is created).
void guardWindow(SDL_Window* window);
// True once the window has been destroyed from outside.
bool windowLost(SDL_Window* window);
// Destroys the window and stops watching it.
void destroyGuardedWindow(SDL_Window* window);

}  // namespace plat::sdl

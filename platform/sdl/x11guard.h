// Notices when another program destroys the game's X11 window (a window manager or a tool
// such as `xdotool windowclose`). Xlib's default answer to the errors that follow is to print
// "BadWindow" and end the process; with the guard they are noted instead, and the host
// quits cleanly. Does nothing for windows that are not X11 ones (Wayland, offscreen).
// It also keeps a GL driver that draws on the processor from ending the game when the server
// refuses one of its images: presenting part of a back buffer that has not yet caught up with
// a resize asks for more than the buffer holds (BadValue from MIT-SHM's ShmPutImage).
#pragma once

struct SDL_Window;

namespace plat::sdl {

// Starts watching `window` (call once it is created).
void guardWindow(SDL_Window* window);
// True once the window has been destroyed from outside.
bool windowLost(SDL_Window* window);
// How many images the X server has refused to put into a window so far (see above), over
// the whole process; the renderer compares it with what it last saw.
unsigned long refusedImages();
// Destroys the window and stops watching it.
void destroyGuardedWindow(SDL_Window* window);

}  // namespace plat::sdl

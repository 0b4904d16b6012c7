// The X11 error handler behind the window guard. Xlib has one error handler per process, so
// the watched windows are kept here, in the one place that handler can reach; every other
// error still goes to the handler that was installed before ours (SDL's).
#include "platform/sdl/x11guard.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <mutex>
#include <set>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#endif

namespace plat::sdl {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

constexpr int kShmPutImage = 3;  // X_ShmPutImage, MIT-SHM's minor request code

struct Watch {
  std::mutex mutex;
  std::set<unsigned long> windows;  // X ids being watched
  std::set<unsigned long> lost;     // of those, the ones an error said are gone
  int (*previous)(Display*, XErrorEvent*) = nullptr;
  bool installed = false;
  int shmOpcode = -1;  // MIT-SHM's request code on the display, if it has the extension
  unsigned long refused = 0;
};

Watch& watch() {
  static Watch w;  // Xlib's handler is process-wide; so is what it needs to know
  return w;
}

int onXError(Display* d, XErrorEvent* e) {
  Watch& w = watch();
  {
    std::lock_guard<std::mutex> lock(w.mutex);
    // A window destroyed behind our back: every later request on it (drawing, input
    // selection) fails with BadWindow or BadDrawable naming its id.
    if ((e->error_code == BadWindow || e->error_code == BadDrawable) &&
        w.windows.count(e->resourceid) != 0) {
      w.lost.insert(e->resourceid);
      return 0;
    }
    // The request only failed: the driver goes on, and the renderer presents again.
    if (e->error_code == BadValue && w.shmOpcode >= 0 && e->request_code == w.shmOpcode &&
        e->minor_code == kShmPutImage) {
      ++w.refused;
      return 0;
    }
  }
  return w.previous ? w.previous(d, e) : 0;
}

unsigned long xid(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return static_cast<unsigned long>(info.info.x11.window);
}

}  // namespace

void guardWindow(SDL_Window* window) {
  const unsigned long id = xid(window);
  if (id == 0) return;
  Watch& w = watch();
  std::lock_guard<std::mutex> lock(w.mutex);
  w.windows.insert(id);
  if (!w.installed) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    int opcode = 0, event = 0, error = 0;
    if (SDL_GetWindowWMInfo(window, &info) &&
        XQueryExtension(info.info.x11.display, "MIT-SHM", &opcode, &event, &error)) {
      w.shmOpcode = opcode;
    }
    w.previous = XSetErrorHandler(onXError);
    w.installed = true;
  }
}

bool windowLost(SDL_Window* window) {
  const unsigned long id = xid(window);
  if (id == 0) return false;
  Watch& w = watch();
  std::lock_guard<std::mutex> lock(w.mutex);
  return w.lost.count(id) != 0;
}

unsigned long refusedImages() {
  Watch& w = watch();
  std::lock_guard<std::mutex> lock(w.mutex);
  return w.refused;
}

void destroyGuardedWindow(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    if (window) SDL_DestroyWindow(window);
    return;
  }
  Display* display = info.info.x11.display;
  const unsigned long id = static_cast<unsigned long>(info.info.x11.window);
  SDL_DestroyWindow(window);
  // Errors arrive later than their requests: take them in now, while the guard still listens
  // (destroying a window that is already gone fails too).
  XSync(display, False);
  Watch& w = watch();
  std::lock_guard<std::mutex> lock(w.mutex);
  w.windows.erase(id);
  w.lost.erase(id);
}

#else

void guardWindow(SDL_Window*) {}
bool windowLost(SDL_Window*) { return false; }
unsigned long refusedImages() { return 0; }
void destroyGuardedWindow(SDL_Window* window) {
  if (window) SDL_DestroyWindow(window);
}

#endif

}  // namespace plat::sdl

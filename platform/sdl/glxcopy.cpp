// GLX_MESA_copy_sub_buffer, looked up at run time through SDL (no link to libGL).
#include "platform/sdl/glxcopy.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstring>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace plat::sdl {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

// Whether `name` is one of the space-separated words of `list`.
bool listed(const char* list, const char* name) {
  if (!list) return false;
  const size_t n = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
    const bool starts = p == list || p[-1] == ' ';
    const bool ends = p[n] == '\0' || p[n] == ' ';
    if (starts && ends) return true;
  }
  return false;
}

using CopyFn = void (*)(Display*, XID, int, int, int, int);
constexpr int kRendererAccelerated = 0x8186;  // GLX_RENDERER_ACCELERATED_MESA

}  // namespace

std::unique_ptr<GlxCopy> GlxCopy::find(SDL_Window* window, SDL_Renderer* renderer, When when) {
  SDL_RendererInfo info;
  if (!window || !renderer || SDL_GetRendererInfo(renderer, &info) != 0 || !info.name ||
      std::strcmp(info.name, "opengl") != 0) {
    return nullptr;
  }
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return nullptr;
  Display* display = wm.info.x11.display;
  // SDL's OpenGL renderer on X11 is GLX, current on the window itself (EGL would be a GLES
  // renderer); its context must be current for the look-ups below.
  using QueryFn = const char* (*)(Display*, int);
  using CurrentFn = void* (*)();
  auto query = reinterpret_cast<QueryFn>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
  auto current = reinterpret_cast<CurrentFn>(SDL_GL_GetProcAddress("glXGetCurrentContext"));
  auto copy = reinterpret_cast<AnyFn>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
  if (!query || !current || !copy || !current()) return nullptr;
  const char* extensions = query(display, DefaultScreen(display));
  if (!listed(extensions, "GLX_MESA_copy_sub_buffer")) return nullptr;
  if (when == When::softwareOnly) {
    // A GPU swaps in step with the display; a driver that draws on the processor is where
    // copying only the changed rectangles pays.
    using RendererFn = int (*)(int, unsigned int*);
    auto renderer =
        reinterpret_cast<RendererFn>(SDL_GL_GetProcAddress("glXQueryCurrentRendererIntegerMESA"));
    unsigned int accelerated = 1;
    if (!listed(extensions, "GLX_MESA_query_renderer") || !renderer ||
        !renderer(kRendererAccelerated, &accelerated) || accelerated != 0) {
      return nullptr;
    }
  }
  return std::unique_ptr<GlxCopy>(
      new GlxCopy(display, static_cast<unsigned long>(wm.info.x11.window), copy));
}

void GlxCopy::copy(int x, int y, int w, int h, int windowHeight) const {
  // GLX counts rows from the bottom.
  reinterpret_cast<CopyFn>(copy_)(static_cast<Display*>(display_), drawable_, x,
                                  windowHeight - y - h, w, h);
}

#else

std::unique_ptr<GlxCopy> GlxCopy::find(SDL_Window*, SDL_Renderer*, When) { return nullptr; }
void GlxCopy::copy(int, int, int, int, int) const {}

#endif

}  // namespace plat::sdl

// Quieting the sound libraries. ALSA's handler is process-wide by nature, so what it catches
// waits in one small locked list until a mixer collects it.
#include "platform/openal/soundchatter.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>

namespace plat::openal {

namespace {

struct Chatter {
  std::mutex mutex;
  std::deque<std::string> lines;
};

Chatter& chatter() {
  static Chatter c;
  return c;
}

// libasound's snd_lib_error_handler_t.
using AlsaHandler = void (*)(const char* file, int line, const char* function, int err,
                             const char* fmt, ...);
using SetAlsaHandler = int (*)(AlsaHandler);

// NOLINTNEXTLINE(cert-dcl50-cpp): libasound's handler type is a C variadic function
void keepAlsaMessage(const char* file, int line, const char* function, int err, const char* fmt,
                     ...) {
  char text[512];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt ? fmt : "", args);
  va_end(args);
  std::string msg = std::string("ALSA: ") + (function ? function : "?") + ": " + text;
  if (err != 0) msg += " (error " + std::to_string(err) + ")";
  (void)file;
  (void)line;
  Chatter& c = chatter();
  const std::lock_guard<std::mutex> lock(c.mutex);
  c.lines.push_back(std::move(msg));
  if (c.lines.size() > 64) c.lines.pop_front();
}

void installAlsaHandler() {
  // OpenAL Soft opens libasound itself when it tries ALSA; opened here first (and kept open),
  // the same library gets our handler before it says anything. Without ALSA there is nothing
  // to quiet.
  void* lib = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (!lib) return;
  auto set = reinterpret_cast<SetAlsaHandler>(::dlsym(lib, "snd_lib_error_set_handler"));
  if (set) set(&keepAlsaMessage);
}

}  // namespace

void quietSoundLibraries() {
  static std::once_flag once;
  std::call_once(once, [] {
    ::setenv("ALSOFT_LOGLEVEL", "0", 0);  // 0: a value the player set is kept
    installAlsaHandler();
  });
}

std::vector<std::string> takeSoundChatter() {
  Chatter& c = chatter();
  const std::lock_guard<std::mutex> lock(c.mutex);
  std::vector<std::string> out(c.lines.begin(), c.lines.end());
  c.lines.clear();
  return out;
}

}  // namespace plat::openal

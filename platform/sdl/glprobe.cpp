// The software-GL probe's child process and its answer.
#include "platform/sdl/glprobe.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/sdl/glxcopy.h"

namespace plat::sdl {

namespace {

// In the child: a hidden window with SDL's own renderer, asked what its GL is. '1' for a
// software driver the window can present part of, '0' for anything else, '?' for no answer.
char probe() {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return '?';
  SDL_Window* window = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!window) return '?';
  SDL_Renderer* renderer =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer) return '?';
  return GlxCopy::find(window, renderer, GlxCopy::When::softwareOnly) ? '1' : '0';
}

bool x11Display() {
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (asked && *asked) return SDL_strcmp(asked, "x11") == 0;
  const char* display = SDL_getenv("DISPLAY");
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  return display && *display && !(wayland && *wayland);
}

}  // namespace

GlProbe GlProbe::start() {
  GlProbe p;
  if (!x11Display()) return p;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return p;
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return p;
  }
  if (pid == 0) {
    // The driver's own complaints are not the game's.
    const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (quiet >= 0) {
      dup2(quiet, STDOUT_FILENO);
      dup2(quiet, STDERR_FILENO);
    }
    const char answer = probe();
    (void)!write(fds[1], &answer, 1);
    _exit(0);  // no exit handlers: they belong to the game
  }
  close(fds[1]);
  p.child_ = pid;
  p.pipe_ = fds[0];
  return p;
}

GlProbe::GlProbe(GlProbe&& other) noexcept : child_(other.child_), pipe_(other.pipe_) {
  other.child_ = -1;
  other.pipe_ = -1;
}

GlProbe::~GlProbe() { reap(); }

GlProbe::Answer GlProbe::answer(int timeoutMs) {
  Answer a = Answer::unknown;
  if (pipe_ >= 0) {
    pollfd pfd{pipe_, POLLIN, 0};
    int ready;
    do {
      ready = poll(&pfd, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    char c = '?';
    if (ready > 0 && read(pipe_, &c, 1) == 1) {
      if (c == '1') a = Answer::software;
      if (c == '0') a = Answer::other;
    }
  }
  reap();
  return a;
}

void GlProbe::reap() {
  if (pipe_ >= 0) close(pipe_);
  pipe_ = -1;
  if (child_ > 0) {
    // A child that has not answered by now is not waited for.
    if (waitpid(child_, nullptr, WNOHANG) == 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
  }
  child_ = -1;
}

}  // namespace plat::sdl

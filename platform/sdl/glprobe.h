// Whether the desktop's OpenGL is a software driver, found out in a short-lived child process
// so that the game itself never loads the driver when it will not use it: a software GL
// driver (Mesa's llvmpipe and its LLVM) stays mapped once loaded, some 60 MB of a window
// painted by our own painter anyway. The child is started before the game's own SDL start and
// answers while the window opens, so the first frame comes no later for it.
#pragma once

#include <sys/types.h>

namespace plat::sdl {

class GlProbe {
 public:
  enum class Answer {
    software,  // a driver that draws on the processor, with GLX's copy of part of a window
    other,     // a GPU, or a GL the window cannot present part of: the renderer decides
    unknown,   // no answer (no X11 display, the child failed or took too long)
  };
  // Starts the child for an X11 display; does nothing (the answer is `unknown`) elsewhere.
  static GlProbe start();
  GlProbe() = default;
  GlProbe(GlProbe&& other) noexcept;
  GlProbe& operator=(GlProbe&&) = delete;
  GlProbe(const GlProbe&) = delete;
  ~GlProbe();
  // The child's answer, waiting for it at most `timeoutMs`; the child is gone afterwards.
  Answer answer(int timeoutMs);

 private:
  pid_t child_ = -1;
  int pipe_ = -1;
  void reap();
};

}  // namespace plat::sdl

// Runs the real `meriwen` program and collects what it printed.
#pragma once

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <string>

namespace testing_support {

struct RunResult {
  int exitCode = -1;
  std::string out;  // standard output and standard error together (or standard output alone)
};

// `stderrToo` false: `out` is standard output alone and standard error is dropped. `env`:
// shell variable settings for the program ("HOME=/tmp/x XDG_DATA_HOME= ").
inline RunResult runMeriwen(const std::string& args, bool stderrToo = true,
                            const std::string& env = "") {
  RunResult r;
  const std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 ") + env + MERIWEN_BINARY + " " +
                          args + (stderrToo ? " 2>&1" : " 2>/dev/null");
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  const int st = pclose(p);
  r.exitCode = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

}  // namespace testing_support

// Runs the real `meriwen` program and collects what it printed.
#pragma once

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <string>

namespace testing_support {

struct RunResult {
  int exitCode = -1;
  std::string out;  // standard output and standard error together
};

inline RunResult runMeriwen(const std::string& args) {
  RunResult r;
  const std::string cmd =
      std::string("ASAN_OPTIONS=detect_leaks=0 ") + MERIWEN_BINARY + " " + args + " 2>&1";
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

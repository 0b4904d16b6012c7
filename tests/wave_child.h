// Runs one test of this binary again in a child process whose OpenAL writes its output to a
// wave file (OpenAL reads its settings once per process, so the parent cannot switch drivers).
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace testing_support {

// Writes an OpenAL Soft configuration at `conf` that sends all output to `waveFile`, then runs
// the test `filter` in a child with that configuration, the wave driver, and `extraEnv`
// (variables starting with one of `dropPrefixes` are not inherited). True when the child passed.
inline bool runWaveChild(const std::string& filter, const std::string& conf,
                         const std::string& waveFile, const std::vector<std::string>& extraEnv,
                         const std::vector<std::string>& dropPrefixes) {
  std::ofstream(conf) << "[general]\ndrivers = wave\n[wave]\nfile = " << waveFile << "\n";
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    bool drop = v.rfind("ALSOFT_", 0) == 0;
    for (const auto& p : dropPrefixes) drop = drop || v.rfind(p, 0) == 0;
    if (!drop) env.push_back(v);
  }
  env.push_back("ALSOFT_CONF=" + conf);
  env.push_back("ALSOFT_DRIVERS=wave");
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<std::string> args = {"meriwen_tests", "--gtest_filter=" + filter};
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), envp.data()) != 0) {
    return false;
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace testing_support

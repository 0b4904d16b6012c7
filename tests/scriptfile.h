// A scenario script kept as a file of the tests (tests/golden/, tests/references/): its text,
// the seed its "# seed N" line gives, and the settings the program plays it headless with.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/runtime.h"

namespace testing_support {

struct ScriptFile {
  std::string text;
  uint64_t seed = 1;  // when the script names none
};

inline ScriptFile readScript(const std::filesystem::path& path) {
  ScriptFile s;
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  s.text = text.str();
  std::istringstream in(s.text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("# seed ", 0) == 0) s.seed = std::stoull(line.substr(7));
  }
  return s;
}

// The shipped assets, a scratch documents folder, a quiet log, no network.
inline plat::RuntimeConfig scriptConfig(const std::filesystem::path& docs, uint64_t seed,
                                        double scale = 1) {
  plat::RuntimeConfig cfg;
  cfg.resources = MERIWEN_ASSETS_DIR;
  cfg.documents = docs;
  cfg.quietLog = true;
  cfg.seed = seed;
  cfg.contentScale = scale;
  cfg.networkAllowed = false;
  return cfg;
}

}  // namespace testing_support

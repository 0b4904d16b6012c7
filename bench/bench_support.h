// The settings every benchmark runs with: the shipped assets, a scratch documents folder, a
// quiet log, no network, and a fixed seed.
#pragma once

#include <cstdint>
#include <filesystem>

#include "platform/runtime.h"

namespace bench_support {

inline plat::RuntimeConfig config(uint64_t seed = 1) {
  plat::RuntimeConfig cfg;
  cfg.resources = MERIWEN_ASSETS_DIR;
  cfg.documents = std::filesystem::temp_directory_path() / "meriwen-bench";
  cfg.quietLog = true;
  cfg.networkAllowed = false;
  cfg.seed = seed;
  return cfg;
}

}  // namespace bench_support

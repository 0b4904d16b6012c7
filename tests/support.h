// Shared test fixtures: an engine runtime on a virtual clock without images or sound, and a
// scratch directory that is removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "platform/curl/curlhttp.h"
#include "platform/headless/virtualmixer.h"
#include "platform/runtime.h"

namespace testing_support {

class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("meriwen-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A runtime with no decoder (every image is a placeholder) and a quiet log.
// Puts a test's longest frame (wall-clock milliseconds) in its result, where the reliability run
// (tools/faults/faults.py) reads it as "longest_frame_ms".
inline void recordLongestFrame(double ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", ms);
  ::testing::Test::RecordProperty("longest_frame_ms", text);
}

inline std::unique_ptr<plat::Runtime> makeRuntime(const std::filesystem::path& docs,
                                                  uint64_t seed = 1) {
  plat::RuntimeConfig cfg;
  cfg.resources = MERIWEN_ASSETS_DIR;
  cfg.documents = docs;
  cfg.seed = seed;
  cfg.quietLog = true;
  cfg.networkAllowed = false;
  return std::make_unique<plat::Runtime>(cfg, plat::Services{});
}

// A runtime like `makeRuntime`, with the headless mixer (its history tells what was played);
// `mixer` is set to point at it. Web requests reach this machine only, each answered in the
// frame after it was started, as in a headless run. `decoder` (if any) reads the images.
inline std::unique_ptr<plat::Runtime> makeRuntimeWithMixer(
    const std::filesystem::path& docs, uint64_t seed, plat::VirtualMixer*& mixer,
    std::shared_ptr<plat::ImageDecoder> decoder = nullptr) {
  auto vm = std::make_unique<plat::VirtualMixer>();
  mixer = vm.get();
  plat::RuntimeConfig cfg;
  cfg.resources = MERIWEN_ASSETS_DIR;
  cfg.documents = docs;
  cfg.seed = seed;
  cfg.quietLog = true;
  cfg.networkAllowed = false;
  cfg.awaitNetwork = true;
  plat::Services s;
  s.mixer = std::move(vm);
  s.http = plat::curl::makeCurlHttp();
  s.decoder = std::move(decoder);
  auto rt = std::make_unique<plat::Runtime>(cfg, std::move(s));
  plat::Runtime* r = rt.get();
  mixer->attach(rt->log, [r] { return r->now(); });
  return rt;
}

// Steps exactly `n` frames of 1/60 s.
inline void frames(plat::Runtime& rt, int n) {
  for (int i = 0; i < n; ++i) rt.advance(1000.0 / 60.0);
}

}  // namespace testing_support

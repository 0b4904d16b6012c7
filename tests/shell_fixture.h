// A whole game on a virtual clock with the headless mixer, for the tests of the start, the
// sound bank and the exit dialog: what was played is read from the mixer's history.
#pragma once

#include <algorithm>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/gameconfig.h"
#include "modules/game.h"
#include "platform/headless/virtualmixer.h"
#include "platform/runtime.h"
#include "platform/sdl/imageio.h"
#include "support.h"

namespace testing_support {

class ShellTest : public ::testing::Test {
 protected:
  // `decodeImages`: images are read from their files (else every image is a placeholder).
  explicit ShellTest(meriwen::GameOptions opts = {}, bool decodeImages = false)
      : decodeImages_(decodeImages) {
    boot(std::move(opts));
  }

  // A new runtime and game on the same documents directory (a restart of the program).
  void boot(meriwen::GameOptions opts = {}) {
    game.reset();
    noteFrames();
    rt.reset();
    rt = makeRuntimeWithMixer(dir.path(), 1, mixer,
                              decodeImages_ ? plat::sdl::makeImageDecoder() : nullptr);
    game = std::make_unique<meriwen::Game>(*rt, std::move(opts));
  }
  // Each test's longest frame in wall time, over every start, for the reliability run.
  void TearDown() override {
    noteFrames();
    recordLongestFrame(longestFrameMs_);
  }
  void noteFrames() {
    if (rt) longestFrameMs_ = std::max(longestFrameMs_, rt->longestFrameMs());
  }
  meriwen::AppConfig& cfg() { return game->gameconfig->getAppConfig(); }
  // The latest play, or a blank record when nothing was played.
  plat::PlayRecord last() const {
    return mixer->history().empty() ? plat::PlayRecord{} : mixer->history().back();
  }
  // The file name a play was loaded from, relative to the assets.
  static std::string file(const plat::PlayRecord& r) {
    const std::string root = std::string(MERIWEN_ASSETS_DIR) + "/";
    return r.sound.rfind(root, 0) == 0 ? r.sound.substr(root.size()) : r.sound;
  }
  // Runs frames until `ms` after the start.
  void until(double ms) { rt->advance(ms - rt->now()); }
  void key(const std::string& name) {
    rt->injectKey(name, plat::KeyPhase::down);
    rt->injectKey(name, plat::KeyPhase::up);
  }
  void tap(double x, double y) {
    rt->injectTouch(plat::TouchPhase::began, x, y);
    rt->injectTouch(plat::TouchPhase::ended, x, y);
  }

  const bool decodeImages_;
  double longestFrameMs_ = 0;
  TempDir dir;
  std::unique_ptr<plat::Runtime> rt;
  plat::VirtualMixer* mixer = nullptr;
  std::unique_ptr<meriwen::Game> game;
};

}  // namespace testing_support

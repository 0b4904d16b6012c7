// A small built-in scene that exercises the engine (images, a bitmap text, a tween, a button
// that reacts to a touch). It is what the program shows until the splash is in place.
#pragma once

#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "platform/runtime.h"

namespace meriwen {

class DemoScene {
 public:
  explicit DemoScene(plat::Runtime& rt);
  ~DemoScene();
  int taps() const { return taps_; }
  void dump(nlohmann::json& out) const;

 private:
  void bounce(int step);
  plat::Runtime& rt_;
  plat::GroupRef group_;
  plat::TweenList tweens_;
  std::shared_ptr<plat::Image> hopper_;
  std::shared_ptr<plat::RoundedRectShape> button_;
  std::shared_ptr<plat::SystemText> label_;
  std::shared_ptr<plat::BitmapText> title_;
  int taps_ = 0;
};

}  // namespace meriwen

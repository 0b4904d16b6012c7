// The built-in engine scene.
#include "app/demoscene.h"

#include <nlohmann/json.hpp>

namespace meriwen {

// Builds a small scene under one group and keeps it moving and reacting until it is destroyed. The
// constructor draws back to front, then starts the hop, in which each finished tween starts the
// next. The button's touch handler counts taps into the same counter and label that the state dump
// reports. Both the tween completions and the touch handler hold a bare pointer to this object, so
// the destructor has to stop the tweens and take the group down.
DemoScene::DemoScene(plat::Runtime& rt) : rt_(rt), tweens_(rt.tweens) {
  auto& d = rt.display;
  group_ = d.newGroup();
  auto sky = d.newRect(group_, 160, 240, 320, 480);
  sky->setFillGradient(plat::Color{0.72f, 0.86f, 0.98f, 1}, plat::Color{0.98f, 0.86f, 0.93f, 1});
  auto grass = d.newRoundedRect(group_, 160, 430, 340, 120, 30);
  grass->setFillColor(0.6f, 0.85f, 0.55f);
  grass->setStrokeColor(0.25f, 0.5f, 0.3f);
  grass->strokeWidth = 3;
  auto sun = d.newCircle(group_, 262, 70, 34);
  sun->setFillColor(1, 0.9f, 0.45f);
  sun->setStrokeColor(0.95f, 0.65f, 0.2f);
  sun->strokeWidth = 4;
  static const char* kinds[] = {"candya.png", "candyb.png", "candyc.png",
                                "candyd.png", "candye.png", "candyf.png"};
  for (int i = 0; i < 6; ++i) {
    auto c = d.newImage(group_, kinds[i], 40, 40);
    c->x = 35 + i * 50;
    c->y = 200;
  }
  auto line = d.newLine(group_, 20, 235, 300, 235);
  line->setStrokeColor(0.4f, 0.3f, 0.5f, 0.8f);
  line->strokeWidth = 3;
  title_ = rt.fonts.newText(group_, "FONT1", "MERIWEN|ENGINE TEST");
  title_->x = 160;
  title_->y = 120;
  title_->xScale = title_->yScale = 0.6;
  hopper_ = d.newImage(group_, "candyz.png", 48, 48);
  hopper_->x = 160;
  hopper_->y = 300;
  bounce(0);

  button_ = d.newRoundedRect(group_, 160, 400, 160, 46, 14);
  button_->setFillColor(0.45f, 0.35f, 0.75f);
  button_->setStrokeColor(1, 1, 1);
  button_->strokeWidth = 2;
  button_->id = "demo_button";
  label_ = d.newText(group_, "TAP ME", 160, 400, 20);
  // The button owns its listener, so capturing a shared pointer to it there would form a cycle
  // that keeps it alive.
  std::weak_ptr<plat::RoundedRectShape> wb = button_;
  button_->touchListener = [this, wb](const plat::TouchEvent& e) {
    auto b = wb.lock();
    if (!b) return true;
    if (e.phase == plat::TouchPhase::began) {
      rt_.touch.setFocus(b, e.id);
      b->xScale = b->yScale = 1.1;
    } else if (e.phase == plat::TouchPhase::ended) {
      rt_.touch.setFocus(nullptr, e.id);
      b->xScale = b->yScale = 1;
      // A tap counts only if the finger lifts inside the button; a release elsewhere just restores
      // its size.
      if (b->contentBounds().contains(e.x, e.y)) {
        ++taps_;
        label_->setText("TAPPED " + std::to_string(taps_));
        // Odd counts give the fill (0.9, 0.45, 0.4), even counts (0.45, 0.45, 0.75).
        b->setFillColor(taps_ % 2 ? 0.9f : 0.45f, 0.45f, taps_ % 2 ? 0.4f : 0.75f);
      }
    }
    return true;
  };
}

DemoScene::~DemoScene() {
  // Cancelled first, so that no completion calls bounce on an object that is going away.
  tweens_.cancelAll();
  if (group_) group_->removeSelf();
}

// Even steps rise to y 260 turned by 12 degrees, odd steps return to 300 upright, so a whole hop
// takes 900 ms.
void DemoScene::bounce(int step) {
  // An endless hop: up with a little turn, then down again.
  plat::TweenSpec s;
  s.time = 450;
  s.y = step % 2 == 0 ? 260.0 : 300.0;
  s.rotation = step % 2 == 0 ? 12.0 : 0.0;
  s.easing = step % 2 == 0 ? plat::easing::outQuad : plat::easing::inQuad;
  s.onComplete = [this, step] { bounce(step + 1); };
  tweens_.add(rt_.tweens.to(hopper_, std::move(s)));
}

void DemoScene::dump(nlohmann::json& out) const {
  out["screen"] = "demo";
  out["demo"] = {{"taps", taps_}, {"label", label_->text()}, {"hopperY", hopper_->y}};
}

}  // namespace meriwen

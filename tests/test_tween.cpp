// Tweens on the frame clock: values at frame boundaries, completion order, delays, easing,
// pause and resume, and tweens of removed objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support.h"

using namespace plat;
using testing_support::frames;

class TweenTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  std::unique_ptr<Runtime> rt = testing_support::makeRuntime(dir.path());
  GroupRef obj = rt->display.newGroup();
};

TEST_F(TweenTest, LinearValuesAtFrameBoundariesAndCompletionInItsFrame) {
  TweenSpec s;
  s.time = 100;  // six frames
  s.x = 60.0;
  int done = 0;
  s.onComplete = [&] { ++done; };
  rt->tweens.to(obj, s);
  std::vector<double> xs;
  for (int i = 0; i < 6; ++i) {
    frames(*rt, 1);
    xs.push_back(obj->x);
  }
  EXPECT_NEAR(xs[0], 10, 1e-9);
  EXPECT_NEAR(xs[2], 30, 1e-9);
  EXPECT_NEAR(xs[4], 50, 1e-9);
  EXPECT_DOUBLE_EQ(xs[5], 60);  // lands exactly on the target
  EXPECT_EQ(done, 1);
  frames(*rt, 3);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(rt->tweens.count(), 0u);
}

TEST_F(TweenTest, CompletionsOfOneFrameRunInStartOrder) {
  std::vector<std::string> order;
  auto other = rt->display.newGroup();
  TweenSpec late;  // made first, but starts later (after its delay)
  late.time = 50;
  late.delay = 50;
  late.y = 1.0;
  late.onComplete = [&] { order.push_back("late"); };
  rt->tweens.to(obj, late);
  frames(*rt, 3);  // t = 50
  TweenSpec early;
  early.time = 50;
  early.x = 1.0;
  early.onComplete = [&] { order.push_back("second"); };
  rt->tweens.to(other, early);  // starts at 50 too, but made later
  frames(*rt, 3);               // both end at t = 100
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0], "late");
  EXPECT_EQ(order[1], "second");
}

TEST_F(TweenTest, StartValuesAreReadWhenADelayedTweenStarts) {
  TweenSpec s;
  s.time = 100;
  s.delay = 100;
  s.x = 100.0;
  rt->tweens.to(obj, s);
  frames(*rt, 3);
  obj->x = 50;     // moved while the tween waits
  frames(*rt, 6);  // t = 150: half-way from 50
  EXPECT_NEAR(obj->x, 75, 1e-9);
}

TEST_F(TweenTest, ChainedTweensFollowFromTheCompletion) {
  // Three steps as a stock drop-in does: 300, 100 and 150 ms.
  obj->y = 240;
  std::vector<double> seen;
  TweenSpec a;
  a.time = 300;
  a.y = 270.0;
  a.onComplete = [&] {
    seen.push_back(obj->y);
    TweenSpec b;
    b.time = 100;
    b.y = 210.0;
    b.onComplete = [&] {
      seen.push_back(obj->y);
      TweenSpec c;
      c.time = 150;
      c.y = 240.0;
      c.onComplete = [&] { seen.push_back(obj->y); };
      rt->tweens.to(obj, c);
    };
    rt->tweens.to(obj, b);
  };
  obj->y = -400;
  rt->tweens.to(obj, a);
  rt->advance(1000);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_DOUBLE_EQ(seen[0], 270);
  EXPECT_DOUBLE_EQ(seen[1], 210);
  EXPECT_DOUBLE_EQ(seen[2], 240);
}

TEST_F(TweenTest, PauseFreezesAndResumeContinuesFromThere) {
  TweenSpec s;
  s.time = 100;
  s.x = 100.0;
  bool done = false;
  s.onComplete = [&] { done = true; };
  TweenId id = rt->tweens.to(obj, s);
  frames(*rt, 3);  // 50 %
  rt->tweens.pause(id);
  frames(*rt, 12);
  EXPECT_NEAR(obj->x, 50, 1e-9);
  EXPECT_TRUE(rt->tweens.isPaused(id));
  rt->tweens.resume(id);
  frames(*rt, 2);
  EXPECT_NEAR(obj->x, 100.0 * 5 / 6, 1e-9);
  frames(*rt, 1);
  EXPECT_TRUE(done);
}

TEST_F(TweenTest, PauseAllOfOneObjectLeavesOthersRunning) {
  auto other = rt->display.newGroup();
  TweenSpec s;
  s.time = 100;
  s.x = 100.0;
  rt->tweens.to(obj, s);
  TweenSpec r = s;
  r.rotation = 90.0;
  rt->tweens.to(obj, r);
  rt->tweens.to(other, s);
  frames(*rt, 3);
  rt->tweens.pauseAll(obj.get());
  frames(*rt, 3);
  EXPECT_NEAR(obj->x, 50, 1e-9);
  EXPECT_NEAR(obj->rotation, 45, 1e-9);
  EXPECT_DOUBLE_EQ(other->x, 100);
  rt->tweens.resumeAll(obj.get());
  frames(*rt, 3);
  EXPECT_DOUBLE_EQ(obj->x, 100);
}

TEST_F(TweenTest, CancelledTweenNeverCompletesEvenWhenCancelledByASiblingCompletion) {
  auto other = rt->display.newGroup();
  bool secondRan = false;
  TweenSpec b;
  b.time = 50;
  b.x = 5.0;
  b.onComplete = [&] { secondRan = true; };
  TweenId second = 0;
  TweenSpec a;
  a.time = 50;
  a.x = 5.0;
  a.onComplete = [&] { rt->tweens.cancel(second); };
  rt->tweens.to(obj, a);
  second = rt->tweens.to(other, b);
  frames(*rt, 3);
  EXPECT_FALSE(secondRan);
}

TEST_F(TweenTest, EasingShapesTheProgressButEndsOnTheTarget) {
  TweenSpec s;
  s.time = 100;
  s.x = 100.0;
  s.easing = easing::outQuad;
  rt->tweens.to(obj, s);
  frames(*rt, 3);
  EXPECT_NEAR(obj->x, 75, 1e-9);  // outQuad(0.5) = 0.75
  frames(*rt, 3);
  EXPECT_DOUBLE_EQ(obj->x, 100);
}

TEST_F(TweenTest, TweenOfARemovedObjectIsDroppedWithoutItsCallback) {
  bool called = false;
  auto child = rt->display.newImage(obj, "nothing-here.png", 10, 10);
  TweenSpec s;
  s.time = 50;
  s.alpha = 0.0;
  s.onComplete = [&] { called = true; };
  rt->tweens.to(child, s);
  frames(*rt, 1);
  obj->removeSelf();  // the parent goes, and with it the child
  child.reset();
  frames(*rt, 10);
  EXPECT_FALSE(called);
  EXPECT_EQ(rt->tweens.count(), 0u);
  EXPECT_EQ(rt->tweens.to(obj, s), 0u);  // a removed object takes no new tween
}

// Whatever a completion holds goes the moment its tween is cancelled or dropped, so a count it
// would give back at its end is given back then (the board's animation holds rely on it).
TEST_F(TweenTest, ACancelledOrDroppedTweenLetsGoOfItsCompletionAtOnce) {
  struct Way {
    const char* name;
    std::function<void(Runtime&, const GroupRef&, TweenId)> end;
    int frames;  // frames stepped after it
  };
  const std::vector<Way> ways = {
      {"cancelled", [](Runtime& r, const GroupRef&, TweenId id) { r.tweens.cancel(id); }, 0},
      {"cancelled with its object's tweens",
       [](Runtime& r, const GroupRef& o, TweenId) { r.tweens.cancelAll(o.get()); }, 0},
      {"its object removed", [](Runtime&, const GroupRef& o, TweenId) { o->removeSelf(); }, 1},
      {"its object removed while paused",
       [](Runtime& r, const GroupRef& o, TweenId id) {
         r.tweens.pause(id);
         o->removeSelf();
       },
       1},
  };
  for (const Way& way : ways) {
    auto target = rt->display.newGroup();
    auto held = std::make_shared<int>(0);
    TweenSpec s;
    s.time = 500;
    s.x = 10.0;
    s.onComplete = [held] {};
    const TweenId id = rt->tweens.to(target, std::move(s));
    frames(*rt, 1);
    ASSERT_EQ(held.use_count(), 2) << way.name;
    way.end(*rt, target, id);
    frames(*rt, way.frames);
    EXPECT_EQ(held.use_count(), 1) << way.name;
    EXPECT_EQ(rt->tweens.count(), 0u) << way.name;
  }
}

// A completion may take the object it moved: it gets it while the object is there, and is let
// go of uncalled when an earlier completion of the same frame removed it (a plain completion
// is still called then, as it always was).
TEST_F(TweenTest, ACompletionThatTakesItsObjectRunsOnlyWhileTheObjectIsThere) {
  for (const bool removedFirst : {false, true}) {
    SCOPED_TRACE(removedFirst ? "removed by an earlier completion" : "left alone");
    auto moved = rt->display.newGroup();
    std::vector<std::string> seen;
    rt->tweens.to(obj, {.time = 50, .onComplete = [&] {
                          if (removedFirst) moved->removeSelf();
                        }});
    rt->tweens.to(moved, {.time = 50, .x = 30.0, .onComplete = [&](DisplayObject& o) {
                            seen.push_back(&o == moved.get() ? "got it" : "another");
                          }});
    rt->tweens.to(moved, {.time = 50, .onComplete = [&] { seen.push_back("plain"); }});
    frames(*rt, 3);
    const std::vector<std::string> expected = removedFirst
                                                  ? std::vector<std::string>{"plain"}
                                                  : std::vector<std::string>{"got it", "plain"};
    EXPECT_EQ(seen, expected);
    EXPECT_DOUBLE_EQ(moved->x, 30);
    EXPECT_EQ(rt->tweens.count(), 0u);
  }
}

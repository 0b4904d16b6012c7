// Owner lists and sequences: a list cancels what it holds when it goes, and a sequence runs its
// steps one after another with the timing of hand-chained completions, stops for good when its
// running step ends any other way, and removes its object however it ends.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/sequence.h"
#include "support.h"

using namespace plat;
using testing_support::frames;

class SequenceTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  std::unique_ptr<Runtime> rt = testing_support::makeRuntime(dir.path());
  GroupRef obj = rt->display.newGroup();

  static TweenSpec moveTo(double x, double ms) {
    TweenSpec s;
    s.time = ms;
    s.x = x;
    return s;
  }
};

TEST_F(SequenceTest, OwnerListsCancelWhatTheyHoldWhenTheyGo) {
  auto held = std::make_shared<int>(0);
  int fired = 0;
  {
    TweenList tweens(rt->tweens);
    TimerList timers(rt->timers);
    TweenSpec s = moveTo(100, 500);
    s.onComplete = [held, &fired] { ++fired; };
    tweens.add(rt->tweens.to(obj, std::move(s)));
    timers.add(rt->timers.performWithDelay(100, [held, &fired] { ++fired; }));
    frames(*rt, 1);
    ASSERT_EQ(held.use_count(), 3);
  }
  EXPECT_EQ(held.use_count(), 1);
  EXPECT_EQ(rt->tweens.count(), 0u);
  EXPECT_EQ(rt->timers.count(), 0u);
  rt->advance(1000);
  EXPECT_EQ(fired, 0);
}

// The same moves chained by hand and as a sequence land on the same values in the same frames.
TEST_F(SequenceTest, StepsFollowOneAnotherAsHandChainedCompletionsDo) {
  auto byHand = rt->display.newGroup();
  TweenSpec first = moveTo(50, 100);
  first.onComplete = [this, byHand] {
    TweenSpec second = moveTo(0, 50);
    second.onComplete = [this, byHand] { rt->tweens.to(byHand, moveTo(20, 200)); };
    rt->tweens.to(byHand, second);
  };
  rt->tweens.to(byHand, first);

  TweenList owner(rt->tweens);
  std::vector<std::string> seen;
  TweenSpec one = moveTo(50, 100);
  one.onComplete = [&] { seen.push_back("one " + std::to_string(obj->x)); };
  Sequence(rt->tweens, obj)
      .call([&] { seen.push_back("start"); })
      .to(one)
      .to(moveTo(0, 50))
      .call([&] { seen.push_back("between"); })
      .to(moveTo(20, 200))
      .call([&] { seen.push_back("end"); })
      .start(owner);
  EXPECT_EQ(seen, std::vector<std::string>{"start"});
  for (int i = 0; i < 30; ++i) {
    frames(*rt, 1);
    ASSERT_DOUBLE_EQ(obj->x, byHand->x) << "frame " << i;
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"start", "one 50.000000", "between", "end"}));
  EXPECT_DOUBLE_EQ(obj->x, 20);
  EXPECT_FALSE(obj->isRemoved());
  EXPECT_EQ(rt->tweens.count(), 0u);
}

TEST_F(SequenceTest, AWaitHoldsTheNextStepAndPausesWithTheOwnerList) {
  TweenList owner(rt->tweens);
  Sequence(rt->tweens, obj).wait(100).to(moveTo(60, 100)).start(owner);
  frames(*rt, 6);  // the pause is over
  EXPECT_DOUBLE_EQ(obj->x, 0);
  frames(*rt, 3);
  EXPECT_NEAR(obj->x, 30, 1e-9);
  owner.pauseAll();
  frames(*rt, 30);
  EXPECT_NEAR(obj->x, 30, 1e-9);
  owner.resumeAll();
  frames(*rt, 3);
  EXPECT_DOUBLE_EQ(obj->x, 60);
}

// However the running step ends before its time, nothing later runs, what the steps hold is let
// go at once, and an object the sequence was to remove goes with it.
TEST_F(SequenceTest, ASequenceCutShortRunsNoMoreAndRemovesItsObject) {
  struct Way {
    const char* name;
    std::function<void(TweenList&, const GroupRef&)> cut;
  };
  const std::vector<Way> ways = {
      {"owner list cancelled", [](TweenList& l, const GroupRef&) { l.cancelAll(); }},
      {"object removed", [](TweenList&, const GroupRef& o) { o->removeSelf(); }},
  };
  for (const Way& way : ways) {
    for (const bool remove : {false, true}) {
      SCOPED_TRACE(std::string(way.name) + (remove ? ", removing" : ", keeping"));
      auto target = rt->display.newGroup();
      auto held = std::make_shared<int>(0);
      int later = 0;
      TweenList owner(rt->tweens);
      Sequence seq(rt->tweens, target);
      seq.to(moveTo(10, 100)).call([held, &later] { ++later; }).to(moveTo(20, 100));
      if (remove) seq.thenRemove();
      ASSERT_NE(seq.start(owner), 0u);
      frames(*rt, 2);
      ASSERT_EQ(held.use_count(), 2);
      way.cut(owner, target);
      frames(*rt, 1);
      EXPECT_EQ(held.use_count(), 1);
      EXPECT_EQ(target->isRemoved(), remove || std::string(way.name) == "object removed");
      rt->advance(1000);
      EXPECT_EQ(later, 0);
      EXPECT_EQ(rt->tweens.count(), 0u);
    }
  }
}

// The owner going away in the middle: the running step is cancelled by the list's destructor,
// and a later step finds no list to add itself to.
TEST_F(SequenceTest, AnOwnerListThatGoesTakesTheSequenceWithIt) {
  int later = 0;
  {
    TweenList owner(rt->tweens);
    Sequence(rt->tweens, obj)
        .to(moveTo(10, 50))
        .call([&] { ++later; })
        .to(moveTo(20, 50))
        .thenRemove()
        .start(owner);
    frames(*rt, 4);
    EXPECT_EQ(later, 1);
    EXPECT_EQ(owner.size(), 2u);
  }
  EXPECT_TRUE(obj->isRemoved());
  EXPECT_EQ(rt->tweens.count(), 0u);
}

TEST_F(SequenceTest, ASequenceThatEndsRemovesItsObjectInTheFrameOfItsLastStep) {
  Sequence(rt->tweens, obj).to(moveTo(10, 100)).thenRemove().start();
  frames(*rt, 5);
  EXPECT_FALSE(obj->isRemoved());
  frames(*rt, 1);
  EXPECT_TRUE(obj->isRemoved());
  EXPECT_DOUBLE_EQ(obj->x, 10);

  auto gone = rt->display.newGroup();
  gone->removeSelf();
  int called = 0;
  EXPECT_EQ(Sequence(rt->tweens, gone).call([&] { ++called; }).to(moveTo(1, 10)).start(), 0u);
  EXPECT_EQ(called, 1);
  EXPECT_EQ(rt->tweens.count(), 0u);
}

// A step of several tweens ends with the last of them: the next step starts in the same frame
// as a hand-made count of the step's completions would start it, and their own completions
// come in start order.
TEST_F(SequenceTest, AParallelStepEndsWhenAllOfItsTweensHaveEnded) {
  auto other = rt->display.newGroup();
  auto byHand = rt->display.newGroup();
  auto left = std::make_shared<int>(2);
  auto oneDone = [this, byHand, left] {
    if (--*left == 0) rt->tweens.to(byHand, moveTo(40, 100));
  };
  rt->tweens.to(byHand, {.time = 50, .x = 10.0, .onComplete = oneDone});
  rt->tweens.to(byHand, {.time = 120, .y = 5.0, .onComplete = oneDone});

  TweenList owner(rt->tweens);
  std::vector<std::string> seen;
  Sequence(rt->tweens, obj)
      .to({.time = 50, .x = 10.0, .onComplete = [&] { seen.push_back("short"); }})
      .with(other, {.time = 120,
                    .y = 5.0,
                    .onComplete =
                        [&](DisplayObject& o) {
                          seen.push_back(&o == other.get() ? "long, other" : "long, wrong object");
                        }})
      .call([&] { seen.push_back("next"); })
      .to(moveTo(40, 100))
      .start(owner);
  EXPECT_EQ(owner.size(), 2u);
  for (int i = 0; i < 20; ++i) {
    frames(*rt, 1);
    ASSERT_DOUBLE_EQ(obj->x, byHand->x) << "frame " << i;
    ASSERT_DOUBLE_EQ(other->y, byHand->y) << "frame " << i;
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"short", "long, other", "next"}));
  EXPECT_DOUBLE_EQ(obj->x, 40);
  EXPECT_EQ(rt->tweens.count(), 0u);
}

// One tween of a parallel step cut short — cancelled, or its object removed, before or after
// the others finished — and the step still goes on once the rest have ended. All of them cut
// short, and the sequence stops there.
TEST_F(SequenceTest, AParallelStepGoesOnWhenOneOfItsTweensIsCutShort) {
  struct Way {
    const char* name;
    std::function<void(Runtime&, const GroupRef&)> cut;
  };
  const std::vector<Way> ways = {
      {"cancelled", [](Runtime& r, const GroupRef& o) { r.tweens.cancelAll(o.get()); }},
      {"object removed", [](Runtime&, const GroupRef& o) { o->removeSelf(); }},
  };
  for (const Way& way : ways) {
    for (const int cutAt : {1, 5}) {  // frames: before and after the other tween finished
      for (const bool all : {false, true}) {
        SCOPED_TRACE(std::string(way.name) + " at frame " + std::to_string(cutAt) +
                     (all ? ", all of them" : ", one"));
        auto first = rt->display.newGroup();
        auto second = rt->display.newGroup();
        int next = 0;
        TweenList owner(rt->tweens);
        Sequence(rt->tweens, first)
            .to(moveTo(10, 50))
            .with(second, moveTo(10, 150))
            .call([&] { ++next; })
            .start(owner);
        frames(*rt, cutAt);
        way.cut(*rt, second);
        if (all) way.cut(*rt, first);
        frames(*rt, 12);
        EXPECT_EQ(next, all && cutAt == 1 ? 0 : 1);
        EXPECT_EQ(rt->tweens.count(), 0u);
      }
    }
  }
}

// The owner list cancelling a parallel step stops the sequence even when some of the step's
// tweens had already finished; a sequence that removes its object removes it then.
TEST_F(SequenceTest, AnOwnerCancellingAParallelStepStopsTheSequence) {
  for (const int cutAt : {1, 5}) {
    SCOPED_TRACE("cancelled at frame " + std::to_string(cutAt));
    auto target = rt->display.newGroup();
    auto other = rt->display.newGroup();
    auto held = std::make_shared<int>(0);
    int later = 0;
    TweenList owner(rt->tweens);
    Sequence(rt->tweens, target)
        .to(moveTo(10, 50))
        .with(other, moveTo(10, 150))
        .call([held, &later] { ++later; })
        .to(moveTo(20, 50))
        .thenRemove()
        .start(owner);
    frames(*rt, cutAt);
    ASSERT_EQ(held.use_count(), 2);
    owner.cancelAll();
    EXPECT_EQ(held.use_count(), 1);
    EXPECT_TRUE(target->isRemoved());
    rt->advance(1000);
    EXPECT_EQ(later, 0);
    EXPECT_EQ(rt->tweens.count(), 0u);
  }
}

// Steps may each name their object; a call may take the sequence's object, and is skipped
// once that object is removed; a step none of whose objects is there ends the sequence.
TEST_F(SequenceTest, StepsOnSeveralObjectsAndCallsThatTakeTheObject) {
  auto a = rt->display.newGroup();
  auto b = rt->display.newGroup();
  std::vector<std::string> seen;
  Sequence(rt->tweens)
      .to(a, moveTo(10, 50))
      .call([&] { seen.push_back("a moved"); })
      .to(b, moveTo(20, 50))
      .start();
  frames(*rt, 8);
  EXPECT_EQ(seen, std::vector<std::string>{"a moved"});
  EXPECT_DOUBLE_EQ(a->x, 10);
  EXPECT_DOUBLE_EQ(b->x, 20);

  seen.clear();
  Sequence(rt->tweens, obj)
      .to(moveTo(5, 50))
      .call([&](DisplayObject& o) { seen.push_back(&o == obj.get() ? "object" : "wrong"); })
      .call([&](DisplayObject& o) { o.removeSelf(); })
      .call([&](DisplayObject&) { seen.push_back("after removal"); })
      .call([&] { seen.push_back("plain"); })
      .to(b, moveTo(0, 50))
      .call([&] { seen.push_back("b moved"); })
      .start();
  frames(*rt, 8);
  EXPECT_EQ(seen, (std::vector<std::string>{"object", "plain", "b moved"}));

  b->removeSelf();
  seen.clear();
  EXPECT_EQ(Sequence(rt->tweens).to(b, moveTo(1, 10)).call([&] { seen.push_back("x"); }).start(),
            0u);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(rt->tweens.count(), 0u);
}

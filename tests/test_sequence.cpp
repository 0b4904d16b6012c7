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

// Timers on the frame clock: at most once a frame, no drift, pause and resume, owners.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "support.h"

using namespace plat;
using testing_support::frames;

// Each test sets timers on a Runtime and steps its clock by hand, with advance taking milliseconds
// and frames a number of frames of 1000/60 ms. Callbacks run inside those calls and write to
// locals captured by reference, which the test then checks. The timer count shows whether
// finished, cancelled or ownerless timers have really left the scheduler. Members are destroyed in
// reverse order, so the runtime goes before the directory it was made on.
class TimerTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  std::unique_ptr<Runtime> rt = testing_support::makeRuntime(dir.path());
};

TEST_F(TimerTest, OneShotFiresOnTheFirstFrameAtOrAfterItsDueTime) {
  std::vector<double> at;
  rt->timers.performWithDelay(40, [&](const TimerEvent& e) { at.push_back(e.time); });
  rt->advance(1000);
  ASSERT_EQ(at.size(), 1u);
  // The event carries the time of the frame, 50, and not the due time, 40.
  EXPECT_NEAR(at[0], 50, 1e-9);  // frames fall at 33.3 and 50
}

TEST_F(TimerTest, ZeroDelayWaitsForTheNextFrame) {
  int n = 0;
  rt->timers.performWithDelay(0, [&] { ++n; });
  EXPECT_EQ(n, 0);
  frames(*rt, 1);
  EXPECT_EQ(n, 1);
}

TEST_F(TimerTest, RepeatingTimerDoesNotDriftAndFiresAtMostOnceAFrame) {
  int fires50 = 0, fires25 = 0, fires5 = 0;
  std::vector<double> times;
  // An iteration count of 0 repeats without end.
  rt->timers.performWithDelay(
      50,
      [&](const TimerEvent& e) {
        ++fires50;
        times.push_back(e.time);
      },
      0);
  rt->timers.performWithDelay(
      25, [&] { ++fires25; }, 0);
  rt->timers.performWithDelay(
      5, [&] { ++fires5; }, 0);
  rt->advance(10000);
  EXPECT_EQ(fires50, 200);
  EXPECT_NEAR(times.back(), 10000, 1e-6);  // still on time after 10 s
  // A period of 25 ms is one and a half frames, so firings fall at 33.3, 50, 83.3, 100 and so on.
  // Counting each period from the last firing instead would give one every second frame, 300 in
  // all.
  EXPECT_EQ(fires25, 400);                 // due times 25, 50, 75 … each caught on time
  EXPECT_EQ(fires5, 600);                  // faster than the frames: once a frame, no bursts
}

TEST_F(TimerTest, IterationsAndCancellingItselfFromTheCallback) {
  int n = 0;
  rt->timers.performWithDelay(
      10, [&] { ++n; }, 3);
  TimerId self = 0;
  int m = 0;
  // The id is known only once this call returns, so the callback captures self by reference and
  // reads it frames later.
  self = rt->timers.performWithDelay(
      10,
      [&] {
        if (++m == 2) rt->timers.cancel(self);
      },
      0);
  rt->advance(1000);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(m, 2);
  EXPECT_EQ(rt->timers.count(), 0u);
}

TEST_F(TimerTest, AnEmptyCallbackMakesNoTimer) {
  EXPECT_EQ(rt->timers.performWithDelay(10, std::function<void()>{}), 0u);
  EXPECT_EQ(rt->timers.performWithDelay(10, std::function<void(const TimerEvent&)>{}, 0), 0u);
  EXPECT_EQ(rt->timers.count(), 0u);
  rt->advance(100);  // nothing is due that could not be called
}

TEST_F(TimerTest, PauseKeepsTheRemainingTimeAndResumeRestartsTheCountdown) {
  double firedAt = -1;
  TimerId id = rt->timers.performWithDelay(100, [&](const TimerEvent& e) { firedAt = e.time; });
  frames(*rt, 3);  // 50 ms left
  // pause returns the time left: 100 less three frames of 16.7 ms.
  EXPECT_NEAR(rt->timers.pause(id), 50, 1e-9);
  rt->advance(1000);
  EXPECT_LT(firedAt, 0);
  rt->timers.resume(id);
  rt->advance(100);
  // The clock stood at 1050 on resume, and the 50 ms left are counted from there.
  EXPECT_NEAR(firedAt, 1050 + 50, 1e-6);
}

TEST_F(TimerTest, TimerOfARemovedOwnerNeverFires) {
  auto owner = rt->display.newGroup();
  bool fired = false;
  rt->timers.performWithDelay(
      20, [&] { fired = true; }, 1, owner);
  owner->removeSelf();
  owner.reset();
  rt->advance(100);
  EXPECT_FALSE(fired);
  EXPECT_EQ(rt->timers.count(), 0u);
}

TEST(TimerLists, OwnerListsCancelEverythingTheyHold) {
  testing_support::TempDir dir;
  auto rt = testing_support::makeRuntime(dir.path());
  TimerList timers(rt->timers);
  TweenList tweens(rt->tweens);
  auto obj = rt->display.newGroup();
  int fired = 0;
  // Delays run from 0 to 990 ms. The one frame stepped before cancelAll, at 16.7 ms, reaches only
  // those of 0 and 10, hence at most 2 firings.
  for (int i = 0; i < 100; ++i) timers.add(rt->timers.performWithDelay(10 * i, [&] { ++fired; }));
  TweenSpec s;
  s.time = 100;
  s.x = 100.0;
  tweens.add(rt->tweens.to(obj, s));
  frames(*rt, 1);
  timers.cancelAll();
  tweens.cancelAll();
  rt->advance(2000);
  EXPECT_LE(fired, 2);
  EXPECT_LT(obj->x, 100);
  EXPECT_EQ(rt->timers.count(), 0u);
  EXPECT_EQ(rt->tweens.count(), 0u);
}

// A cancelled timer, or one dropped with its owner (paused or not), lets go of its callback
// and whatever the callback holds at once.
TEST_F(TimerTest, ACancelledOrDroppedTimerLetsGoOfItsCallbackAtOnce) {
  for (const bool paused : {false, true}) {
    auto owner = rt->display.newGroup();
    auto held = std::make_shared<int>(0);
    const TimerId cancelled = rt->timers.performWithDelay(500, [held] {});
    const TimerId owned = rt->timers.performWithDelay(
        500, [held] {}, 0, owner);
    // One reference is the test's own and one is in each callback.
    ASSERT_EQ(held.use_count(), 3);
    rt->timers.cancel(cancelled);
    EXPECT_EQ(held.use_count(), 2) << "cancelled";
    if (paused) rt->timers.pause(owned);
    owner->removeSelf();
    // Removal of the owner is checked after a frame, long before the 500 ms are up, while the
    // cancel above must act without one.
    frames(*rt, 1);
    EXPECT_EQ(held.use_count(), 1) << (paused ? "paused owner removed" : "owner removed");
    EXPECT_EQ(rt->timers.count(), 0u);
  }
}

// A handle cancels its timer when it goes or takes another, whether the timer is still to
// come, paused or already spent; moving it hands the timer on without cancelling it.
TEST_F(TimerTest, ATimerHandleCancelsItsTimerWhenItGoes) {
  struct Case {
    const char* name;
    int waitFirst;  // frames before the handle goes
    bool pauseFirst;
    int fires;  // how many times the timer fired in all
  };
  const Case cases[] = {
      {"before it fires", 2, false, 0},
      {"while paused", 2, true, 0},
      {"after it fired once", 4, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto held = std::make_shared<int>(0);
    int fired = 0;
    int other = 0;
    const TimerId others = rt->timers.performWithDelay(
        100, [&] { ++other; }, 0);
    {
      TimerHandle h = rt->timers.after(
          50, [held, &fired] { ++fired; }, 0);
      ASSERT_TRUE(h.isActive());
      frames(*rt, c.waitFirst);
      if (c.pauseFirst) h.pause();
      EXPECT_EQ(h.isPaused(), c.pauseFirst);
    }
    EXPECT_EQ(held.use_count(), 1);
    rt->advance(1000);
    EXPECT_EQ(fired, c.fires);
    EXPECT_GT(other, 0);  // the timers it does not hold go on
    rt->timers.cancel(others);
    EXPECT_EQ(rt->timers.count(), 0u);
  }
}

TEST_F(TimerTest, ATimerHandleMovesAndCancelsOnDemand) {
  int a = 0, b = 0;
  TimerHandle first = rt->timers.after(50, [&] { ++a; });
  TimerHandle moved = std::move(first);
  EXPECT_FALSE(first.isActive());  // NOLINT(bugprone-use-after-move): moved-from is empty
  first.cancel();                  // and cancelling it does nothing
  EXPECT_TRUE(moved.isActive());
  frames(*rt, 4);
  EXPECT_EQ(a, 1);
  EXPECT_FALSE(moved.isActive());  // spent
  moved.cancel();                  // harmless after it fired

  // Given another timer, a handle cancels the one it held.
  TimerHandle h = rt->timers.after(50, [&] { ++a; });
  h = rt->timers.after(50, [&] { ++b; });
  frames(*rt, 4);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);

  // A callback may give its own handle its next timer.
  int rounds = 0;
  std::function<void()> again = [&] {
    if (++rounds < 3) h = rt->timers.after(20, again);
  };
  h = rt->timers.after(20, again);
  frames(*rt, 12);
  EXPECT_EQ(rounds, 3);

  // Cancelled by hand, it never fires and lets go of its callback.
  auto held = std::make_shared<int>(0);
  h = rt->timers.after(20, [held, &b] { ++b; });
  h.cancel();
  EXPECT_EQ(held.use_count(), 1);
  EXPECT_FALSE(h.isActive());
  frames(*rt, 4);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(rt->timers.count(), 0u);
}

// Touch dispatch: stacking, groups, handled propagation, focus, invisible objects, the
// fall-through to screen-wide listeners, and the letterbox mapping of window pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support.h"

using namespace plat;

// Builds small display trees, injects touches or keys into a Runtime and compares the order in
// which listeners ran with the order expected. Most touch tests make their objects with box, whose
// listeners append to the shared log, so one vector shows who was called, in what order and in
// which phase. A listener's return value steers dispatch: true ends it, false passes the touch on.
// The later tests check the hit list against a slow full walk of random trees, the letterbox
// arithmetic, and key listeners, which follow the same rule of return values.
class TouchTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  std::unique_ptr<Runtime> rt = testing_support::makeRuntime(dir.path());
  std::vector<std::string> log;

  std::shared_ptr<RectShape> box(const GroupRef& parent, const std::string& name, double x,
                                 double y, bool handles) {
    // The rectangle is centred on (x, y): a box at 100, 100 covers 80 to 120 both ways.
    auto r = rt->display.newRect(parent, x, y, 40, 40);
    r->touchListener = [this, name, handles](const TouchEvent& e) {
      // The phase is logged as its number: 0 for began, 1 for moved, 2 for ended.
      log.push_back(name + ":" + std::to_string(static_cast<int>(e.phase)));
      return handles;
    };
    return r;
  }
};

TEST_F(TouchTest, TopmostHandlerWinsAndUnhandledTouchesFallThroughTheStack) {
  box(nullptr, "bottom", 100, 100, true);
  auto top = box(nullptr, "top", 110, 110, true);
  rt->injectTouch(TouchPhase::began, 105, 105);
  EXPECT_EQ(log, (std::vector<std::string>{"top:0"}));
  log.clear();
  // Same touch, but now the top listener returns false, so the box beneath gets its turn.
  top->touchListener = [this](const TouchEvent&) {
    log.push_back("top-passes");
    return false;
  };
  rt->injectTouch(TouchPhase::began, 105, 105);
  EXPECT_EQ(log, (std::vector<std::string>{"top-passes", "bottom:0"}));
}

TEST_F(TouchTest, AGroupIsHitThroughItsVisibleChildrenAfterThem) {
  auto g = rt->display.newGroup();
  g->x = 50;
  box(g, "child", 0, 0, false);
  g->touchListener = [this](const TouchEvent& e) {
    log.push_back("group");
    return true;
  };
  rt->injectTouch(TouchPhase::began, 50, 0);  // the child sits at (50, 0) on screen
  // The child returned false, so the touch goes on to its group; a child that handled it would
  // have kept it from the group.
  EXPECT_EQ(log, (std::vector<std::string>{"child:0", "group"}));
  log.clear();
  rt->injectTouch(TouchPhase::began, 200, 200);  // outside every child: the group is not hit
  EXPECT_TRUE(log.empty());
}

TEST_F(TouchTest, InvisibleAndTransparentObjectsAreNotHitUnlessHitTestable) {
  auto a = box(nullptr, "hidden", 100, 100, true);
  a->isVisible = false;
  auto b = box(nullptr, "clear", 100, 100, true);
  b->alpha = 0;
  rt->injectTouch(TouchPhase::began, 100, 100);
  EXPECT_TRUE(log.empty());
  // Only the transparent box is made hit-testable; the hidden one at the same place stays out.
  b->isHitTestable = true;
  rt->injectTouch(TouchPhase::began, 100, 100);
  EXPECT_EQ(log, (std::vector<std::string>{"clear:0"}));
}

TEST_F(TouchTest, FocusSendsLaterPhasesToTheFocusedObjectWhereverTheFingerIs) {
  auto b = box(nullptr, "b", 100, 100, true);
  auto other = box(nullptr, "other", 300, 300, true);
  // The listener is stored in the object itself, so capturing a shared_ptr there would make a
  // cycle that keeps the box alive.
  std::weak_ptr<RectShape> wb = b;
  b->touchListener = [this, wb](const TouchEvent& e) {
    if (e.phase == TouchPhase::began) rt->touch.setFocus(wb.lock(), e.id);
    // xStart stays at 100, where the touch began, even when the finger has moved to 300.
    log.push_back("b:" + std::to_string(static_cast<int>(e.phase)) + "@" +
                  std::to_string(static_cast<int>(e.xStart)));
    return true;
  };
  rt->injectTouch(TouchPhase::began, 100, 100);
  rt->injectTouch(TouchPhase::moved, 300, 300);
  rt->injectTouch(TouchPhase::ended, 300, 300);
  EXPECT_EQ(log, (std::vector<std::string>{"b:0@100", "b:1@100", "b:2@100"}));
  // The finished touch left no focus behind: the next touch goes where it lands.
  log.clear();
  rt->injectTouch(TouchPhase::began, 300, 300);
  rt->injectTouch(TouchPhase::ended, 300, 300);
  EXPECT_EQ(log, (std::vector<std::string>{"other:0", "other:2"}));
}

TEST_F(TouchTest, AFocusedObjectThatIsRemovedLosesTheTouch) {
  auto b = box(nullptr, "b", 100, 100, true);
  rt->touch.setFocus(b, 0);
  b->removeSelf();
  box(nullptr, "under", 100, 100, true);
  rt->injectTouch(TouchPhase::ended, 100, 100);
  // With the focused box removed, the touch is dispatched by position again and finds the new box.
  EXPECT_EQ(log, (std::vector<std::string>{"under:2"}));
}

TEST_F(TouchTest, NobodyHandlingTheTouchReachesTheScreenListeners) {
  box(nullptr, "passes", 100, 100, false);
  int screen = 0;
  rt->touch.fallthrough().add([&](const TouchEvent&) {
    ++screen;
    return true;
  });
  rt->injectTouch(TouchPhase::began, 100, 100);
  rt->injectTouch(TouchPhase::began, 10, 10);
  // The first touch hits a box that declines it and the second hits nothing; both reach the screen
  // listener, but only the first adds to the log.
  EXPECT_EQ(screen, 2);
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(TouchTest, AListenerThatRemovesObjectsBeneathIsSafe) {
  auto under = box(nullptr, "under", 100, 100, true);
  auto top = box(nullptr, "top", 100, 100, false);
  // Returning false sends dispatch on to what lay beneath, which by then is removed and no longer
  // held by the test. Its listener must not run.
  top->touchListener = [&](const TouchEvent&) {
    under->removeSelf();
    under.reset();
    return false;
  };
  rt->injectTouch(TouchPhase::began, 100, 100);
  EXPECT_TRUE(log.empty());
}

TEST_F(TouchTest, AlertsAreModalAndAnswerTheirCallback) {
  box(nullptr, "under", 160, 295, true);
  AlertResult got;
  rt->alerts.show("Notification", "No network", {"OK"}, [&](const AlertResult& r) { got = r; });
  rt->injectTouch(TouchPhase::began, 160, 295);  // the alert's button lies here
  rt->injectTouch(TouchPhase::ended, 160, 295);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(got.action, "clicked");
  // Button indexes count from 1.
  EXPECT_EQ(got.index, 1);
  EXPECT_FALSE(rt->alerts.isOpen());
  rt->alerts.show("Question", "Sure?", {"Yes", "No"}, [&](const AlertResult& r) { got = r; });
  // Releasing the back key answers the open alert without a button being chosen.
  rt->injectKey("back", KeyPhase::up);
  EXPECT_EQ(got.action, "cancelled");
}

namespace {

// The hit list as the whole tree says it, visiting every object (what dispatch must match while
// it skips the subtrees without a listener).
bool fullWalk(const DisplayRef& o, const Affine& parent, double pa, double x, double y,
              std::vector<DisplayRef>& out) {
  // An invisible object that is not hit-testable shuts out its whole subtree.
  if (o->isRemoved() || (!o->isVisible && !o->isHitTestable)) return false;
  // Alpha multiplies down the tree, so a leaf in a group of alpha 0 ends up with 0 as well and
  // needs isHitTestable to be hit.
  const double a = pa * o->alpha;
  const Affine world = parent * o->localTransform();
  bool hit = false;
  if (o->isGroup()) {
    const auto& kids = std::static_pointer_cast<Group>(o)->children();
    // Children are walked last to first, since later ones lie on top. The recursive call stands
    // before `|| hit` on purpose: the other way round, the first hit would short-circuit the walk
    // and leave out the siblings below.
    for (size_t i = kids.size(); i-- > 0;) hit = fullWalk(kids[i], world, a, x, y, out) || hit;
  } else {
    hit = (a > 0 || o->isHitTestable) && world.applyBounds(o->localBounds()).contains(x, y);
  }
  // Added after its children, so a group follows them in the list. An object without a listener is
  // not listed, yet its hit still counts for the groups above it.
  if (hit && o->touchListener) out.push_back(o);
  return hit;
}

int countedBelow(const DisplayRef& o) {
  // The object's own listener is included, so for a group the count compared with listenersBelow()
  // covers the group itself.
  int n = o->touchListener ? 1 : 0;
  if (o->isGroup()) {
    for (const auto& k : std::static_pointer_cast<Group>(o)->children()) n += countedBelow(k);
  }
  return n;
}

}  // namespace

// Random trees changed at random (listeners set and cleared, objects moved between groups,
// removed, hidden, turned): after every change each group's count of the listeners below it is
// right, and the hit list at random points is the one a walk over every object finds.
TEST_F(TouchTest, SkippingSubtreesWithoutListenersFindsWhatAFullWalkFinds) {
  // The fixed seed makes a failing round repeatable.
  Random rnd(5);
  auto any = [&](int n) { return static_cast<int>(rnd.random(0, n - 1)); };
  std::vector<DisplayRef> objects;
  // The stage is in groups but not in objects, so there is a parent to pick from the start and the
  // random changes leave the stage itself alone.
  std::vector<GroupRef> groups{rt->stage()};
  auto listen = [](const DisplayRef& o) {
    o->touchListener = [](const TouchEvent&) { return false; };
  };
  for (int round = 0; round < 400; ++round) {
    const GroupRef& where = groups[static_cast<size_t>(any(static_cast<int>(groups.size())))];
    // Of the eight outcomes one adds a group, two add a rectangle and the other five change an
    // existing object.
    switch (any(8)) {
      case 0: {
        auto g = rt->display.newGroup(where);
        g->x = any(100);
        g->rotation = any(4) == 0 ? any(90) : 0;
        // `where` refers into this vector, and push_back may move its elements, so `where` must
        // not be used after this line.
        groups.push_back(g);
        objects.push_back(g);
        break;
      }
      case 1:
      case 2:
        objects.push_back(
            rt->display.newRect(where, any(300), any(300), 10 + any(60), 10 + any(60)));
        break;
      default: {
        if (objects.empty()) break;
        const DisplayRef& o = objects[static_cast<size_t>(any(static_cast<int>(objects.size())))];
        const int what = any(6);
        if (what == 0) listen(o);
        if (what == 1) o->touchListener = nullptr;
        if (what == 2) where->insert(o);  // refused when `where` lies inside `o`
        // Removal is kept rare, one in 24 of these changes, so that the tree can grow. Removed
        // objects stay in the vectors and may be picked again.
        if (what == 3 && any(4) == 0) o->removeSelf();
        if (what == 4) o->isVisible = !o->isVisible;
        if (what == 5) o->alpha = any(3) == 0 ? 0 : 1;
        break;
      }
    }
    for (const GroupRef& g : groups) {
      if (!g->isRemoved()) {
        // ASSERT stops at the first wrong round, as later rounds build on the same tree.
        ASSERT_EQ(g->listenersBelow(), countedBelow(g)) << "round " << round;
      }
    }
    for (int probe = 0; probe < 4; ++probe) {
      const double x = any(400), y = any(400);
      std::vector<DisplayRef> want;
      fullWalk(rt->stage(), Affine{}, 1.0, x, y, want);
      // The vectors hold shared pointers, so this compares the identity of the objects and their
      // order.
      ASSERT_EQ(rt->touch.hitList(x, y), want) << "round " << round << " at " << x << ", " << y;
    }
  }
}

TEST(Letterbox, ContentKeepsItsAspectWithBarsOutside) {
  struct Case {
    int w, h;
    double scale, offX, offY;
  } cases[] = {
      {320, 480, 1, 0, 0},       // exact
      {640, 960, 2, 0, 0},       // twice
      {1280, 720, 1.5, 400, 0},  // wide: bars left and right
      {640, 1200, 2, 0, 120},    // tall: bars above and below
  };
  // The scale is the smaller of the two ratios. For 1280x720 these are 4 and 1.5, so the content
  // is 480 wide and each bar is (1280 - 480) / 2 = 400.
  for (const Case& c : cases) {
    const Viewport v = Viewport::letterbox(c.w, c.h, 320, 480);
    EXPECT_DOUBLE_EQ(v.scale, c.scale) << c.w << "x" << c.h;
    EXPECT_DOUBLE_EQ(v.offsetX, c.offX) << c.w << "x" << c.h;
    EXPECT_DOUBLE_EQ(v.offsetY, c.offY) << c.w << "x" << c.h;
    const Point centre = v.toContent(c.w / 2.0, c.h / 2.0);
    EXPECT_DOUBLE_EQ(centre.x, 160);
    EXPECT_DOUBLE_EQ(centre.y, 240);
  }
  // A click in the left bar of a wide window lies left of the content area.
  EXPECT_LT(Viewport::letterbox(1280, 720, 320, 480).toContent(100, 360).x, 0);
}

TEST(KeyDispatch, NewestListenerFirstUntilOneHandles) {
  testing_support::TempDir dir;
  auto rt = testing_support::makeRuntime(dir.path());
  std::vector<std::string> order;
  rt->keyListeners.add([&](const KeyEvent&) {
    order.push_back("screen");
    return true;
  });
  ListenerId overlay = rt->keyListeners.add([&](const KeyEvent& e) {
    order.push_back("overlay");
    return e.keyName == "back";
  });
  rt->injectKey("back", KeyPhase::up);
  rt->injectKey("menu", KeyPhase::up);
  // "back" stops at the overlay, which handles it; "menu" is declined there and goes on to the
  // screen.
  EXPECT_EQ(order, (std::vector<std::string>{"overlay", "overlay", "screen"}));
  rt->keyListeners.remove(overlay);
  order.clear();
  rt->injectKey("back", KeyPhase::up);
  EXPECT_EQ(order, (std::vector<std::string>{"screen"}));
}

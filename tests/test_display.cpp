// The display tree: stacking, reparenting, removal of whole subtrees, bounds through
// transforms, and that nothing scheduled against a removed object can touch it.
#include <gtest/gtest.h>

#include <algorithm>

#include "support.h"

using namespace plat;

class DisplayTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  std::unique_ptr<Runtime> rt = testing_support::makeRuntime(dir.path());
};

TEST_F(DisplayTest, StackingInsertToFrontToBackAndReparenting) {
  auto g = rt->display.newGroup();
  auto a = rt->display.newRect(g, 0, 0, 1, 1);
  auto b = rt->display.newRect(g, 0, 0, 1, 1);
  auto c = rt->display.newRect(g, 0, 0, 1, 1);
  a->toFront();
  EXPECT_EQ(g->child(2), a);
  a->toBack();
  EXPECT_EQ(g->child(0), a);
  g->insert(1, c);
  EXPECT_EQ(g->indexOf(c.get()), 1);
  auto other = rt->display.newGroup();
  other->insert(b);  // moving takes it out of its old group
  EXPECT_EQ(g->numChildren(), 2u);
  EXPECT_EQ(b->parent(), other);
  g->insert(g);  // a group never contains itself
  other->insert(g);
  g->insert(other);  // nor one of its ancestors
  EXPECT_EQ(g->parent(), other);
  EXPECT_EQ(g->indexOf(other.get()), -1);
}

TEST_F(DisplayTest, RaisingOrLoweringOneChildKeepsTheOthersInTheirOrder) {
  auto g = rt->display.newGroup();
  std::vector<DisplayRef> kids;
  for (int i = 0; i < 5; ++i) kids.push_back(rt->display.newRect(g, 0, 0, 1, 1));
  auto order = [&] {
    std::vector<int> at;
    for (size_t i = 0; i < g->numChildren(); ++i) {
      at.push_back(
          static_cast<int>(std::find(kids.begin(), kids.end(), g->child(i)) - kids.begin()));
    }
    return at;
  };
  kids[1]->toFront();
  EXPECT_EQ(order(), (std::vector<int>{0, 2, 3, 4, 1}));
  kids[3]->toBack();
  EXPECT_EQ(order(), (std::vector<int>{3, 0, 2, 4, 1}));
  kids[1]->toFront();  // already on top
  kids[3]->toBack();   // already at the bottom
  EXPECT_EQ(order(), (std::vector<int>{3, 0, 2, 4, 1}));
}

// A group can go (its last reference dropped) while a child of it lives on elsewhere: the child
// is then parentless, its transforms are its own, and it can join another group.
TEST_F(DisplayTest, AChildOutlivingItsGroupIsLeftWithoutAParent) {
  DisplayRef leaf;
  {
    GroupRef outer = Group::create();
    GroupRef inner = Group::create();
    outer->insert(inner);
    outer->x = 100;
    leaf = rt->display.newRect(inner, 5, 0, 2, 2);
    leaf->touchListener = [](const TouchEvent&) { return true; };
    EXPECT_EQ(outer->listenersBelow(), 1);
    EXPECT_EQ(leaf->localToContent(0, 0).x, 105);
    inner.reset();  // `outer` still holds it
    EXPECT_NE(leaf->parent(), nullptr);
  }
  EXPECT_EQ(leaf->parent(), nullptr);
  EXPECT_FALSE(leaf->isRemoved());
  EXPECT_TRUE(leaf->isEffectivelyVisible());
  EXPECT_EQ(leaf->localToContent(0, 0).x, 5);
  auto g = rt->display.newGroup();
  g->insert(leaf);
  EXPECT_EQ(leaf->parent(), g);
  EXPECT_EQ(g->listenersBelow(), 1);
  EXPECT_EQ(rt->stage()->listenersBelow(), 1);
  leaf->removeSelf();
  EXPECT_EQ(rt->stage()->listenersBelow(), 0);
}

TEST_F(DisplayTest, RemovingAGroupMarksTheWholeSubtreeAndFreesIt) {
  auto g = rt->display.newGroup();
  auto inner = rt->display.newGroup(g);
  std::weak_ptr<DisplayObject> leaf = rt->display.newCircle(inner, 0, 0, 5);
  auto keep = inner;  // someone still holds the inner group
  g->removeSelf();
  g->removeSelf();  // twice is harmless
  EXPECT_TRUE(g->isRemoved());
  EXPECT_TRUE(keep->isRemoved());
  EXPECT_EQ(keep->numChildren(), 0u);
  EXPECT_TRUE(leaf.expired());  // released at once
  auto late = rt->display.newRect(nullptr, 0, 0, 1, 1);
  keep->insert(late);  // a removed group takes no children
  EXPECT_EQ(late->parent(), rt->stage());
}

TEST_F(DisplayTest, ContentBoundsFollowTransformsAnchorsAndVisibleChildren) {
  auto g = rt->display.newGroup();
  g->x = 100;
  g->y = 50;
  g->xScale = 2;
  auto r = rt->display.newRect(g, 10, 0, 20, 10);
  Bounds b = r->contentBounds();
  EXPECT_DOUBLE_EQ(b.xMin, 100 + 2 * 0);
  EXPECT_DOUBLE_EQ(b.xMax, 100 + 2 * 20);
  EXPECT_DOUBLE_EQ(b.yMin, 45);
  r->anchorX = 0;
  EXPECT_DOUBLE_EQ(r->contentBounds().xMin, 120);
  auto hidden = rt->display.newRect(g, 500, 500, 10, 10);
  hidden->isVisible = false;
  EXPECT_DOUBLE_EQ(g->contentBounds().xMax, 160);  // the hidden child does not count
  r->rotation = 90;
  const Bounds rb = r->contentBounds();
  EXPECT_NEAR(rb.width(), 10 * 2, 1e-9);  // now 10 wide before the group's x-scale of 2
  EXPECT_NEAR(rb.height(), 20, 1e-9);
}

TEST_F(DisplayTest, NothingScheduledAgainstARemovedObjectTouchesIt) {
  // Run under AddressSanitizer: any touch of freed memory fails the test run.
  int calls = 0;
  for (int round = 0; round < 3; ++round) {
    auto piece = rt->display.newGroup();
    auto img = rt->display.newImage(piece, "nothing.png", 10, 10);
    std::weak_ptr<Group> wp = piece;
    TweenSpec s;
    s.time = 100;
    s.x = 10.0;
    s.onComplete = [&calls] { ++calls; };
    rt->tweens.to(img, s);
    rt->timers.performWithDelay(
        30,
        [&calls, wp] {
          if (auto p = wp.lock()) p->x += 1;
          ++calls;
        },
        0, piece);
    rt->frameListeners.add([&calls](const FrameEvent&) { ++calls; }, piece);
    img->touchListener = [&calls, img](const TouchEvent&) {  // captures itself
      ++calls;
      return true;
    };
    testing_support::frames(*rt, 1);
    const int before = calls;
    piece->removeSelf();
    piece.reset();
    img.reset();
    rt->advance(500);
    rt->injectTouch(TouchPhase::began, 0, 0);
    EXPECT_EQ(calls, before) << "round " << round;
  }
  EXPECT_EQ(rt->tweens.count(), 0u);
  EXPECT_EQ(rt->timers.count(), 0u);
  EXPECT_EQ(rt->frameListeners.size(), 0u);
}

TEST_F(DisplayTest, MissingImagesDrawAsPlaceholdersAndAreLoggedOnce) {
  auto a = rt->display.newImage(nullptr, "no-such-image.png", 30, 20);
  auto b = rt->display.newImage(nullptr, "no-such-image.png");
  EXPECT_TRUE(a->texture->isPlaceholder());
  EXPECT_DOUBLE_EQ(a->width, 30);
  EXPECT_GT(b->width, 0);
  EXPECT_EQ(rt->display.missing().size(), 1u);
  auto unsafe = rt->display.newImage(nullptr, "../../etc/passwd", 5, 5);
  EXPECT_TRUE(unsafe->texture->isPlaceholder());
}

TEST(Random, SameSeedSameNumbersAndClosedRanges) {
  Random a(42), b(42);
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 2000; ++i) {
    const int64_t v = a.random(3, 7);
    ASSERT_EQ(v, b.random(3, 7));
    ASSERT_GE(v, 3);
    ASSERT_LE(v, 7);
    sawLow |= v == 3;
    sawHigh |= v == 7;
  }
  EXPECT_TRUE(sawLow && sawHigh);
  a.reseed(5);
  b.reseed(5);
  EXPECT_EQ(a.random(1, 1000000), b.random(1, 1000000));
  EXPECT_EQ(a.random(9, 9), 9);
  EXPECT_EQ(a.random(7, 3) >= 3, true);
}

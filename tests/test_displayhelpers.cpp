// The display toolkit: freeing whole trees (every piece's handler and timers go with it, however
// deep), the drop-in and pop-in animations, the jumpers' pause switch and the number formats.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/gameconfig.h"
#include "app/typecast.h"
#include "levelui/candy.h"
#include "modules/game.h"
#include "support.h"

using namespace meriwen;

class DisplayHelpers : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  std::unique_ptr<plat::Runtime> rt = testing_support::makeRuntime(dir.path());
  Game game{*rt, GameOptions{}};
  GameConfig& gc = *game.gameconfig;
  double now = 0;

  // Steps the clock in 1 ms frames up to `t`, calling `each` after every frame.
  template <class F>
  void runTo(double t, F each) {
    while (now < t) {
      now += 1;
      rt->step(now);
      each();
    }
  }
  void runTo(double t) {
    runTo(t, [] {});
  }
};

// [SECTION] groupClean

TEST_F(DisplayHelpers, GroupCleanFreesEveryDepthWithItsCleanUp) {
  // root → piece 1 → piece 2 → … → piece 5, each piece holding a text, an image and a rect,
  // carrying the touch handler and a bomb and a sway timer.
  auto root = rt->display.newGroup(rt->stage());
  auto keep = rt->display.newRect(rt->stage(), 0, 0, 5, 5);  // a sibling that stays
  int fired = 0;
  std::vector<std::weak_ptr<Candy>> pieces;
  std::vector<std::weak_ptr<plat::BitmapText>> texts;
  std::vector<std::weak_ptr<plat::DisplayObject>> others;
  std::vector<plat::TimerId> timers;
  plat::GroupRef parent = root;
  for (int depth = 1; depth <= 5; ++depth) {
    auto piece = Candy::create();
    parent->insert(piece);
    others.push_back(rt->display.newImage(piece, "candya.png", 30, 30));
    texts.push_back(gc.bitmapText(piece, "FONT1", "D" + std::to_string(depth), 0, 0, 0.5));
    others.push_back(rt->display.newRect(piece, 0, 0, 4, 4));
    piece->hasbutton = true;
    piece->touchListener = [](const plat::TouchEvent&) { return true; };
    piece->bombtimer = rt->timers.performWithDelay(1000, [&fired] { ++fired; });
    piece->lightuptimer = rt->timers.performWithDelay(
        200, [&fired] { ++fired; }, 0);
    timers.push_back(piece->bombtimer);
    timers.push_back(piece->lightuptimer);
    pieces.push_back(piece);
    parent = piece;
  }
  parent.reset();

  gc.groupClean(root);

  for (size_t i = 0; i < pieces.size(); ++i) {
    auto p = pieces[i].lock();
    if (!p) continue;  // released: nothing left to check
    EXPECT_FALSE(p->hasbutton) << "depth " << i + 1;
    EXPECT_FALSE(p->touchListener) << "depth " << i + 1;
    EXPECT_EQ(p->bombtimer, 0u) << "depth " << i + 1;
    EXPECT_EQ(p->lightuptimer, 0u) << "depth " << i + 1;
    EXPECT_TRUE(p->isRemoved());
  }
  for (plat::TimerId t : timers) EXPECT_FALSE(rt->timers.isActive(t));
  for (size_t i = 0; i < texts.size(); ++i) {
    if (auto t = texts[i].lock()) {
      EXPECT_FALSE(t->isBitmapText) << "text at depth " << i + 1;
      EXPECT_TRUE(t->isRemoved());
    }
  }
  for (auto& o : others) {
    if (auto s = o.lock()) {
      EXPECT_TRUE(s->isRemoved());
    }
  }
  EXPECT_TRUE(root->isRemoved());
  EXPECT_EQ(root->numChildren(), 0u);
  ASSERT_EQ(rt->stage()->indexOf(root.get()), -1);
  EXPECT_EQ(rt->stage()->indexOf(keep.get()), static_cast<int>(rt->stage()->numChildren()) - 1);
  root.reset();
  for (size_t i = 0; i < pieces.size(); ++i) EXPECT_TRUE(pieces[i].expired()) << i + 1;
  runTo(3000);
  EXPECT_EQ(fired, 0) << "a timer of a freed piece still ran";
}

TEST_F(DisplayHelpers, GroupCleanEdgeCases) {
  gc.groupClean(nullptr);  // nothing: nothing happens

  auto image = rt->display.newImage(rt->stage(), "candya.png", 30, 30);
  gc.groupClean(image);
  EXPECT_TRUE(image->isRemoved());
  EXPECT_EQ(rt->stage()->indexOf(image.get()), -1);

  auto text = gc.bitmapText(rt->stage(), "FONT1", "SCORE", 10, 10, 0.5);
  gc.groupClean(text);
  EXPECT_TRUE(text->isRemoved());
  EXPECT_FALSE(text->isBitmapText);

  // A grandchild group whose last child is a text: all of it goes, siblings in order stay.
  auto outer = rt->display.newGroup(rt->stage());
  auto first = rt->display.newRect(outer, 0, 0, 1, 1);
  auto doomed = rt->display.newGroup(outer);
  auto last = rt->display.newRect(outer, 0, 0, 1, 1);
  auto grand = rt->display.newGroup(rt->display.newGroup(doomed));
  rt->display.newRect(grand, 0, 0, 1, 1);
  auto deepText = gc.bitmapText(grand, "FONT2", "LAST", 0, 0, 1);
  gc.groupClean(doomed);
  EXPECT_TRUE(deepText->isRemoved());
  EXPECT_FALSE(deepText->isBitmapText);
  EXPECT_TRUE(grand->isRemoved());
  ASSERT_EQ(outer->numChildren(), 2u);
  EXPECT_EQ(outer->child(0), first);
  EXPECT_EQ(outer->child(1), last);
}

// A piece's kin whose clean-up part comes before its display part in the object.
class DisposableFirst : public Disposable, public plat::Group {
 public:
  static std::shared_ptr<DisposableFirst> create() {
    struct Made final : DisposableFirst {};
    return std::make_shared<Made>();
  }
  int disposed = 0;
  void dispose(plat::Timers&) override { ++disposed; }
  void setresting(double) override {}

 protected:
  DisposableFirst() = default;
};

// The cast that remembers types finds what `dynamic_cast` finds, on first sight and after, for
// parts at the front of an object, behind its display part and before it; and groupClean gives
// each kind its own clean-up.
TEST_F(DisplayHelpers, TypeCastFindsWhatDynamicCastFinds) {
  std::vector<plat::DisplayRef> objects = {
      rt->display.newImage(rt->stage(), "candya.png", 30, 30),
      rt->display.newGroup(rt->stage()),
      Candy::create(),
      gc.bitmapText(rt->stage(), "FONT1", "SCORE", 10, 10, 0.5),
      DisposableFirst::create(),
      rt->display.newRect(rt->stage(), 0, 0, 1, 1),
  };
  TypeCast<Disposable> disposables;
  TypeCast<plat::BitmapText> texts;
  TypeCast<plat::Group> groups;
  for (int round = 0; round < 3; ++round) {
    for (const plat::DisplayRef& o : objects) {
      EXPECT_EQ(disposables(*o), dynamic_cast<Disposable*>(o.get()));
      EXPECT_EQ(texts(*o), dynamic_cast<plat::BitmapText*>(o.get()));
      EXPECT_EQ(groups(*o), dynamic_cast<plat::Group*>(o.get()));
    }
  }
  auto first = std::static_pointer_cast<DisposableFirst>(objects[4]);
  ASSERT_NE(static_cast<void*>(static_cast<Disposable*>(first.get())),
            static_cast<void*>(static_cast<plat::DisplayObject*>(first.get())));
  gc.groupClean(first);
  gc.groupClean(DisposableFirst::create());
  EXPECT_EQ(first->disposed, 1);
  EXPECT_TRUE(first->isRemoved());
}

// [SECTION] stock animations

TEST_F(DisplayHelpers, PopdownDropsInThroughItsThreeStops) {
  auto piece = Candy::create();
  rt->stage()->insert(piece);
  piece->y = 240;
  plat::TweenList list(rt->tweens);
  gc.popdown(list, piece);
  EXPECT_DOUBLE_EQ(piece->y, -400);
  EXPECT_DOUBLE_EQ(piece->fields.getNumber("origy"), 240);
  EXPECT_DOUBLE_EQ(piece->origy, 240);

  double highest = -1e9, lowestAfter = 1e9;  // y grows downwards
  bool passedBottom = false;
  runTo(800, [&] {
    if (!passedBottom) {
      highest = std::max(highest, piece->y);
      if (piece->y < highest) passedBottom = true;
    }
    if (passedBottom) lowestAfter = std::min(lowestAfter, piece->y);
  });
  EXPECT_NEAR(highest, 270, 0.5);
  EXPECT_NEAR(lowestAfter, 210, 0.5);
  EXPECT_DOUBLE_EQ(piece->y, 240);
  EXPECT_EQ(list.size(), 3u);
  EXPECT_EQ(rt->tweens.count(), 0u);
}

TEST_F(DisplayHelpers, PopdotPopsInAndTheCallersListStopsTheChain) {
  auto dot = rt->display.newRect(rt->stage(), 50, 50, 10, 10);
  dot->alpha = 0.2;
  plat::TweenList list(rt->tweens);
  gc.popdot(list, dot);
  EXPECT_DOUBLE_EQ(dot->xScale, 0.01);
  EXPECT_DOUBLE_EQ(dot->alpha, 1);
  double peak = 0;
  runTo(600, [&] { peak = std::max(peak, dot->xScale); });
  EXPECT_NEAR(peak, 1.5, 0.01);
  EXPECT_DOUBLE_EQ(dot->xScale, 1);
  EXPECT_DOUBLE_EQ(dot->yScale, 1);
  EXPECT_EQ(list.size(), 2u);

  // Cancelling the owner's list mid-way leaves nothing running, not even the later steps.
  auto piece = rt->display.newRect(rt->stage(), 0, 240, 10, 10);
  plat::TweenList owner(rt->tweens);
  gc.popdown(owner, piece);
  runTo(now + 350);
  owner.cancelAll();
  const double where = piece->y;
  runTo(now + 1000);
  EXPECT_DOUBLE_EQ(piece->y, where);
  EXPECT_EQ(rt->tweens.count(), 0u);
}

TEST_F(DisplayHelpers, JumpersPauseInTheirStepAndFinishItWhenResumed) {
  auto a = rt->display.newGroup(rt->stage());
  auto b = rt->display.newGroup(rt->stage());
  a->y = b->y = 200;
  rt->tweens.to(a, {.time = 500, .y = 100});
  rt->tweens.to(b, {.time = 500, .y = 300});
  gc.setjumpers({a, b});
  runTo(250);
  gc.togglejumpers(meriwen::Switch::off);
  const double ya = a->y, yb = b->y;
  EXPECT_NEAR(ya, 150, 1);
  // A jump that starts after the switch (a first-jump timer firing late) still runs.
  rt->tweens.to(b, {.time = 100, .x = 50});
  runTo(1000);
  EXPECT_DOUBLE_EQ(a->y, ya);
  EXPECT_DOUBLE_EQ(b->y, yb);
  EXPECT_DOUBLE_EQ(b->x, 50);
  gc.togglejumpers(meriwen::Switch::on);
  runTo(1300);
  EXPECT_DOUBLE_EQ(a->y, 100);
  EXPECT_DOUBLE_EQ(b->y, 300);
}

// [SECTION] number formatting

TEST(NumberFormats, CommaValue) {
  const std::pair<double, const char*> numbers[] = {
      {1234567, "1,234,567"},
      {-1234, "-1,234"},
      {999, "999"},
      {1234.5, "1,234.5"},
      {0, "0"},
      {1000, "1,000"},
      {-0.0, "0"},
      {100000, "100,000"},
      {12345678901, "12,345,678,901"},
      {-999, "-999"},
      {0.25, "0.25"},
      {-1234567.75, "-1,234,567.75"},
      {7, "7"},
      {-1000000, "-1,000,000"},
      {999999999999999, "999,999,999,999,999"},
  };
  for (const auto& [n, want] : numbers) EXPECT_EQ(GameConfig::comma_value(n), want) << n;
  // A whole number gives the same text either way, at the group boundaries, where a double
  // stops holding every whole number exactly, and at the ends of the range.
  const long long wholes[] = {0,
                              1,
                              -1,
                              999,
                              1000,
                              -1000,
                              1001,
                              999999,
                              1000000,
                              -1000001,
                              999999999999999,
                              -999999999999999,
                              1000000000000000,
                              -1000000000000000,
                              1234567890123456789,
                              std::numeric_limits<long long>::max(),
                              std::numeric_limits<long long>::min()};
  for (const long long n : wholes) {
    EXPECT_EQ(GameConfig::comma_whole(n), GameConfig::comma_value(static_cast<double>(n))) << n;
  }
  EXPECT_EQ(GameConfig::comma_whole(-1000001), "-1,000,001");
  EXPECT_EQ(GameConfig::comma_whole(1001), "1,001");
  const std::pair<const char*, const char*> texts[] = {
      {"1234567.891", "1,234,567.891"}, {"-1000", "-1,000"}, {"12", "12"}, {"", ""}, {"ABC", "ABC"},
  };
  for (const auto& [t, want] : texts) EXPECT_EQ(GameConfig::comma_value(t), want) << t;
}

TEST(NumberFormats, FormatTime) {
  const std::pair<long, const char*> cases[] = {
      {180, "00:03:00"}, {3725, "01:02:05"}, {360000, "00:00:00"}, {0, "00:00:00"},
      {59, "00:00:59"},  {3599, "00:59:59"}, {86399, "23:59:59"},
  };
  for (const auto& [s, want] : cases) EXPECT_EQ(GameConfig::FormatTime(s), want) << s;
}

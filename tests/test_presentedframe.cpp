// What the window tells from the frame it last presented: an unchanged frame is not presented
// again, a changed one is drawn again only where its triangles differ (where they were and
// where they are), in a few rectangles that keep far-apart changes apart, frames whose batches
// do not line up are drawn whole, and the textures of the presented frame stay alive so no
// later texture can take one of their addresses. The real start and main screen, drawn frame
// by frame, look the same drawn only where they changed as drawn whole, and the part of a
// frame kept still under what moves is what the frames draw there. Draw lists keep their
// storage from frame to frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "levelui/level.h"
#include "platform/drawlist.h"
#include "platform/paint/offscreenpainter.h"
#include "shell_fixture.h"

using namespace plat;

namespace {

std::shared_ptr<const Texture> texture(const char* name) {
  return std::make_shared<Texture>(std::make_shared<const Pixmap>(4, 4), 4, 4, name);
}

// One quad per (texture, left edge) at y 0…10, 10 pixels wide.
DrawList frame(const std::vector<std::pair<const Texture*, float>>& quads) {
  DrawList list;
  for (const auto& [tex, x] : quads) {
    const Vertex v[4] = {
        {x, 0, 0, 0, {}}, {x + 10, 0, 1, 0, {}}, {x + 10, 10, 1, 1, {}}, {x, 10, 0, 1, {}}};
    const uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
    list.add(tex, BlendMode::normal, v, 4, idx, 6);
  }
  return list;
}

}  // namespace

TEST(PresentedFrame, SkipsTheSameFrameAndRedrawsOnlyWhatMoved) {
  auto a = texture("a"), b = texture("b");
  PresentedFrame shown;
  DrawList first = frame({{a.get(), 0}, {a.get(), 50}, {b.get(), 100}});
  Damage damage;
  EXPECT_TRUE(shown.differs(first, 200, 100));  // nothing presented yet
  EXPECT_FALSE(shown.changedArea(first, 200, 100, damage));
  shown.presented(first, 200, 100);

  DrawList same = frame({{a.get(), 0}, {a.get(), 50}, {b.get(), 100}});
  EXPECT_FALSE(shown.differs(same, 200, 100));
  ASSERT_TRUE(shown.changedArea(same, 200, 100, damage));
  EXPECT_TRUE(damage.empty());
  EXPECT_EQ(damage.firstChange(), (DrawPos{2, 0}));  // after the last triangle

  // The second quad of the first batch moves 20 to the right: its old and new places only
  // (a pixel more each way).
  DrawList moved = frame({{a.get(), 0}, {a.get(), 70}, {b.get(), 100}});
  EXPECT_TRUE(shown.differs(moved, 200, 100));
  ASSERT_TRUE(shown.changedArea(moved, 200, 100, damage));
  ASSERT_EQ(damage.rects().size(), 1u);
  const PixelRect r = damage.rects()[0];
  EXPECT_EQ(r.x, 49);
  EXPECT_EQ(r.y, 0);  // clipped to the window
  EXPECT_EQ(r.w, 32);
  EXPECT_EQ(r.h, 11);
  EXPECT_EQ(damage.firstChange(), (DrawPos{0, 6}));  // the first triangle of the second quad

  // Whole frames: another window size, a batch more, another texture.
  EXPECT_FALSE(shown.changedArea(same, 201, 100, damage));
  DrawList more = frame({{a.get(), 0}, {a.get(), 50}, {b.get(), 100}, {a.get(), 150}});
  EXPECT_FALSE(shown.changedArea(more, 200, 100, damage));
  DrawList other = frame({{a.get(), 0}, {a.get(), 50}, {a.get(), 100}});
  EXPECT_FALSE(shown.changedArea(other, 200, 100, damage));
  shown.forget();
  EXPECT_TRUE(shown.differs(same, 200, 100));
}

TEST(PresentedFrame, KeepsThePresentedTexturesAliveUntilTheNextPresent) {
  PresentedFrame shown;
  auto a = texture("a");
  std::weak_ptr<const Texture> seen = a;
  DrawList first = frame({{a.get(), 0}});
  shown.presented(first, 100, 100);
  a.reset();
  EXPECT_FALSE(seen.expired());  // the screen still shows it
  auto b = texture("b");
  DrawList next = frame({{b.get(), 0}});
  shown.presented(next, 100, 100);
  EXPECT_TRUE(seen.expired());

  // A texture that is no shared object cannot be kept: such a frame always counts as new.
  const Texture loose(std::make_shared<const Pixmap>(4, 4), 4, 4, "loose");
  DrawList odd = frame({{&loose, 0}});
  shown.presented(odd, 100, 100);
  DrawList again = frame({{&loose, 0}});
  EXPECT_TRUE(shown.differs(again, 100, 100));
}

TEST(DrawList, ClearingKeepsTheBatchesForTheNextFrameAndComparesByContent) {
  auto a = texture("a"), b = texture("b");
  DrawList list = frame({{a.get(), 0}, {b.get(), 10}});
  const Vertex* storage = list.batches()[0].vertices.data();
  list.clear();
  EXPECT_TRUE(list.batches().empty());
  const DrawList rebuilt = frame({{a.get(), 0}, {b.get(), 10}});
  const Vertex v[4] = {{0, 0, 0, 0, {}}, {10, 0, 1, 0, {}}, {10, 10, 1, 1, {}}, {0, 10, 0, 1, {}}};
  const uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
  list.add(a.get(), BlendMode::normal, v, 4, idx, 6);
  EXPECT_EQ(list.batches()[0].vertices.data(), storage);  // the same storage again
  EXPECT_FALSE(list == rebuilt);
  const Vertex w[4] = {
      {10, 0, 0, 0, {}}, {20, 0, 1, 0, {}}, {20, 10, 1, 1, {}}, {10, 10, 0, 1, {}}};
  list.add(b.get(), BlendMode::normal, w, 4, idx, 6);
  EXPECT_TRUE(list == rebuilt);
  ASSERT_EQ(list.batches().size(), 2u);
  EXPECT_EQ(list.batches()[1].indices.size(), 6u);
}

namespace {

// Which pixels of a `w` × `h` window the damage's rectangles cover.
std::vector<bool> covered(const Damage& d, int w, int h) {
  std::vector<bool> in(static_cast<size_t>(w) * h, false);
  for (const PixelRect& r : d.rects()) {
    EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= w && r.y + r.h <= h)
        << r.x << "," << r.y << " " << r.w << "x" << r.h;
    for (int y = std::max(r.y, 0); y < std::min(r.y + r.h, h); ++y) {
      for (int x = std::max(r.x, 0); x < std::min(r.x + r.w, w); ++x) {
        in[static_cast<size_t>(y) * w + x] = true;
      }
    }
  }
  return in;
}

}  // namespace

TEST(Damage, KeepsFarChangesApartJoinsNearOnesAndCoversEveryBox) {
  struct Case {
    const char* what;
    std::vector<Bounds> boxes;
    size_t rects;  // how many rectangles it makes
  };
  std::vector<Bounds> scattered;
  for (int i = 0; i < 20; ++i)
    scattered.push_back(Bounds::of(i * 29, (i * 97) % 580, i * 29 + 6, (i * 97) % 580 + 6));
  const Case cases[] = {
      {"two jumpers at the two edges",
       {Bounds::of(10, 100, 80, 400), Bounds::of(520, 150, 590, 420)},
       2},
      {"two halves of one quad", {Bounds::of(10, 10, 40, 40), Bounds::of(40, 10, 70, 40)}, 1},
      {"close neighbours", {Bounds::of(10, 10, 40, 40), Bounds::of(50, 10, 80, 40)}, 1},
      {"a box inside another", {Bounds::of(10, 10, 200, 200), Bounds::of(50, 50, 60, 60)}, 1},
      {"a chain that grows into the first",
       {Bounds::of(0, 0, 30, 30), Bounds::of(300, 0, 330, 30), Bounds::of(0, 0, 330, 30)},
       1},
      {"twenty specks all over", scattered, Damage::kMaxRects},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Damage d;
    for (const Bounds& b : c.boxes) d.add(b, 600, 600);
    EXPECT_EQ(d.rects().size(), c.rects);
    const std::vector<bool> in = covered(d, 600, 600);
    for (const Bounds& b : c.boxes) {
      for (int y = static_cast<int>(b.yMin); y < static_cast<int>(std::ceil(b.yMax)); ++y) {
        for (int x = static_cast<int>(b.xMin); x < static_cast<int>(std::ceil(b.xMax)); ++x) {
          ASSERT_TRUE(in[static_cast<size_t>(y) * 600 + x]) << x << "," << y;
        }
      }
    }
  }
  // Far-apart changes cost their own pixels, not the space between them.
  Damage jumpers;
  jumpers.add(Bounds::of(10, 100, 80, 400), 600, 900);
  jumpers.add(Bounds::of(520, 150, 590, 420), 600, 900);
  EXPECT_LT(jumpers.area(), 2 * 75 * 305);
}

TEST(Damage, KeepsToTheWindow) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Damage d;
  d.add(Bounds::of(-50, -50, -10, -10), 100, 80);  // wholly outside
  d.add(Bounds::of(102, 10, 140, 20), 100, 80);
  EXPECT_TRUE(d.empty());
  d.add(Bounds::of(-20, 70, 30, 120), 100, 80);  // over the bottom left corner
  ASSERT_EQ(d.rects().size(), 1u);
  EXPECT_EQ(d.rects()[0].x, 0);
  EXPECT_EQ(d.rects()[0].y, 69);
  EXPECT_EQ(d.rects()[0].w, 31);
  EXPECT_EQ(d.rects()[0].h, 11);
  // A box no one can place (a degenerate transform) takes the whole window.
  Bounds odd;
  odd.add(nan, 5);
  odd.add(10, nan);
  d.add(odd, 100, 80);
  ASSERT_EQ(d.rects().size(), 1u);
  EXPECT_EQ(d.rects()[0].area(), 100 * 80);
}

TEST(Damage, InPiecesThatDoNotOverlapHoldsEachPixelOnce) {
  const std::vector<std::vector<PixelRect>> cases = {
      {},
      {{5, 5, 10, 10}},
      {{0, 0, 20, 20}, {10, 10, 20, 20}},  // corners overlap
      {{0, 0, 40, 40}, {10, 10, 5, 5}},    // one inside another
      {{10, 10, 5, 5}, {0, 0, 40, 40}},    // and the other way round
      {{0, 10, 40, 5}, {10, 0, 5, 40}},    // a cross
      {{0, 0, 30, 30}, {20, 0, 30, 30}, {10, 20, 20, 20}, {40, 40, 5, 5}, {0, 0, 30, 30}},
  };
  std::vector<PixelRect> pieces;
  for (const auto& rects : cases) {
    SCOPED_TRACE(rects.size());
    disjoint(rects, pieces);
    std::vector<int> want(60 * 60, 0), got(60 * 60, 0);
    for (const PixelRect& r : rects) {
      for (int y = r.y; y < r.y + r.h; ++y) {
        for (int x = r.x; x < r.x + r.w; ++x) want[static_cast<size_t>(y) * 60 + x] = 1;
      }
    }
    for (const PixelRect& r : pieces) {
      ASSERT_TRUE(r.w > 0 && r.h > 0);
      for (int y = r.y; y < r.y + r.h; ++y) {
        for (int x = r.x; x < r.x + r.w; ++x) ++got[static_cast<size_t>(y) * 60 + x];
      }
    }
    EXPECT_EQ(got, want);
  }
}

TEST(StillPart, IsKeptOnceTheFramesChangeAfterItAndGivenUpWhenItChanges) {
  using Step = StillPart::Step;
  StillPart still;
  const DrawPos jumper{5, 0}, logo{3, 12}, board{2, 6};
  // A screen settling: changes at the jumper, once at the logo.
  for (int f = 1; f < StillPart::kSettleFrames; ++f) {
    EXPECT_EQ(still.next(true, f == 7 ? logo : jumper).step, Step::none) << f;
  }
  StillPart::Plan plan = still.next(true, jumper);
  EXPECT_EQ(plan.step, Step::make);  // up to the earliest change of the watch
  EXPECT_EQ(plan.upTo, logo);
  plan = still.next(true, jumper);
  EXPECT_EQ(plan.step, Step::use);
  EXPECT_EQ(plan.upTo, logo);
  EXPECT_EQ(still.next(true, logo).step, Step::use);  // a change at the kept part's end
  // A change inside it: given up, and kept again only after a whole watch.
  EXPECT_EQ(still.next(true, board).step, Step::none);
  for (int f = 1; f < StillPart::kSettleFrames - 1; ++f) {
    EXPECT_EQ(still.next(true, jumper).step, Step::none) << f;
  }
  plan = still.next(true, jumper);
  EXPECT_EQ(plan.step, Step::make);
  EXPECT_EQ(plan.upTo, board);
  // A frame that does not line up with the last (a new screen): given up.
  EXPECT_EQ(still.next(false, {}).step, Step::none);
  // Frames changing from their first triangle (a screen sliding in) keep nothing, watch after
  // watch; once they stop, the next watch keeps what stays.
  for (int f = 0; f < 3 * StillPart::kSettleFrames; ++f) {
    EXPECT_EQ(still.next(true, {}).step, Step::none) << f;
  }
  for (int f = 1; f < StillPart::kSettleFrames; ++f) still.next(true, jumper);
  EXPECT_EQ(still.next(true, jumper).step, Step::make);
  // The renderer could not keep it: watched afresh.
  still.lost();
  EXPECT_EQ(still.next(true, jumper).step, Step::none);
}

namespace {

// The real game drawn frame by frame at 1.125 × its content size, with its own images.
class PartialFrames : public testing_support::ShellTest {
 protected:
  PartialFrames() : ShellTest({}, true) {}
};

}  // namespace

// Every frame of the splash and of the main screen (fades, the logo's drop, the jumpers'
// hops), drawn only inside its damage over the frame before, is the frame drawn whole: the
// pixels outside the damage did not change.
TEST_F(PartialFrames, LookTheSameAsWholeFrames) {
  const int w = 360, h = 540;
  const plat::Viewport vp = plat::Viewport::letterbox(w, h, 320, 480);
  game->main();
  PresentedFrame shown;
  DrawList list;
  Damage damage;
  OffscreenPainter soft;
  plat::Pixmap before;
  int partial = 0, samples = 0;
  // The splash's fades and drops, then the main screen with its jumpers (from 6 s).
  for (double t = 100; t < 12000; t += t < 800 || (t > 5000 && t < 6000) ? 100 : 500) {
    // Two frames in a row, the second compared with the first.
    for (int k = 0; k < 2; ++k) {
      until(t + k * plat::Runtime::kFrameMs);
      rt->buildFrame(list, vp);
      const bool known = shown.changedArea(list, w, h, damage);
      soft.draw(list, w, h, Color{0, 0, 0, 1});
      const plat::Pixmap& now = soft.frame();
      if (known) {
        ++samples;
        partial += damage.empty() ? 0 : 1;
        const std::vector<bool> in = covered(damage, w, h);
        int wrong = 0;
        for (int y = 0; y < h; ++y) {
          for (int x = 0; x < w; ++x) {
            if (!in[static_cast<size_t>(y) * w + x] &&
                std::memcmp(before.at(x, y), now.at(x, y), 4) != 0) {
              ++wrong;
            }
          }
        }
        ASSERT_EQ(wrong, 0) << "pixels changed outside the damage at " << rt->now() << " ms";
      }
      before = now;
      shown.presented(list, w, h);
    }
  }
  EXPECT_GT(samples, 30);
  EXPECT_GT(partial, 15);  // most of these frames changed only in part
}

namespace {

// Whether the triangles of `a` and `b` before `upTo` are the same, bit for bit.
bool samePart(const DrawList& a, const DrawList& b, DrawPos upTo) {
  const auto x = a.batches(), y = b.batches();
  if (x.size() < upTo.batch || y.size() < upTo.batch) return false;
  for (size_t i = 0; i <= upTo.batch && i < x.size() && i < y.size(); ++i) {
    const DrawBatch& p = x[i];
    const DrawBatch& q = y[i];
    const size_t n = i == upTo.batch ? upTo.index : p.indices.size();
    if (p.texture != q.texture || p.blend != q.blend || p.indices.size() < n ||
        q.indices.size() < n) {
      return false;
    }
    for (size_t k = 0; k < n; ++k) {
      if (std::memcmp(&p.vertices[p.indices[k]], &q.vertices[q.indices[k]], sizeof(Vertex)) != 0) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

// On the real main screen (the jumpers hop) and in a level (the hint pulses), the part of the
// frame kept still is, at every frame drawn over it, what that frame draws there: drawing it
// once and copying it back gives the frame drawn whole.
TEST_F(PartialFrames, KeepAStillPartOnlyWhileItIsWhatTheFramesDraw) {
  const int w = 600, h = 900;
  const plat::Viewport vp = plat::Viewport::letterbox(w, h, 320, 480);
  struct Screen {
    const char* what;
    bool level;
  };
  for (const Screen screen : {Screen{"main screen", false}, Screen{"level", true}}) {
    SCOPED_TRACE(screen.what);
    boot();
    game->main();
    if (screen.level) {
      game->skipSplash();
      game->level->jumpstart("1", 3);
      game->playLevel();
    }
    PresentedFrame shown;
    StillPart still;
    DrawList list, kept;
    Damage damage;
    int used = 0;
    DrawPos upTo;
    for (int f = 0; f < 900; ++f) {  // 15 s: the splash, the screen's entrance, its rest
      rt->advance(plat::Runtime::kFrameMs);
      rt->buildFrame(list, vp);
      const bool linedUp = shown.changedArea(list, w, h, damage);
      if (linedUp && damage.empty()) continue;
      const StillPart::Plan plan = still.next(linedUp, damage.firstChange());
      if (plan.step == StillPart::Step::make) {
        kept = list;
        upTo = plan.upTo;
      }
      if (plan.step == StillPart::Step::use) {
        ++used;
        ASSERT_EQ(plan.upTo, upTo);
        ASSERT_TRUE(samePart(list, kept, upTo)) << "at " << rt->now() << " ms";
      }
      shown.presented(list, w, h);
    }
    EXPECT_GT(used, 100);  // most frames at rest are drawn over the kept part
  }
}

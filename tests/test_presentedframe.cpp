// What the window tells from the frame it last presented: an unchanged frame is not presented
// again, a changed one is drawn again only where its triangles differ (where they were and
// where they are), frames whose batches do not line up are drawn whole, and the textures of
// the presented frame stay alive so no later texture can take one of their addresses. Draw
// lists keep their storage from frame to frame.
#include <gtest/gtest.h>

#include <memory>

#include "platform/drawlist.h"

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
  Bounds area;
  EXPECT_TRUE(shown.differs(first, 200, 100));  // nothing presented yet
  EXPECT_FALSE(shown.changedArea(first, 200, 100, area));
  shown.presented(first, 200, 100);

  DrawList same = frame({{a.get(), 0}, {a.get(), 50}, {b.get(), 100}});
  EXPECT_FALSE(shown.differs(same, 200, 100));
  ASSERT_TRUE(shown.changedArea(same, 200, 100, area));
  EXPECT_TRUE(area.empty);

  // The second quad of the first batch moves 20 to the right: its old and new places only.
  DrawList moved = frame({{a.get(), 0}, {a.get(), 70}, {b.get(), 100}});
  EXPECT_TRUE(shown.differs(moved, 200, 100));
  ASSERT_TRUE(shown.changedArea(moved, 200, 100, area));
  EXPECT_EQ(area.xMin, 50);
  EXPECT_EQ(area.xMax, 80);
  EXPECT_EQ(area.yMin, 0);
  EXPECT_EQ(area.yMax, 10);

  // Whole frames: another window size, a batch more, another texture.
  EXPECT_FALSE(shown.changedArea(same, 201, 100, area));
  DrawList more = frame({{a.get(), 0}, {a.get(), 50}, {b.get(), 100}, {a.get(), 150}});
  EXPECT_FALSE(shown.changedArea(more, 200, 100, area));
  DrawList other = frame({{a.get(), 0}, {a.get(), 50}, {a.get(), 100}});
  EXPECT_FALSE(shown.changedArea(other, 200, 100, area));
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

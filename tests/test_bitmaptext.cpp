// Bitmap text: the BMFont reader, line breaks on "|", per-character vertical offsets, the
// charset scale and space width, alignment, a missing glyph, and deletion.
#include <gtest/gtest.h>

#include <fstream>

#include "support.h"

using namespace plat;

namespace {

// A sheet description of three glyphs, 10 units wide, on a 48-unit line.
const char* kFnt =
    "info face=\"Test\" size=40\n"
    "common lineHeight=48 base=38 scaleW=64 scaleH=64 pages=1\n"
    "page id=0 file=\"test.png\"\n"
    "chars count=3\n"
    "char id=65 x=0 y=0 width=10 height=30 xoffset=1 yoffset=8 xadvance=12 page=0 chnl=15\n"
    "char id=58 x=10 y=0 width=4 height=20 xoffset=0 yoffset=10 xadvance=6 page=0 chnl=15\n"
    "char id=66 x=20 y=0 width=10 height=30 xoffset=0 yoffset=8 xadvance=10 page=0 chnl=15\n";

}  // namespace

class BitmapTextTest : public ::testing::Test {
 protected:
  testing_support::TempDir res, docs;
  std::unique_ptr<Runtime> rt;
  void SetUp() override {
    std::ofstream(res.path() / "test.fnt") << kFnt;
    RuntimeConfig cfg;
    cfg.resources = res.path();
    cfg.documents = docs.path();
    cfg.quietLog = true;
    rt = std::make_unique<Runtime>(cfg, Services{});
    ASSERT_TRUE(rt->fonts.registerCharset("T", "test.png", "test", "AB:"));
    rt->fonts.setSpaceWidth("T", 20);
  }
};

TEST_F(BitmapTextTest, LinesOffsetsScaleAndAlignment) {
  rt->fonts.setOffsets("T", {{U':', 4}});
  auto t = rt->fonts.newText(nullptr, "T", "AB|A:");
  EXPECT_EQ(t->lineCount(), 2);
  EXPECT_DOUBLE_EQ(t->blockWidth(), 22);  // "AB" = 12 + 10, wider than "A:" = 18
  EXPECT_DOUBLE_EQ(t->blockHeight(), 96);
  const auto& g = t->layout();
  ASSERT_EQ(g.size(), 4u);
  EXPECT_DOUBLE_EQ(g[0].x, 1);            // xoffset
  EXPECT_DOUBLE_EQ(g[0].y, 8);            // yoffset
  EXPECT_DOUBLE_EQ(g[2].x, 2 + 1);        // second line centred: (22 - 18) / 2 + xoffset
  EXPECT_DOUBLE_EQ(g[2].y, 48 + 8);       // one line down
  EXPECT_DOUBLE_EQ(g[3].y, 48 + 10 + 4);  // ":" sits 4 lower
  // Centred on its position by default.
  Bounds b = t->localBounds();
  EXPECT_DOUBLE_EQ(b.xMin, -11);
  EXPECT_DOUBLE_EQ(b.yMin, -48);
  t->setAlign(BitmapText::Align::left);
  EXPECT_DOUBLE_EQ(t->localBounds().xMin, 0);
  EXPECT_DOUBLE_EQ(t->layout()[2].x, 1);  // lines flow from the left
  rt->fonts.setScale("T", 0.5);
  auto half = rt->fonts.newText(nullptr, "T", "A A");
  EXPECT_DOUBLE_EQ(half->blockWidth(), (12 + 20 + 12) * 0.5);
}

TEST_F(BitmapTextTest, MissingGlyphsAreSkippedAndTextCanBeReplaced) {
  auto t = rt->fonts.newText(nullptr, "T", "AxB");
  EXPECT_EQ(t->layout().size(), 2u);
  EXPECT_DOUBLE_EQ(t->blockWidth(), 22);
  t->setText("BBB");
  EXPECT_DOUBLE_EQ(t->blockWidth(), 30);
  // Changed many times unread (a ticking score), it is laid out for its last text; removed, it
  // keeps its size and draws nothing.
  for (const char* s : {"A", "AB", "A:A", "B|BB"}) t->setText(s);
  t->removeSelf();
  EXPECT_EQ(t->lineCount(), 2);
  EXPECT_DOUBLE_EQ(t->blockWidth(), 20);
  EXPECT_TRUE(t->layout().empty());
}

TEST_F(BitmapTextTest, BackgroundGrowsTheBoundsAndDeletionDropsTheMarker) {
  auto t = rt->fonts.newText(nullptr, "T", "A");
  t->isBitmapText = true;
  t->setBackground(rt->display.texture("test.png"), 25, 25, 1, 40, 40);
  EXPECT_DOUBLE_EQ(t->localBounds().width(), 12 + 50);
  EXPECT_DOUBLE_EQ(t->localBounds().height(), 48 + 50);
  BitmapFonts::deleteText(t);
  EXPECT_TRUE(t->isRemoved());
  EXPECT_FALSE(t->isBitmapText);
  EXPECT_TRUE(t->layout().empty());
}

TEST(Bmfont, BrokenDescriptionsAreRefusedWithTheLine) {
  Charset cs;
  std::string err;
  EXPECT_FALSE(parseBmfont("char id=65 x=0\n", cs, &err));
  EXPECT_NE(err.find("line 1"), std::string::npos);
  EXPECT_FALSE(parseBmfont("info face=x\n", cs, &err));
  EXPECT_TRUE(parseBmfont("common lineHeight=10 base=8\n", cs, &err));
}

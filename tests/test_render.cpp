// The headless screenshots show what the display tree holds: fills, gradients, tinted images,
// group opacity, additive blending and smoothed edges.
#include <gtest/gtest.h>

#include "platform/headless/headlesshost.h"
#include "support.h"

using namespace plat;

// Draws a few shapes on a headless host and checks single pixels of the rendered picture. Before
// each test, SetUp starts a new host on a temporary documents folder; the test then adds objects
// to that host's display, renders, and reads channels through px in the order red, green, blue.
// Objects are placed by their centres, so a shape's own x and y give a pixel inside it.
class RenderTest : public ::testing::Test {
 protected:
  // Declared before the host so that it is destroyed after it: the folder outlives the runtime
  // using it.
  testing_support::TempDir docs;
  std::unique_ptr<HeadlessHost> host;
  void SetUp() override {
    RuntimeConfig cfg;
    cfg.resources = MERIWEN_ASSETS_DIR;
    cfg.documents = docs.path();
    cfg.quietLog = true;
    host = std::make_unique<HeadlessHost>(cfg);
  }
  Runtime& rt() { return host->runtime(); }
  static const uint8_t* px(const Pixmap& p, int x, int y) { return p.at(x, y); }
};

TEST_F(RenderTest, FillsGradientsOpacityAndAdditiveBlending) {
  auto r = rt().display.newRect(nullptr, 50, 50, 60, 60);
  r->setFillColor(1, 0, 0);
  auto g = rt().display.newRect(nullptr, 200, 100, 100, 100);
  g->setFillGradient(Color{1, 1, 1, 1}, Color{0, 0, 0, 1});
  auto half = rt().display.newGroup();
  half->alpha = 0.5;
  auto blue = rt().display.newRect(half, 50, 200, 40, 40);
  blue->setFillColor(0, 0, 1);
  auto base = rt().display.newRect(nullptr, 150, 300, 40, 40);
  base->setFillColor(0.5f, 0, 0);
  auto glow = rt().display.newRect(nullptr, 150, 300, 40, 40);
  glow->setFillColor(0, 0.5f, 0);
  glow->blendMode = BlendMode::add;
  const Pixmap& f = host->render();
  ASSERT_EQ(f.width, 320);
  EXPECT_EQ(px(f, 50, 50)[0], 255);
  EXPECT_EQ(px(f, 50, 50)[1], 0);
  // The rect spans y 50 to 150, so y 60 is a tenth of the way down, about 0.9 * 255 = 230, and y
  // 140 is about 25.
  EXPECT_GT(px(f, 200, 60)[0], 200);  // light at the top
  EXPECT_LT(px(f, 200, 140)[0], 60);  // dark at the bottom
  // The group's alpha reaches its child: 255 * 0.5 over black gives about 128.
  EXPECT_NEAR(px(f, 50, 200)[2], 128, 2);
  EXPECT_NEAR(px(f, 150, 300)[0], 128, 2);
  EXPECT_NEAR(px(f, 150, 300)[1], 128, 2);  // added, not covering
  EXPECT_EQ(px(f, 5, 5)[0], 0);             // untouched background
}

TEST_F(RenderTest, EdgesAreSmoothedAndTheHiddenIsNotDrawn) {
  auto c = rt().display.newCircle(nullptr, 100, 100, 30.3);
  c->setFillColor(1, 1, 1);
  auto hidden = rt().display.newRect(nullptr, 250, 250, 40, 40);
  hidden->isVisible = false;
  const Pixmap& f = host->render();
  int partial = 0;
  // The row through the centre crosses the outline near x 69.7 and 130.3; the fractional radius
  // keeps both crossings off whole pixels.
  for (int x = 60; x < 140; ++x) {
    const int v = px(f, x, 100)[0];
    if (v > 10 && v < 245) ++partial;
  }
  EXPECT_GE(partial, 2);  // at least the two edge pixels are blended
  EXPECT_EQ(px(f, 100, 100)[0], 255);
  EXPECT_EQ(px(f, 250, 250)[0], 0);
}

TEST_F(RenderTest, ImagesAreTintedAndTwiceTheScaleDrawsTwiceThePixels) {
  auto img = rt().display.newImage(nullptr, "missing-on-purpose.png", 40, 40);  // placeholder
  img->x = 100;
  img->y = 100;
  img->setFillColor(0, 1, 0);  // tint keeps only the green of magenta/white
  const Pixmap& f = host->render();
  EXPECT_EQ(px(f, 100, 100)[0], 0);
  EXPECT_EQ(px(f, 100, 100)[2], 0);
  RuntimeConfig cfg;
  cfg.resources = MERIWEN_ASSETS_DIR;
  cfg.documents = docs.path();
  cfg.quietLog = true;
  cfg.contentScale = 2;
  HeadlessHost big(cfg);
  EXPECT_EQ(big.render().width, 640);
  EXPECT_EQ(big.render().height, 960);
}

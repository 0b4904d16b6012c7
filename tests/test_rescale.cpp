// The window's scale followed as it changes: art swapped between its plain and "@2x" files
// across 1.5 device pixels a point (sprites keep their frames), system text drawn again for the
// new pixels; and the window's remembered place, fitted to the screens there are.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/headless/headlesshost.h"
#include "platform/windowplace.h"
#include "support.h"

using namespace plat;

namespace {

class Rescale : public ::testing::Test {
 protected:
  testing_support::TempDir docs;
  std::unique_ptr<HeadlessHost> host;
  void SetUp() override {
    RuntimeConfig cfg;
    cfg.resources = MERIWEN_ASSETS_DIR;
    cfg.documents = docs.path();
    cfg.quietLog = true;
    host = std::make_unique<HeadlessHost>(cfg);
  }
  Display& display() { return host->runtime().display; }
};

// The mean difference of two frames' colour channels, 0 to 255.
double meanDifference(const Pixmap& a, const Pixmap& b) {
  double sum = 0;
  for (size_t i = 0; i < a.rgba.size(); ++i) sum += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
  return sum / static_cast<double>(a.rgba.size());
}

}  // namespace

TEST_F(Rescale, ArtTakesItsOtherFileAcrossOneAndAHalfAndBackWithTheSameSize) {
  const TextureRef tex = display().texture("candya.png");
  const int plain = tex->pixelWidth();
  const double points = tex->pointWidth();
  ASSERT_EQ(plain, static_cast<int>(points));
  display().setContentScale(1.4);
  EXPECT_EQ(tex->pixelWidth(), plain) << "below 1.5 the plain file stays";
  display().setContentScale(1.92);
  EXPECT_EQ(tex->pixelWidth(), 2 * plain);
  EXPECT_EQ(tex->pointWidth(), points);
  // An image asked for now comes from the "@2x" file at once.
  EXPECT_EQ(display().texture("candyb.png")->pixelWidth(), 2 * plain);
  display().setContentScale(1);
  EXPECT_EQ(tex->pixelWidth(), plain);
  // A missing image stays its placeholder.
  const TextureRef missing = display().texture("missing-on-purpose.png");
  display().setContentScale(2);
  EXPECT_TRUE(missing->isPlaceholder());
}

TEST_F(Rescale, ASpriteShowsTheSameFrameFromTheFinerFile) {
  auto sheet = display().newImageSheet("angelsprite.png", 32, 32, 4);
  auto sprite = display().newSprite(nullptr, sheet, {{"fly", 2, 1, 0, 0}}, 160, 160);
  sprite->x = 160;
  sprite->y = 240;
  const Pixmap before = host->render();
  display().setContentScale(2);
  const Pixmap after = host->render();
  // The same picture, only finer: a frame cut from the wrong part of the sheet differs wholly.
  EXPECT_LT(meanDifference(before, after), 3.0);
  sprite->removeSelf();
  EXPECT_GT(meanDifference(after, host->render()), 3.0) << "the sprite is seen at all";
}

TEST_F(Rescale, SystemTextIsDrawnAgainForTheNewPixels) {
  auto text = display().newText(nullptr, "Notification", 160, 240, 14);
  const double w = text->width();
  ASSERT_GT(w, 0);
  display().setContentScale(1.1);
  EXPECT_EQ(text->pixelsPerPoint(), 1) << "a small change keeps the text as it is";
  display().setContentScale(2);
  EXPECT_EQ(text->pixelsPerPoint(), 2);
  EXPECT_NEAR(text->width(), w, w * 0.1) << "the same size in points";
}

TEST(WindowPlace, ReadsForgivinglyAndFitsTheScreensThereAre) {
  EXPECT_FALSE(readWindowPlace(""));
  EXPECT_FALSE(readWindowPlace("[1, 2]"));
  EXPECT_FALSE(readWindowPlace(R"({"width": 0, "height": 600})"));
  EXPECT_FALSE(readWindowPlace(R"({"width": "400", "height": 600})"));
  const WindowPlace p{400, 600, 100, 50, true, true};
  const auto back = readWindowPlace(writeWindowPlace(p));
  ASSERT_TRUE(back);
  EXPECT_EQ(std::tie(back->w, back->h, back->x, back->y, back->placed, back->fullscreen),
            std::tie(p.w, p.h, p.x, p.y, p.placed, p.fullscreen));
  const auto unplaced = readWindowPlace(R"({"width": 400, "height": 600, "x": 5})");
  ASSERT_TRUE(unplaced);
  EXPECT_FALSE(unplaced->placed);

  const std::vector<ScreenRect> screens{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  struct Case {
    WindowPlace in;
    WindowPlace out;
  };
  const std::vector<Case> cases = {
      // On the second screen: kept as it was.
      {{400, 600, 2000, 100, true, false}, {400, 600, 2000, 100, true, false}},
      // The second screen is gone (its place now off every screen): the desktop places it.
      {{400, 600, 3500, 100, true, false}, {400, 600, 3500, 100, false, false}},
      // Title bar above the screens: not placed.
      {{400, 600, 100, -40, true, false}, {400, 600, 100, -40, false, false}},
      // Larger than any screen, or tiny: fitted.
      {{5000, 5000, 0, 0, true, true}, {1920, 1080, 0, 0, true, true}},
      {{10, 10, 0, 0, false, false}, {160, 240, 0, 0, false, false}},
  };
  for (const Case& c : cases) {
    const WindowPlace f = fitWindowPlace(c.in, screens, 160, 240);
    EXPECT_EQ(std::tie(f.w, f.h, f.x, f.y, f.placed, f.fullscreen),
              std::tie(c.out.w, c.out.h, c.out.x, c.out.y, c.out.placed, c.out.fullscreen))
        << c.in.w << "x" << c.in.h << "+" << c.in.x << "+" << c.in.y;
  }
}

// The window's own painter: its blends and its sampling as the GPU path computes them, shared
// edges covered once, places far outside the window or the texture handled, the real screens
// painted for the window (shared out among the crew) the same, bit for bit, as the headless
// screenshots, and frames painted only inside their damage over the kept still part the same,
// bit for bit, as the frames painted whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "levelui/level.h"
#include "platform/drawlist.h"
#include "platform/paint/offscreenpainter.h"
#include "platform/paint/pixelpainter.h"
#include "shell_fixture.h"
#include "tools/scenario/levelcommands.h"

using namespace plat;

namespace {

struct Canvas {
  int w, h;
  std::vector<uint32_t> px;
  Canvas(int width, int height, uint32_t fill = 0xFF000000u)
      : w(width), h(height), px(static_cast<size_t>(width) * height, fill) {}
  PixelTarget target() { return PixelTarget{px.data(), w, h, w}; }
  uint32_t at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};

void quad(DrawList& list, const Texture* tex, BlendMode blend, float x0, float y0, float x1,
          float y1, Color c, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
  const Vertex v[4] = {
      {x0, y0, u0, v0, c}, {x1, y0, u1, v0, c}, {x1, y1, u1, v1, c}, {x0, y1, u0, v1, c}};
  const uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
  list.add(tex, blend, v, 4, idx, 6);
}

void paintAll(PixelPainter& p, const DrawList& list, Canvas& c) {
  const PixelRect whole{0, 0, c.w, c.h};
  p.paint(list, {}, {list.batches().size(), 0}, c.target(), {&whole, 1});
}

std::shared_ptr<Texture> texture(int w, int h, const std::vector<uint32_t>& rgba) {
  auto px = std::make_shared<Pixmap>(w, h);
  for (size_t i = 0; i < rgba.size(); ++i) {
    px->rgba[i * 4 + 0] = static_cast<uint8_t>(rgba[i] >> 24);
    px->rgba[i * 4 + 1] = static_cast<uint8_t>(rgba[i] >> 16);
    px->rgba[i * 4 + 2] = static_cast<uint8_t>(rgba[i] >> 8);
    px->rgba[i * 4 + 3] = static_cast<uint8_t>(rgba[i]);
  }
  return std::make_shared<Texture>(px, w, h, "test");
}

int channelGap(uint32_t a, uint32_t b) {
  int gap = 0;
  for (int s = 0; s < 24; s += 8) {
    gap = std::max(gap,
                   std::abs(static_cast<int>((a >> s) & 255) - static_cast<int>((b >> s) & 255)));
  }
  return gap;
}

}  // namespace

// Each blend over a known pixel, as the GPU path blends (SDL's blend, add and multiply; screen
// is drawn as add there too).
TEST(PixelPainter, BlendsAsTheWindowDoes) {
  struct Case {
    BlendMode blend;
    Color src;
    uint32_t under, expected;
  };
  const Case cases[] = {
      {BlendMode::normal, {1, 0, 0, 1}, 0xFF204060u, 0xFFFF0000u},
      {BlendMode::normal, {1, 1, 1, 0.5f}, 0xFF000000u, 0xFF808080u},
      {BlendMode::normal, {0, 0, 1, 0.5f}, 0xFFFF0000u, 0xFF7F0080u},
      {BlendMode::normal, {1, 1, 1, 0}, 0xFF123456u, 0xFF123456u},
      {BlendMode::add, {1, 1, 1, 0.5f}, 0xFF8000F0u, 0xFFFF80FFu},
      {BlendMode::screen, {0, 1, 0, 1}, 0xFF101010u, 0xFF10FF10u},
      {BlendMode::multiply, {0.5f, 1, 0, 1}, 0xFFFFFFFFu, 0xFF80FF00u},
      {BlendMode::multiply, {1, 1, 1, 0.5f}, 0xFF808080u, 0xFF808080u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.blend));
    DrawList list;
    quad(list, nullptr, c.blend, 0, 0, 4, 4, c.src);
    Canvas canvas(4, 4, c.under);
    PixelPainter p;
    paintAll(p, list, canvas);
    EXPECT_LE(channelGap(canvas.at(1, 1), c.expected), 1) << std::hex << canvas.at(1, 1);
  }
}

// Half-transparent quads that tile a region at fractional places, and a fan of triangles round
// a point: every pixel is blended exactly once, so the region is one even colour.
TEST(PixelPainter, CoversSharedEdgesOnce) {
  DrawList list;
  const Color c{1, 1, 1, 0.5f};
  const float xs[] = {1.3f, 7.75f, 12.0f, 19.6f, 30.1f};
  const float ys[] = {2.2f, 9.5f, 15.0f, 28.9f};
  for (int i = 0; i + 1 < 5; ++i) {
    for (int j = 0; j + 1 < 4; ++j)
      quad(list, nullptr, BlendMode::normal, xs[i], ys[j], xs[i + 1], ys[j + 1], c);
  }
  std::vector<Vertex> fan{{45.3f, 15.1f, 0, 0, c}};
  for (int k = 0; k < 7; ++k) {
    const double a = k * 2 * 3.14159265 / 7;
    fan.push_back(Vertex{static_cast<float>(45.3 + 11 * std::cos(a)),
                         static_cast<float>(15.1 + 11 * std::sin(a)), 0, 0, c});
  }
  std::vector<uint32_t> idx;
  for (uint32_t k = 0; k < 7; ++k) idx.insert(idx.end(), {0, 1 + k, 1 + (k + 1) % 7});
  list.add(nullptr, BlendMode::normal, fan.data(), fan.size(), idx.data(), idx.size());
  Canvas canvas(60, 32);
  PixelPainter p;
  paintAll(p, list, canvas);
  int grid = 0, round = 0;
  for (int y = 0; y < canvas.h; ++y) {
    for (int x = 0; x < canvas.w; ++x) {
      const uint32_t v = canvas.at(x, y);
      EXPECT_TRUE(v == 0xFF000000u || v == 0xFF808080u) << x << "," << y << " " << std::hex << v;
      const bool inGrid = x + 0.5 > 1.3 && x + 0.5 < 30.1 && y + 0.5 > 2.2 && y + 0.5 < 28.9;
      if (inGrid) {
        ++grid;
        EXPECT_EQ(v, 0xFF808080u) << x << "," << y;
      }
      if (x >= 32 && v == 0xFF808080u) ++round;
    }
  }
  EXPECT_EQ(grid, 29 * 27);
  EXPECT_GT(round, 300);  // the heptagon's area is about 330 pixels
}

// However many rectangles a frame is painted in (cutting six overlapping ones apart can give
// dozens), every one of them is painted: 60 strips give the frame painted whole.
TEST(PixelPainter, PaintsInEveryRectangleItIsGiven) {
  auto tex = texture(2, 2, {0xFF0000FFu, 0x00FF00FFu, 0x0000FFFFu, 0xFFFFFF80u});
  DrawList list;
  quad(list, tex.get(), BlendMode::normal, 1.5f, 0.25f, 58.5f, 9.75f, Color{});
  quad(list, nullptr, BlendMode::normal, 0, 3, 60, 6, Color{0, 1, 0, 0.5f});
  Canvas whole(60, 10), strips(60, 10);
  PixelPainter p;
  paintAll(p, list, whole);
  std::vector<PixelRect> cut;
  for (int x = 0; x < 60; ++x) cut.push_back(PixelRect{x, 0, 1, 10});
  p.paint(list, {}, {list.batches().size(), 0}, strips.target(), cut);
  EXPECT_TRUE(whole.px == strips.px);
}

// Smooth sampling: texel centres show their texels, halfway between shows the mean, the edges
// clamp; a one-texel texture, places far outside the texture and vertices far outside the
// window paint what they should without reading or writing out of bounds.
TEST(PixelPainter, SamplesTexturesSmoothlyAndClampsAtTheirEdges) {
  auto tex = texture(2, 2, {0xFF0000FFu, 0x00FF00FFu, 0x0000FFFFu, 0xFFFFFFFFu});
  DrawList list;
  quad(list, tex.get(), BlendMode::normal, 0, 0, 8, 8, Color{});  // texel centres at 2 and 6
  Canvas canvas(8, 8);
  PixelPainter p;
  paintAll(p, list, canvas);
  EXPECT_EQ(canvas.at(0, 0), 0xFFFF0000u);  // clamped: the corner texel
  EXPECT_EQ(canvas.at(7, 0), 0xFF00FF00u);
  EXPECT_EQ(canvas.at(0, 7), 0xFF0000FFu);
  EXPECT_EQ(canvas.at(7, 7), 0xFFFFFFFFu);
  // Between the two top texels, at the same distance from each.
  const uint32_t mid = canvas.at(3, 0);
  const uint32_t mid2 = canvas.at(4, 0);
  EXPECT_LE(channelGap(mid, 0xFFA06000u), 0x30) << std::hex << mid;
  EXPECT_EQ(mid & 0xFFu, 0u);
  EXPECT_EQ((mid >> 16 & 255) + (mid2 >> 16 & 255), (mid >> 8 & 255) + (mid2 >> 8 & 255));

  auto one = texture(1, 1, {0x20406080u});
  DrawList far;
  quad(far, one.get(), BlendMode::normal, -5, -5, 3, 3, Color{}, -1e6f, -1e6f, 1e6f, 1e6f);
  quad(far, tex.get(), BlendMode::normal, 4, 0, 8, 4, Color{}, -3e9f, 2e9f, 3e9f, 1e9f);
  quad(far, nullptr, BlendMode::normal, -1e9f, 7, 1e9f, 9e9f, Color{0, 1, 0, 1});
  Canvas c2(8, 8);
  paintAll(p, far, c2);
  EXPECT_EQ(c2.at(1, 1), 0xFF102030u);  // half transparent, over black
  EXPECT_EQ(c2.at(3, 3), 0xFF000000u);
  EXPECT_EQ(c2.at(0, 7), 0xFF00FF00u);
  EXPECT_EQ(c2.at(7, 7), 0xFF00FF00u);
}

namespace {

// The real game drawn frame by frame at the window's usual 600 × 900 pixels, with its images.
class PaintedFrames : public testing_support::ShellTest {
 protected:
  PaintedFrames() : ShellTest({}, true) {}
  static constexpr int w = 600, h = 900;
  const Viewport vp = Viewport::letterbox(w, h, 320, 480);
  void open(bool level) {
    boot();
    game->main();
    if (level) {
      game->skipSplash();
      game->level->jumpstart("1", 3);
      game->playLevel();
    }
  }
};

}  // namespace

// Whole frames of the main screen, of a level, and of a move that fires a line candy (its
// sparks are added, not blended), painted for the window (in bands among the crew), are the
// headless screenshots of the same frames, bit for bit.
TEST_F(PaintedFrames, AreTheHeadlessScreenshotsBitForBit) {
  for (const int screen : {0, 1, 2}) {
    SCOPED_TRACE(screen == 0 ? "main screen" : screen == 1 ? "level" : "a line candy firing");
    open(screen > 0);
    rt->advance(9000);
    if (screen == 2) {
      // A quiet board of d, e and f on diagonals, and a swap that lines up a, a line candy, a.
      meriwen::Level& lv = *game->level;
      std::vector<std::string> rows;
      for (int row = lv.board.rows; row >= 1; --row) {
        std::string line;
        for (int col = 1; col <= lv.board.cols; ++col) {
          const bool hole = lv.board.cell(lv.board.cellAt(col, row)).isBlackhole;
          std::string token = hole ? "-" : std::string(1, "def"[(col + 2 * row) % 3]);
          if (row == 5 && col == 3) token = "a";
          if (row == 5 && col == 4) token = "aH";
          if (row == 6 && col == 5) token = "a";
          line += token + " ";
        }
        rows.push_back(line);
      }
      ASSERT_EQ(scenario::applyBoard(lv, rows), "");
      rt->advance(100);
      const Point p = lv.candy(lv.board.cellAt(5, 6))->localToContent(0, 0);
      rt->injectTouch(TouchPhase::began, p.x, p.y);
      rt->injectTouch(TouchPhase::ended, p.x, p.y + 40);
      rt->advance(300);
    }
    DrawList list;
    rt->buildFrame(list, vp);
    if (screen == 2) {
      const auto b = list.batches();
      ASSERT_TRUE(std::any_of(b.begin(), b.end(), [](const DrawBatch& x) {
        return x.blend == BlendMode::add && !x.indices.empty();
      })) << "no sparks flying";
    }
    OffscreenPainter headless;
    headless.draw(list, w, h, Color{0, 0, 0, 1});
    Canvas canvas(w, h);
    FramePainter painter;
    painter.paint(list, canvas.target(), Color{0, 0, 0, 1}, {}, {});
    int off = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const uint8_t* r = headless.frame().at(x, y);
        const uint32_t shot =
            uint32_t{r[3]} << 24 | uint32_t{r[0]} << 16 | uint32_t{r[1]} << 8 | r[2];
        if (shot == canvas.at(x, y)) continue;
        if (off++ == 0) firstX = x, firstY = y;
      }
    }
    EXPECT_EQ(off, 0) << "pixels differ, the first at " << firstX << "," << firstY;
  }
}

// Over 15 s of the splash, the main screen's entrance and rest, and of a level with its hint,
// each frame painted only inside its damage (over the kept still part when there is one) is,
// bit for bit, the frame painted whole from nothing.
TEST_F(PaintedFrames, PaintedOnlyWhereTheyChangedAreTheWholeFrames) {
  for (const bool level : {false, true}) {
    SCOPED_TRACE(level ? "level" : "main screen");
    open(level);
    PresentedFrame shown;
    StillPart still;
    Damage damage;
    DrawList list;
    Canvas screen(w, h), whole(w, h);
    FramePainter painter, fresh;
    int compared = 0, overStill = 0, partial = 0;
    for (int f = 0; f < 900; ++f) {
      rt->advance(Runtime::kFrameMs);
      rt->buildFrame(list, vp);
      const bool linedUp = shown.changedArea(list, w, h, damage);
      if (linedUp && damage.empty()) continue;
      const StillPart::Plan plan = still.next(linedUp, damage.firstChange());
      const bool small = linedUp && static_cast<double>(damage.area()) < 0.5 * w * h;
      if (!painter.paint(list, screen.target(), Color{0, 0, 0, 1},
                         small ? damage.rects() : std::span<const PixelRect>{}, plan)) {
        still.lost();
      }
      overStill += plan.step == StillPart::Step::use ? 1 : 0;
      partial += small ? 1 : 0;
      if (f % 7 == 0 || f >= 890) {  // every seventh frame, and the last ones
        fresh.forget();
        fresh.paint(list, whole.target(), Color{0, 0, 0, 1}, {}, {});
        ++compared;
        if (screen.px != whole.px) {
          size_t i = 0;
          while (screen.px[i] == whole.px[i]) ++i;
          FAIL() << "at " << rt->now() << " ms, first at " << i % w << "," << i / w << ": "
                 << std::hex << screen.px[i] << " against " << whole.px[i];
        }
      }
      shown.presented(list, w, h);
    }
    EXPECT_GT(compared, 30);
    EXPECT_GT(overStill, 100);
    EXPECT_GT(partial, 100);
  }
}

// A group's clip: what lies outside it is neither drawn (by the painter, in headless screenshots
// and the window alike, and by the GPU renderer) nor touched; the clip moves and scales with its
// group, nested clips intersect, and the window draws again only what a clip lets show of
// what changed, to the same pixels as a whole frame.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/drawlist.h"
#include "platform/headless/headlesshost.h"
#include "platform/paint/offscreenpainter.h"
#include "platform/paint/pixelpainter.h"
#include "platform/sdl/sdlrenderer.h"
#include "support.h"

using namespace plat;

namespace {

class ClipTest : public ::testing::Test {
 protected:
  testing_support::TempDir docs;
  std::unique_ptr<HeadlessHost> host;
  void open(double scale) {
    RuntimeConfig cfg;
    cfg.resources = MERIWEN_ASSETS_DIR;
    cfg.documents = docs.path();
    cfg.quietLog = true;
    cfg.contentScale = scale;
    host = std::make_unique<HeadlessHost>(cfg);
  }
  Runtime& rt() { return host->runtime(); }
  // A red square of `size` points centred at (x, y) in `parent`.
  std::shared_ptr<RectShape> red(const GroupRef& parent, double x, double y, double size) {
    auto r = rt().display.newRect(parent, x, y, size, size);
    r->setFillColor(1, 0, 0);
    return r;
  }
  // Every pixel of the screenshot: red where `shows` says (content points of its centre),
  // black elsewhere; pixels within a pixel of a square's edge (its smoothed rim) are skipped
  // when `rim` says so.
  void expectPicture(const std::function<bool(double, double)>& shows,
                     const std::function<bool(double, double)>& rim) {
    const Pixmap& f = host->render();
    const double s = rt().config().contentScale;
    int wrong = 0;
    for (int y = 0; y < f.height; ++y) {
      for (int x = 0; x < f.width; ++x) {
        const double cx = (x + 0.5) / s, cy = (y + 0.5) / s;
        if (rim(cx, cy)) continue;
        const uint8_t* p = f.at(x, y);
        const bool isRed = p[0] == 255 && p[1] == 0 && p[2] == 0;
        const bool isBlack = p[0] == 0 && p[1] == 0 && p[2] == 0;
        if (shows(cx, cy) ? !isRed : !isBlack) {
          if (++wrong <= 3) ADD_FAILURE() << "pixel " << x << "," << y;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
};

bool inBox(double x, double y, double x0, double y0, double x1, double y1) {
  return x > x0 && x < x1 && y > y0 && y < y1;
}

// Near the edge of the square (x0, y0)-(x1, y1): within `d` points of one of its sides.
bool nearBox(double x, double y, double x0, double y0, double x1, double y1, double d) {
  return inBox(x, y, x0 - d, y0 - d, x1 + d, y1 + d) &&
         !inBox(x, y, x0 + d, y0 + d, x1 - d, y1 - d);
}

}  // namespace

// A square half outside its group's clip shows only its inside half, at 1 and 2 pixels a point,
// with the group where it was made and moved and scaled (the clip goes with it).
TEST_F(ClipTest, ASquareHalfOutsideItsGroupsClipShowsOnlyInside) {
  struct Case {
    const char* name;
    double scale;         // pixels a point
    double gx, gy, zoom;  // the group's place and scale
  };
  for (const Case& c :
       {Case{"at rest", 1, 0, 0, 1}, Case{"at rest, 2x", 2, 0, 0, 1},
        Case{"moved and scaled", 1, 30, 20, 1.5}, Case{"moved and scaled, 2x", 2, 30, 20, 1.5}}) {
    SCOPED_TRACE(c.name);
    open(c.scale);
    auto g = rt().display.newGroup();
    g->clip = Bounds::of(50, 50, 150, 150);  // the group's own points
    red(g, 150, 100, 60);                    // x 120..180: its right half outside
    g->x = c.gx;
    g->y = c.gy;
    g->xScale = g->yScale = c.zoom;
    auto toContent = [&](double v, double at) { return at + v * c.zoom; };
    const double sx0 = toContent(120, c.gx), sx1 = toContent(180, c.gx);
    const double sy0 = toContent(70, c.gy), sy1 = toContent(130, c.gy);
    const double cx1 = toContent(150, c.gx);
    expectPicture(
        [&](double x, double y) { return inBox(x, y, sx0, sy0, std::min(sx1, cx1), sy1); },
        [&](double x, double y) {
          return nearBox(x, y, sx0, sy0, sx1, sy1, 1.5 / c.scale) ||
                 std::abs(x - cx1) < 1 / c.scale;  // the clip's edge on a pixel edge
        });
  }
}

// A clipped group inside a clipped group shows only where both clips hold; a group wholly
// clipped away shows nothing, and a clip that holds nothing hides all.
TEST_F(ClipTest, NestedClipsIntersect) {
  open(1);
  auto outer = rt().display.newGroup();
  outer->clip = Bounds::of(0, 0, 100, 100);
  auto inner = rt().display.newGroup(outer);
  inner->x = 20;  // its clip, in its own points, lies at 60..140 on screen
  inner->clip = Bounds::of(40, 40, 120, 120);
  red(inner, 80, 80, 200);  // covers the whole screen's corner
  auto away = rt().display.newGroup(outer);
  away->clip = Bounds::of(200, 200, 300, 300);  // outside the outer clip
  red(away, 250, 250, 80);
  auto none = rt().display.newGroup();
  none->clip = Bounds{};
  red(none, 250, 400, 60);
  expectPicture([](double x, double y) { return inBox(x, y, 60, 40, 100, 100); },
                [](double x, double y) { return false; });
}

// A touch where the clip hides a group's child does not reach it (it goes to what lies
// beneath); where the child shows, it does.
TEST_F(ClipTest, TouchesReachOnlyWhatTheClipShows) {
  open(1);
  std::vector<std::string> log;
  auto listen = [&log](const std::shared_ptr<RectShape>& r, const std::string& name) {
    r->touchListener = [&log, name](const TouchEvent& e) {
      if (e.phase == TouchPhase::began) log.push_back(name);
      return true;
    };
  };
  auto under = rt().display.newRect(nullptr, 160, 100, 300, 100);
  listen(under, "under");
  auto outer = rt().display.newGroup();
  outer->y = 10;
  outer->clip = Bounds::of(50, 50, 200, 100);  // 60..110 on screen
  auto inner = rt().display.newGroup(outer);
  inner->clip = Bounds::of(0, 0, 150, 300);
  auto piece = red(inner, 150, 90, 80);  // 110..190 by 50..130 (its group's points)
  listen(piece, "piece");
  struct Tap {
    double x, y;
    const char* reaches;
  };
  for (const Tap& t : {Tap{130, 80, "piece"},      // inside every clip
                       Tap{170, 80, "under"},      // hidden by the inner clip
                       Tap{130, 130, "under"},     // hidden by the outer clip
                       Tap{130, 115, "under"}}) {  // below the outer clip, on the piece
    log.clear();
    rt().injectTouch(TouchPhase::began, t.x, t.y);
    rt().injectTouch(TouchPhase::ended, t.x, t.y);
    EXPECT_EQ(log, std::vector<std::string>{t.reaches}) << t.x << "," << t.y;
  }
}

namespace {

// A frame: a grey backdrop, then a square at (x, y) (device pixels, 30 across) that shows only
// inside `clip`, then a square beside it that is not clipped.
DrawList clippedFrame(double x, double y, PixelRect clip) {
  DrawList list;
  DrawContext ctx{list, 1};
  texturedQuad(ctx, Affine{}, nullptr, 0, 0, 200, 150, 0, 0, 1, 1, Color{0.4f, 0.4f, 0.4f, 1},
               BlendMode::normal);
  list.setClip(clip);
  texturedQuad(ctx, Affine::translate(x, y), nullptr, 0, 0, 30, 30, 0, 0, 1, 1,
               Color{1, 0.5f, 0, 0.8f}, BlendMode::normal);
  list.setClip(std::nullopt);
  texturedQuad(ctx, Affine::translate(170, 120), nullptr, 0, 0, 20, 20, 0, 0, 1, 1,
               Color{0, 0, 1, 1}, BlendMode::normal);
  return list;
}

}  // namespace

// What the window is told to draw again: nothing for a square moving where its clip hides it,
// only the part inside the clip for one crossing its edge, and for a clip that moves what it
// showed and shows; frames so painted over the last one (the window's painter) are the frames
// painted whole.
TEST(ClippedFrames, AreDrawnAgainOnlyWhereTheClipLetsThemShow) {
  const int w = 200, h = 150;
  const PixelRect clip{40, 30, 80, 60};
  struct Step {
    const char* name;
    double x, y;
    PixelRect clip;
    bool anyDamage;
  };
  const Step steps[] = {
      {"hidden above the clip", 60, -40, clip, true},  // from nothing: a whole frame
      {"moving while hidden", 62, -35, clip, false},
      {"falling into the clip", 62, 10, clip, true},
      {"falling inside it", 62, 40, clip, true},
      {"the clip moves", 62, 40, PixelRect{50, 35, 80, 60}, true},
      {"the clip shrinks", 62, 40, PixelRect{50, 35, 20, 20}, true},
  };
  PresentedFrame shown;
  Damage damage;
  FramePainter window;
  OffscreenPainter headless;
  std::vector<uint32_t> screen(static_cast<size_t>(w) * h);
  const PixelTarget target{screen.data(), w, h, w};
  PixelRect before = clip;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    DrawList list = clippedFrame(s.x, s.y, s.clip);
    const bool linedUp = shown.changedArea(list, w, h, damage);
    if (linedUp) {
      EXPECT_EQ(!damage.empty(), s.anyDamage);
      // Every rectangle drawn again lies in the clip before or now (and a pixel round them).
      const int x0 = std::min(before.x, s.clip.x) - 1, y0 = std::min(before.y, s.clip.y) - 1;
      const int x1 = std::max(before.x + before.w, s.clip.x + s.clip.w) + 1;
      const int y1 = std::max(before.y + before.h, s.clip.y + s.clip.h) + 1;
      for (const PixelRect& r : damage.rects()) {
        EXPECT_TRUE(r.x >= x0 && r.y >= y0 && r.x + r.w <= x1 && r.y + r.h <= y1)
            << r.x << "," << r.y << " " << r.w << "x" << r.h;
      }
      if (damage.empty()) continue;  // nothing shows otherwise: the window presents nothing
    }
    before = s.clip;
    window.paint(list, target, Color{0, 0, 0, 1},
                 linedUp ? damage.rects() : std::span<const PixelRect>{}, {});
    headless.draw(list, w, h, Color{0, 0, 0, 1});
    int off = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const uint8_t* p = headless.frame().at(x, y);
        const uint32_t want = 0xFF000000u | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
        off += screen[static_cast<size_t>(y) * w + x] == want ? 0 : 1;
        // Outside the clip only the backdrop and the blue square.
        if (!(x >= s.clip.x && x < s.clip.x + s.clip.w && y >= s.clip.y &&
              y < s.clip.y + s.clip.h) &&
            x < 170 && (p[0] != 102 || p[2] != 102)) {
          ++off;
        }
      }
    }
    EXPECT_EQ(off, 0);
    shown.presented(list, w, h);
  }
}

// The window's GPU renderer (here SDL's own software one, which needs no display) keeps a
// clipped batch inside its clip, within the rectangles it draws again too.
TEST(ClippedFrames, TheRendererKeepsThemInsideTheirClip) {
  const int w = 200, h = 150;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(surface, nullptr) << SDL_GetError();
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
  ASSERT_NE(r, nullptr) << SDL_GetError();
  {
    sdl::SdlRenderer renderer(r);
    const PixelRect clip{40, 30, 80, 60};
    const PixelRect area{0, 0, 110, 150};  // drawn again: the left part only, across the clip
    struct Pass {
      const char* name;
      double x;
      std::span<const PixelRect> damage;
    };
    for (const Pass& p : {Pass{"whole", 70, {}}, Pass{"again in part", 30, {&area, 1}}}) {
      SCOPED_TRACE(p.name);
      renderer.drawArea(clippedFrame(p.x, 50, clip), w, h, Color{0, 0, 0, 1}, p.damage);
      ASSERT_EQ(SDL_LockSurface(surface), 0);
      int wrong = 0;
      for (int y = 0; y < h; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                              static_cast<ptrdiff_t>(y) * surface->pitch);
        for (int x = 0; x < 170; ++x) {
          const uint32_t px = row[x] & 0xFFFFFFu;
          const bool inClip =
              x >= clip.x && x < clip.x + clip.w && y >= clip.y && y < clip.y + clip.h;
          const bool inSquare = x >= p.x + 1 && x < p.x + 29 && y >= 51 && y < 79;
          // The square's edge pixels, where the two renderers may round apart.
          if (!inSquare && x >= p.x - 1 && x < p.x + 31 && y >= 49 && y < 81) continue;
          const bool grey = px == 0x666666u;
          wrong += (inClip && inSquare) == grey ? 1 : 0;
        }
      }
      SDL_UnlockSurface(surface);
      EXPECT_EQ(wrong, 0);
    }
  }
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(surface);
}

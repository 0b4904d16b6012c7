// Bursts and flashes on the board: the burst kinds and their images, the three burst styles and
// their timings, line flashes that run from the first usable cell to the last, the wrap disc,
// and effects that outlive the level (and the game) and then remove themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>

#include "effects/particles.h"
#include "levelui/level.h"
#include "modules/game.h"
#include "platform/image.h"
#include "platform/shapes.h"
#include "support.h"

namespace {

using testing_support::frames;

class BoardEffects : public ::testing::Test {
 protected:
  testing_support::TempDir docs;
  std::unique_ptr<plat::Runtime> rt = testing_support::makeRuntime(docs.path(), 5);
  std::unique_ptr<meriwen::Game> game =
      std::make_unique<meriwen::Game>(*rt, meriwen::GameOptions{});
  // Refers into the game, so it must not be used after game.reset().
  meriwen::Level& lv = *game->level;

  // Level 1 with every cell usable, then the given holes: {column, row}.
  void board(const std::vector<std::pair<int, int>>& holes) {
    lv.jumpstart("3", 1);
    game->playLevel();  // the board drops into view
    ASSERT_EQ(lv.board.cols, 9);
    ASSERT_EQ(lv.board.rows, 11);
    for (int n = 1; n <= lv.board.cellCount(); ++n) lv.board.cell(n).isBlackhole = false;
    for (auto [col, row] : holes) lv.board.cell(lv.board.cellAt(col, row)).isBlackhole = true;
    lv.board.computeedges();
  }
  // The screen centre of a cell's backdrop tile.
  plat::Point tile(int col, int row) const {
    auto back = std::dynamic_pointer_cast<plat::Group>(
        lv.pulpLayer->child(static_cast<size_t>(lv.board.cellAt(col, row) - 1)));
    return back->child(0)->localToContent(0, 0);
  }
  plat::DisplayRef piece(int col, int row) { return lv.candy(lv.board.cellAt(col, row)); }
  plat::DisplayRef topmost() const { return rt->stage()->child(rt->stage()->numChildren() - 1); }
  // The bar of the line flash just drawn, as screen end points.
  std::pair<plat::Point, plat::Point> bar(const plat::DisplayRef& flash) {
    auto group = std::dynamic_pointer_cast<plat::Group>(flash);
    EXPECT_TRUE(group);
    // A glow image along the bar, as wide as a line of the tile's height, added onto the board.
    auto glow = std::dynamic_pointer_cast<plat::Image>(group ? group->child(0) : nullptr);
    EXPECT_TRUE(glow);
    if (!glow) return {};
    EXPECT_EQ(glow->height, lv.board.layout.height);
    EXPECT_EQ(glow->fill, (plat::Color{1, 1, 0, 1}));
    EXPECT_EQ(glow->blendMode, plat::BlendMode::add);
    EXPECT_NE(glow->texture ? glow->texture->name().find("flashbar") : std::string::npos,
              std::string::npos);
    return {glow->localToContent(-glow->width / 2, 0), glow->localToContent(glow->width / 2, 0)};
  }
};

void expectAt(plat::Point p, double x, double y) {
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
}

// [SECTION] line flashes

struct RowCase {
  const char* name;
  std::vector<std::pair<int, int>> holes;
  int row, fromCol, toCol;
};

// gtest finds this by its name and prints the case name in messages instead of the raw bytes of
// the struct.
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

class RowFlash : public BoardEffects, public ::testing::WithParamInterface<RowCase> {};

TEST_P(RowFlash, RunsFromTheFirstUsableCellToTheLast) {
  const RowCase& c = GetParam();
  board(c.holes);
  const size_t before = rt->stage()->numChildren();
  lv.flashline(c.row, "lineh");
  ASSERT_EQ(rt->stage()->numChildren(), before + 1);
  const double h = lv.board.layout.cheight / 2.0;
  auto [from, to] = bar(topmost());
  const plat::Point l = tile(c.fromCol, c.row), r = tile(c.toCol, c.row);
  expectAt(from, l.x - h, l.y);
  expectAt(to, r.x + h, r.y);
}

// With holes in columns 1, 2 and 9 of row 3 the bar goes from 3 to 8, while holes in 1 and 8 give
// 2 to 9, because only the outermost usable cells matter. The last argument turns the case names
// into test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Boards, RowFlash,
    ::testing::Values(RowCase{"open", {}, 3, 1, 9},
                      RowCase{"holesAtBothEnds", {{1, 3}, {2, 3}, {9, 3}}, 3, 3, 8},
                      // A hole inside the row does not cut the bar: it runs edge to edge.
                      RowCase{"holesInColumns1And8", {{1, 3}, {8, 3}}, 3, 2, 9},
                      RowCase{"holesElsewhereDoNotCount", {{1, 4}, {9, 2}}, 3, 1, 9}),
    [](const auto& info) { return std::string(info.param.name); });

// The board before any level has been played is 8 columns wide: there holes in columns 1 and 8
// leave columns 2 to 7.
TEST_F(BoardEffects, OnAnEightColumnBoardHolesInColumnsOneAndEightLeaveTwoToSeven) {
  ASSERT_EQ(lv.board.cols, 8);
  ASSERT_EQ(lv.board.rows, 9);
  lv.board.cells.assign(static_cast<size_t>(lv.board.cellCount()) + 1, meriwen::Cell{});
  lv.pulpLayer->x = 12;
  lv.pulpLayer->y = 70;
  for (int n = 1; n <= lv.board.cellCount(); ++n) {
    meriwen::Cell& c = lv.board.cell(n);
    c.index = n;
    c.x = lv.board.columnOf(n) * lv.board.layout.xindent - 2;
    c.y = (lv.board.rows - lv.board.rowOf(n) + 1) * lv.board.layout.yindent - 2;
    auto back = rt->display.newGroup(lv.pulpLayer);
    auto img = rt->display.newImage(back, "jelly2.png", 38, 38);
    img->x = c.x;
    img->y = c.y;
  }
  lv.board.cell(lv.board.cellAt(1, 3)).isBlackhole = true;
  lv.board.cell(lv.board.cellAt(8, 3)).isBlackhole = true;
  lv.board.computeedges();
  lv.flashline(3, "lineh");
  auto [from, to] = bar(topmost());
  expectAt(from, tile(2, 3).x - 16, tile(2, 3).y);
  expectAt(to, tile(7, 3).x + 16, tile(7, 3).y);
}

TEST_F(BoardEffects, AColumnFlashRunsFromItsTopmostUsableCellDown) {
  board({{4, 11}, {4, 10}, {6, 1}, {6, 2}});
  const double h = lv.board.layout.cheight / 2.0;
  struct Case {
    int col, anyRow, topRow, bottomRow;
  };
  for (const Case& c :
       {Case{4, 5, 9, 1}, Case{4, 1, 9, 1}, Case{6, 11, 11, 3}, Case{5, 7, 11, 1}}) {
    lv.flashline(lv.board.cellAt(c.col, c.anyRow), "linev");
    auto [from, to] = bar(topmost());
    expectAt(from, tile(c.col, c.topRow).x, tile(c.col, c.topRow).y - h);
    expectAt(to, tile(c.col, c.bottomRow).x, tile(c.col, c.bottomRow).y + h);
  }
}

TEST_F(BoardEffects, AFlashFadesInHalfASecondAndIsGone) {
  board({});
  lv.flashline(5, "lineh");
  auto flash = topmost();
  frames(*rt, 15);  // 250 ms: half way
  // Alpha runs from 1 to 0.01, so half way it is 1 - 0.495 = 0.505.
  EXPECT_NEAR(flash->alpha, 1 - 0.99 / 2, 0.02);
  frames(*rt, 15);
  EXPECT_TRUE(flash->isRemoved());
}

TEST_F(BoardEffects, NothingIsDrawnForWhatIsNotThere) {
  board({});
  const size_t before = rt->stage()->numChildren();
  lv.flashline(5, "diagonal");
  lv.flashline(0, "lineh");
  lv.flashline(lv.board.cellCount() + 1, "linev");
  lv.flashlink(piece(3, 3), piece(4, 3), "wrap");
  lv.flashlink(piece(3, 3), nullptr, "lineh");
  lv.flashlink(nullptr, piece(3, 3), "wrapone");
  lv.spawnburst(nullptr, "star", 70);
  lv.spawnsparks(nullptr, "powerup", 5);
  auto gone = piece(2, 2);
  gone->removeSelf();
  lv.spawnburst(gone, "star", 70);
  lv.spawnsparks(gone, "rosepop", 1);
  EXPECT_EQ(rt->stage()->numChildren(), before);
  frames(*rt, 2);
  EXPECT_EQ(game->particles->system().count(), 0u);
  EXPECT_FALSE(game->particles->system().isActive("powerup1"));
  EXPECT_FALSE(game->particles->system().isActive("rosepop1"));
  // Edges emptied by `free`: a late blast draws nothing.
  lv.free();
  const size_t empty = rt->stage()->numChildren();
  lv.flashline(3, "lineh");
  lv.flashline(lv.board.cellAt(2, 2), "linev");
  EXPECT_EQ(rt->stage()->numChildren(), empty);
}

TEST_F(BoardEffects, AWrapDiscSwellsAndFadesOverThePiece) {
  board({});
  const plat::Point at = piece(3, 3)->localToContent(0, 0);
  lv.flashlink(piece(3, 3), piece(4, 3), "wrapone");
  auto disc = std::dynamic_pointer_cast<plat::Group>(topmost());
  ASSERT_TRUE(disc);
  expectAt(plat::Point{disc->x, disc->y}, at.x, at.y);
  // A round glow over the disc a circle of the cell's height would fill, added onto the board.
  auto glow = std::dynamic_pointer_cast<plat::Image>(disc->child(0));
  ASSERT_TRUE(glow);
  EXPECT_EQ(glow->width, 2 * lv.board.layout.cheight);
  EXPECT_EQ(glow->height, 2 * lv.board.layout.cheight);
  EXPECT_EQ(glow->x, 0);
  EXPECT_EQ(glow->y, 0);
  EXPECT_EQ(glow->fill, (plat::Color{1, 1, 0, 1}));
  EXPECT_EQ(glow->blendMode, plat::BlendMode::add);
  frames(*rt, 9);  // 150 ms of 250
  EXPECT_NEAR(disc->xScale, 1 + 1.5 * 0.6, 0.03);
  EXPECT_NEAR(disc->alpha, 1 - 0.99 * 0.6, 0.03);
  frames(*rt, 6);
  EXPECT_TRUE(disc->isRemoved());
}

// [SECTION] bursts

TEST_F(BoardEffects, EachBurstKindShowsItsImage) {
  board({});
  struct Case {
    const char* kind;
    const char* image;
    plat::Color tint;
  };
  const plat::Color white{1, 1, 1, 1}, grey{0.19f, 0.19f, 0.19f, 1};
  // Some kinds share an image: snowjelly is the snow image tinted grey, and star and comet both
  // use the coloured stars.
  for (const Case& c :
       {Case{"snow", "snow.png", white}, Case{"ray", "rays.png", white},
        Case{"snowjelly", "snow.png", grey}, Case{"smoke", "smoke.png", white},
        Case{"fireball1", "fireball3.png", white}, Case{"feathers", "feathers.png", white},
        Case{"star", "colored_stars.png", white}, Case{"comet", "colored_stars.png", white}}) {
    lv.spawnburst(piece(5, 5), c.kind, 60);
    auto img = std::dynamic_pointer_cast<plat::Image>(topmost());
    ASSERT_TRUE(img && img->texture) << c.kind;
    EXPECT_EQ(img->texture->name(), c.image) << c.kind;
    EXPECT_EQ(img->fill, c.tint) << c.kind;
    EXPECT_EQ(img->width, 60);
    EXPECT_EQ(img->height, 60);
  }
}

// One burst style with the values expected at its start, after its first tween and at its end.
// Offsets count from the piece, with positive values further down; the end may fall anywhere
// between the two limits.
struct StyleCase {
  const char* name;
  int style;
  double firstMs;
  double startDy, firstDy;  // y at the start and after the first tween, from the piece's y
  double endScale, endDy;
  double earliestEnd, latestEnd;  // ms
};

void PrintTo(const StyleCase& c, std::ostream* os) { *os << c.name; }

class BurstStyle : public BoardEffects, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(BurstStyle, FlaresThenFadesAwayOnTime) {
  const StyleCase& c = GetParam();
  board({});
  // Noted before the burst starts, since all later offsets are measured from this point.
  const plat::Point at = piece(5, 5)->localToContent(0, 0);
  lv.spawnburst(piece(5, 5), "star", 70, c.style);
  auto img = std::dynamic_pointer_cast<plat::Image>(topmost());
  ASSERT_TRUE(img);
  EXPECT_NEAR(img->x, at.x, 1e-9);
  EXPECT_NEAR(img->y, at.y + c.startDy, 1e-9);
  EXPECT_EQ(img->alpha, 0.01);
  // Style 0 starts upright and turns while it flares; the other styles are already turned by a
  // random 1 to 360 degrees when they appear.
  if (c.style == 0) {
    EXPECT_EQ(img->rotation, 0);
  } else {
    EXPECT_GE(img->rotation, 1);  // starts turned
    EXPECT_LE(img->rotation, 360);
  }
  const double t0 = rt->now();
  while (rt->now() - t0 < c.firstMs) frames(*rt, 1);
  EXPECT_NEAR(img->xScale, 1.5, 0.02);
  EXPECT_NEAR(img->yScale, 1.5, 0.02);
  EXPECT_NEAR(img->alpha, 1, 0.02);
  EXPECT_NEAR(img->y, at.y + c.firstDy, 0.5);
  if (c.style == 0) {
    EXPECT_GE(img->rotation, 1);  // turned on its way up
  }
  while (rt->now() - t0 < c.earliestEnd - 20) frames(*rt, 1);
  // Checked about 20 ms before the earliest end allowed, so a burst that is cut short is noticed.
  EXPECT_FALSE(img->isRemoved());
  while (!img->isRemoved() && rt->now() - t0 < c.latestEnd + 100) frames(*rt, 1);
  EXPECT_TRUE(img->isRemoved());
  // Removal is seen only at a frame, so the limit gets one frame of slack.
  EXPECT_LE(rt->now() - t0, c.latestEnd + 1000.0 / 60);
  EXPECT_NEAR(img->xScale, c.endScale, 1e-9);
  EXPECT_NEAR(img->y, at.y + c.endDy, 1e-9);
  EXPECT_NEAR(img->alpha, 0.01, 1e-9);
  EXPECT_EQ(rt->tweens.count(), 0u) << "both tweens are gone with the image";
}

// For dropAndLift the image starts 5 points below the piece, is 50 below it after 500 ms, and ends
// 30 above it at three times its size after 2500 ms. The other two take 300 ms to flare, which
// leaves 301 to 800 ms for the fade.
INSTANTIATE_TEST_SUITE_P(Styles, BurstStyle,
                         ::testing::Values(StyleCase{"plain", 0, 300, 0, 0, 1, 0, 601, 1100},
                                           StyleCase{"rising", 1, 300, 0, 0, 2, -50, 601, 1100},
                                           StyleCase{"dropAndLift", 2, 500, 5, 50, 3, -30, 2500,
                                                     2500}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoardEffects, EffectsOutliveTheLevelAndTheGameAndThenEndByThemselves) {
  board({});
  // Style 2 runs for 2500 ms, long enough to be in flight both when the level is freed and when
  // the game is destroyed.
  lv.spawnburst(piece(5, 5), "feathers", 30, 2);
  auto burst = topmost();
  lv.flashline(4, "lineh");
  auto flash = topmost();
  lv.flashlink(piece(3, 3), nullptr, "wrapone");
  auto disc = topmost();
  lv.spawnsparks(piece(6, 6), "powerup", 5);
  frames(*rt, 3);
  lv.free();  // the player leaves the level
  frames(*rt, 6);
  EXPECT_FALSE(burst->isRemoved());
  EXPECT_FALSE(flash->isRemoved());
  EXPECT_GT(game->particles->system().count(), 0u);
  // By now 39 frames or 650 ms have passed, which is beyond the 500 ms of the flash and the 250 ms
  // of the disc but well within the burst.
  frames(*rt, 30);
  EXPECT_TRUE(flash->isRemoved());
  EXPECT_TRUE(disc->isRemoved());
  EXPECT_FALSE(burst->isRemoved());
  // From here on lv refers to a destroyed object, so the test goes on with the kept reference and
  // the runtime alone.
  game.reset();  // and the game goes while the burst is still in flight
  rt->advance(2500);
  EXPECT_TRUE(burst->isRemoved());
  EXPECT_EQ(rt->tweens.count(), 0u);
  EXPECT_EQ(rt->stage()->numChildren(), 0u) << "nothing is left on the stage";
}

// The square a pulp hit sends flying refers to nothing of the level: the game may go while it
// flies (a use after free before), and it lands and goes by itself.
TEST_F(BoardEffects, APulpSquareInFlightOutlivesItsGame) {
  board({});
  const int n = lv.board.cellAt(4, 4);
  lv.board.cell(n).pulp = 2;
  const size_t before = rt->stage()->numChildren();
  lv.board.hitpulp(n);
  lv.present();
  ASSERT_EQ(rt->stage()->numChildren(), before + 1);
  auto square = topmost();
  EXPECT_EQ(lv.board.cell(n).pulp, 1);
  frames(*rt, 6);  // rising
  game.reset();
  frames(*rt, 18);  // through the end of the rise, into the fall
  EXPECT_FALSE(square->isRemoved());
  EXPECT_GT(square->y, 0);
  rt->advance(1000);
  EXPECT_TRUE(square->isRemoved());
  EXPECT_DOUBLE_EQ(square->y, 600);
  EXPECT_EQ(rt->tweens.count(), 0u);
  EXPECT_EQ(rt->stage()->numChildren(), 0u) << "nothing is left on the stage";
}

}  // namespace

// Texts that fit: the fitting and wrapping helpers, then every text of every menu screen, panel,
// dialog and alert laid out at content scale 1 and 2 and held inside the box it stands in (the
// dashed border of a panel or box, the screen where it stands on nothing).
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/gameconfig.h"
#include "levelui/level.h"
#include "modules/game.h"
#include "platform/bitmapfont.h"
#include "platform/headless/virtualmixer.h"
#include "platform/image.h"
#include "platform/runtime.h"
#include "platform/sdl/imageio.h"
#include "platform/shapes.h"
#include "platform/systemtext.h"
#include "platform/textfit.h"
#include "screens/about.h"
#include "screens/choosemain.h"
#include "screens/exitdialog.h"
#include "screens/howto.h"
#include "screens/levelchoose.h"
#include "screens/leveloptions.h"
#include "screens/mainscreen.h"
#include "support.h"

namespace {

TEST(TextFit, ScalesDownToTheTighterLimitAndNeverUp) {
  struct Case {
    const char* what;
    double w, h, maxW, maxH, scale, want;
  };
  const Case cases[] = {
      {"fits already", 100, 20, 60, 30, 0.5, 0.5},
      {"too wide", 100, 20, 40, 0, 0.5, 0.4},
      {"too tall", 100, 20, 0, 5, 0.5, 0.25},
      {"both: the tighter wins", 100, 20, 40, 5, 0.5, 0.25},
      {"room to spare is not used to grow", 10, 10, 1000, 1000, 0.3, 0.3},
      {"no limits", 100, 20, 0, 0, 0.7, 0.7},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(plat::fitScale(c.w, c.h, c.maxW, c.maxH, c.scale), c.want) << c.what;
  }
}

TEST(TextFit, WrapsAtSpacesKeepingGivenBreaksAndLongWords) {
  // Every character is 1 wide, so the room is counted in characters.
  auto measure = [](const std::string& s) { return static_cast<double>(s.size()); };
  struct Case {
    const char* text;
    double room;
    const char* want;
  };
  const Case cases[] = {
      {"ARE YOU SURE ?", 20, "ARE YOU SURE ?"},        {"ARE YOU SURE ?", 8, "ARE YOU|SURE ?"},
      {"ONE TWO THREE FOUR", 9, "ONE TWO|THREE|FOUR"}, {"KEEP|THIS BREAK", 20, "KEEP|THIS BREAK"},
      {"A VERYLONGWORD B", 5, "A|VERYLONGWORD|B"},     {"", 5, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plat::wrapText(c.text, c.room, measure), c.want) << c.text;
  }
}

// ---------------------------------------------------------------------------------------------
// Every shown text inside its box.

// The room inside a box image: its dashed border runs this far in from each edge, as a share
// of the drawn size (from the art: 12 units of a 320-unit width, and so on).
struct Inset {
  double side, top, bottom;
};
const std::map<std::string, Inset> kBoxes = {
    {"bigwhitebox3.png", {12.0 / 320, 12.0 / 150, 12.0 / 150}},
    {"menubacklevel.png", {12.0 / 320, 12.0 / 400, 14.0 / 400}},
    {"menuback.png", {12.0 / 320, 12.0 / 470, 14.0 / 470}},
    {"voicecaption.png", {0.05, 0.0, 0.0}},
};
// A how-to page (inspage1.jpg …): its texts stand between the dashed border and below the
// title banner.
constexpr Inset kHowToPage{12.0 / 300, 48.0 / 400, 6.0 / 400};
constexpr double kSlack = 0.5;  // points: rounding

const Inset* insetOf(const std::string& image) {
  if (const auto it = kBoxes.find(image); it != kBoxes.end()) return &it->second;
  if (image.rfind("inspage", 0) == 0) return &kHowToPage;
  return nullptr;
}

struct Box {
  plat::DisplayRef object;
  plat::Bounds inner;  // in the object's own units
  double area = 0;
  size_t order = 0;  // drawn after the boxes and texts of smaller order
};

struct Text {
  plat::DisplayRef object;
  size_t order = 0;
};

bool shown(const plat::DisplayObject& o) {
  if (!o.isVisible || o.alpha <= 0.02) return false;
  for (auto p = o.parent(); p; p = p->parent()) {
    if (!p->isVisible || p->alpha <= 0.02) return false;
  }
  return true;
}

void collect(const plat::DisplayRef& o, std::vector<Text>& texts, std::vector<Box>& boxes,
             size_t& order) {
  if (!o || !shown(*o)) return;
  ++order;
  if (std::dynamic_pointer_cast<plat::BitmapText>(o) ||
      std::dynamic_pointer_cast<plat::SystemText>(o)) {
    texts.push_back({o, order});
  } else if (auto img = std::dynamic_pointer_cast<plat::Image>(o)) {
    if (const Inset* inset = img->texture ? insetOf(img->texture->name()) : nullptr) {
      const plat::Bounds b = img->localBounds();
      const Inset& in = *inset;
      boxes.push_back(
          {o,
           plat::Bounds::of(b.xMin + in.side * b.width(), b.yMin + in.top * b.height(),
                            b.xMax - in.side * b.width(), b.yMax - in.bottom * b.height()),
           b.width() * b.height(), order});
    }
  } else if (auto rect = std::dynamic_pointer_cast<plat::RectShape>(o)) {
    // a drawn frame or panel (a dim layer is larger than the screen and never the smallest)
    const plat::Bounds b = rect->localBounds();
    boxes.push_back({o, b, b.width() * b.height(), order});
  }
  if (o->isGroup()) {
    for (const plat::DisplayRef& c : static_cast<const plat::Group&>(*o).children()) {
      collect(c, texts, boxes, order);
    }
  }
}

std::string describe(const plat::DisplayRef& t) {
  if (auto b = std::dynamic_pointer_cast<plat::BitmapText>(t)) return "\"" + b->text() + "\"";
  if (auto s = std::dynamic_pointer_cast<plat::SystemText>(t)) return "\"" + s->text() + "\"";
  return "?";
}

// What of the texts under `root` leaves its box (any box on the stage), one line each; empty
// when every text is inside.
std::vector<std::string> overflows(const plat::GroupRef& stage, const plat::GroupRef& root,
                                   int* checked = nullptr) {
  std::vector<Text> all, texts;
  std::vector<Box> boxes, none;
  size_t order = 0;
  collect(stage, all, boxes, order);
  collect(root, texts, none, order);
  std::vector<std::string> out;
  for (const Text& text : all) {
    // only the texts under `root`: the same objects, now with their order on the stage
    bool under = false;
    for (const Text& r : texts) under = under || r.object == text.object;
    if (!under) continue;
    const plat::DisplayRef& t = text.object;
    const plat::Bounds lb = t->localBounds();
    if (lb.width() <= 0) continue;
    if (checked) ++*checked;
    std::vector<plat::Point> corners = {
        t->localToContent(lb.xMin, lb.yMin), t->localToContent(lb.xMax, lb.yMin),
        t->localToContent(lb.xMin, lb.yMax), t->localToContent(lb.xMax, lb.yMax)};
    const plat::Point mid = t->localToContent((lb.xMin + lb.xMax) / 2, (lb.yMin + lb.yMax) / 2);
    if (mid.x < 0 || mid.x > 320 || mid.y < 0 || mid.y > 480) continue;  // off screen: unseen
    // The box drawn last beneath the text's middle is the one it stands in (what the player
    // sees it on: a panel's own box over the screen behind it); a dim layer larger than the
    // screen is no box.
    const Box* home = nullptr;
    for (const Box& b : boxes) {
      if (b.order > text.order || b.area > 320.0 * 480.0) continue;
      const plat::Point p = b.object->contentToLocal(mid.x, mid.y);
      const plat::Bounds whole = b.object->localBounds();
      if (p.x < whole.xMin || p.x > whole.xMax || p.y < whole.yMin || p.y > whole.yMax) continue;
      if (!home || b.order > home->order) home = &b;
    }
    for (const plat::Point& c : corners) {
      plat::Point p = c;
      plat::Bounds room = plat::Bounds::of(0, 0, 320, 480);
      if (home) {
        p = home->object->contentToLocal(c.x, c.y);
        room = home->inner;
      }
      if (p.x < room.xMin - kSlack || p.x > room.xMax + kSlack || p.y < room.yMin - kSlack ||
          p.y > room.yMax + kSlack) {
        std::ostringstream line;
        line << describe(t) << " leaves " << (home ? "its box" : "the screen") << " at (" << c.x
             << ", " << c.y << ")";
        out.push_back(line.str());
        break;
      }
    }
  }
  return out;
}

class EveryText : public ::testing::TestWithParam<double> {
 protected:
  EveryText() {
    plat::RuntimeConfig cfg;
    cfg.resources = MERIWEN_ASSETS_DIR;
    cfg.documents = dir.path();
    cfg.seed = 3;
    cfg.quietLog = true;
    cfg.networkAllowed = false;
    cfg.contentScale = GetParam();
    plat::Services s;
    s.mixer = std::make_unique<plat::VirtualMixer>();
    s.rasterizer = plat::sdl::makeTextRasterizer();  // system texts take their real size
    rt = std::make_unique<plat::Runtime>(cfg, std::move(s));
    game = std::make_unique<meriwen::Game>(*rt, meriwen::GameOptions{});
    game->main();
    rt->advance(6500);  // the splash, then the main screen's entrance
  }
  void settle(double ms = 1500) { rt->advance(ms); }
  // Every text shown under `root` (the whole stage when none) inside its box; at least `least`
  // texts are looked at, so a screen that failed to show fails too.
  void expectInside(const std::string& where, plat::GroupRef root = nullptr, int least = 3) {
    int checked = 0;
    for (const std::string& o : overflows(rt->stage(), root ? root : rt->stage(), &checked)) {
      ADD_FAILURE() << where << ": " << o;
    }
    EXPECT_GE(checked, least) << where << ": too few texts on screen";
  }

  testing_support::TempDir dir;
  std::unique_ptr<plat::Runtime> rt;
  std::unique_ptr<meriwen::Game> game;
};

TEST_P(EveryText, OfTheMenuScreensStaysInsideItsBox) {
  expectInside("main screen");
  // Each screen shown as the one before it leaves (its leave frees it).
  game->mainscreen->free();
  game->choosemain->show();
  settle();
  expectInside("mode chooser");
  game->choosemain->free();
  for (const char* mode : {"1", "5"}) {
    for (int page = 1; page <= 3; ++page) {
      game->levelchoose->show(mode, page, meriwen::LevelChoose::Side::right);
      settle();
      // (a first run has unlocked only level 1: later pages show little but their header)
      expectInside(std::string("level chooser, mode ") + mode + " page " + std::to_string(page),
                   nullptr, 1);
    }
  }
  game->levelchoose->free();
  game->mainscreen->show();
  settle();
  game->about->display();
  settle();
  expectInside("about");
  game->about->free();
  game->mainscreen->show();
  settle();
  game->howto->show();
  settle();
  expectInside("how to play");
}

TEST_P(EveryText, OfTheDialogsAndTheOptionsPanelStaysInsideItsBox) {
  // Both questions of the exit dialog: it draws one at each opening.
  std::map<std::string, int> seen;
  for (int i = 0; i < 12 && seen.size() < 2; ++i) {
    game->exitdialog->show();
    ++seen[game->exitdialog->question()];
    expectInside("exit dialog asking " + game->exitdialog->question());
    game->exitdialog->out();
  }
  EXPECT_EQ(seen.size(), 2u);

  game->level->jumpstart("3", 1);
  settle();
  game->leveloptions->show(nullptr);
  settle();
  // Only the panel: the level's own picture is laid out by the level.
  expectInside("options panel", game->leveloptions->group(), 10);

  rt->alerts.show("Notification", "Internet connectivity is required to see Kestrano' Apps", {"OK"},
                  nullptr);
  settle(100);
  int checked = 0;
  for (const std::string& o : overflows(rt->display.overlay(), rt->display.overlay(), &checked)) {
    ADD_FAILURE() << "alert: " << o;
  }
  EXPECT_EQ(checked, 3) << "the title, the message and the button's label";
}

TEST_P(EveryText, OfTheLevelsHudAndPanelsStaysInsideItsBox) {
  meriwen::Level& lv = *game->level;
  lv.jumpstart("5", 60);  // the level with the most boxes
  settle();
  expectInside("objectives panel", lv.hud.objectives(), 5);
  ASSERT_EQ(game->playLevel(), "");
  settle();
  // Long values: the time out, a score far beyond any level's, a big counter.
  lv.hud.setvalue(meriwen::Hud::kTimeBox, "EXPIRED");
  lv.hud.setvalue(meriwen::Hud::kScoreBox, "123,456,789,000");
  lv.hud.setvalue(meriwen::Hud::kPulpBox, "100 / 100");
  // A box's two lines lie across its tile's inside (78 points less a 2-point rim on each side),
  // the label in its upper half and the value in its lower.
  int boxes = 0;
  for (const plat::GroupRef& box : lv.hud.boxes()) {
    if (box->numChildren() < 3) continue;
    ++boxes;
    const plat::Point centre = box->localToContent(0, 0);
    for (size_t i : {size_t{1}, size_t{2}}) {
      const plat::DisplayRef& t = box->child(i);
      const plat::Bounds lb = t->localBounds();
      const plat::Point left = t->localToContent(lb.xMin, 0), right = t->localToContent(lb.xMax, 0);
      const plat::Point mid = t->localToContent((lb.xMin + lb.xMax) / 2, 0);
      EXPECT_GE(left.x, centre.x - 37 - kSlack) << describe(t);
      EXPECT_LE(right.x, centre.x + 37 + kSlack) << describe(t);
      if (i == 1) {
        EXPECT_GT(mid.y, centre.y) << describe(t) << " below the middle";
        EXPECT_LT(mid.y, centre.y + 10.5) << describe(t);
      } else {
        EXPECT_LT(mid.y, centre.y) << describe(t) << " above the middle";
        EXPECT_GT(mid.y, centre.y - 10.5) << describe(t);
      }
    }
  }
  EXPECT_EQ(boxes, 10) << "level 60's boxes";
  // A short value takes the box's own size again.
  lv.hud.setvalue(meriwen::Hud::kScoreBox, "0");
  EXPECT_DOUBLE_EQ(lv.hud.value(meriwen::Hud::kScoreBox)->xScale, 0.32);
  lv.panels.showgameover(meriwen::LostReason::swaps);
  settle();
  expectInside("game-over panel", lv.panels.group(), 3);
}

INSTANTIATE_TEST_SUITE_P(Scales, EveryText, ::testing::Values(1.0, 2.0),
                         [](const auto& info) { return info.param == 1.0 ? "x1" : "x2"; });

}  // namespace

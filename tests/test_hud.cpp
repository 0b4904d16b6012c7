// The level HUD: counter boxes on their running cursor for levels with few and with many boxes
// (a fourth column over the settings button), the three flags it sets, the scenario dump's
// label → value table, writers that skip boxes a level lacks, the score ticker's fifth-of-the-
// gap steps, its stop at game over and at the final award, and the level's key handler.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/gameconfig.h"
#include "levelui/level.h"
#include "modules/game.h"
#include "support.h"
#include "tools/scenario/levelcommands.h"

namespace fs = std::filesystem;
using meriwen::Level;
using nlohmann::json;

namespace {

// A resource directory that is the game's own but for a catalogue in which level 60 also has
// nets, so that it shows all eleven boxes.
fs::path resourcesWithNets(const fs::path& root) {
  const fs::path res = root / "res";
  fs::create_directories(res);
  for (const auto& e : fs::directory_iterator(MERIWEN_ASSETS_DIR)) {
    if (e.path().filename() != "catalogue.json")
      fs::create_symlink(e.path(), res / e.path().filename());
  }
  std::ifstream in(fs::path(MERIWEN_ASSETS_DIR) / "catalogue.json");
  json cat = json::parse(in);
  cat[59]["lock"] = {31, 73};
  std::ofstream(res / "catalogue.json") << cat.dump();
  return res;
}

}  // namespace

class Hud : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  std::unique_ptr<plat::Runtime> rt;
  std::unique_ptr<meriwen::Game> game;
  Level* lv = nullptr;

  void SetUp() override {
    plat::RuntimeConfig cfg;
    cfg.resources = resourcesWithNets(dir.path());
    cfg.documents = dir.path() / "docs";
    cfg.quietLog = true;
    cfg.networkAllowed = false;
    rt = std::make_unique<plat::Runtime>(cfg, plat::Services{});
    game = std::make_unique<meriwen::Game>(*rt, meriwen::GameOptions{});
    lv = game->level.get();
  }

  json hudDump() const {
    json j;
    scenario::dumpLevel(*lv, j);
    return j["hud"];
  }
  std::string hud(meriwen::Hud::Box box) const {
    auto t = lv->hud.value(box);
    return t ? t->text() : "(no box)";
  }
};

TEST_F(Hud, BoxesFillColumnsOfThreeFromTheCursorOnlyForWhatTheLevelHas) {
  struct Box {
    const char* label;
    double x, y;
    const char* value;
  };
  struct Case {
    const char* mode;
    int level;
    bool timer, moves, cap;
    std::vector<Box> boxes;
  };
  const Case cases[] = {
      // Pulp and nothing else: the second box sits right below SCORE.
      {"3", 8, false, false, false, {{"SCORE", 40, 30, "0"}, {"DARK PULP", 40, 55, "0 / 16"}}},
      {"3",
       2,
       true,
       true,
       true,
       {{"SCORE", 40, 30, "0"},
        {"TIME LEFT", 40, 55, "00:00"},
        {"MOVES LEFT", 40, 80, "35"},
        {"SCORE CAP", 120, 30, "30,000"},
        {"DARK PULP", 120, 55, "0 / 20"}}},
      // EASY takes the timer away and scales the limits.
      {"2",
       2,
       false,
       true,
       true,
       {{"SCORE", 40, 30, "0"},
        {"MOVES LEFT", 40, 55, "40"},
        {"SCORE CAP", 40, 80, "25,500"},
        {"DARK PULP", 120, 30, "0 / 20"}}},
      // Every box: the fourth column starts at x 280.
      {"3",
       60,
       true,
       true,
       true,
       {{"SCORE", 40, 30, "0"},
        {"TIME LEFT", 40, 55, "00:00"},
        {"MOVES LEFT", 40, 80, "70"},
        {"SCORE CAP", 120, 30, "60,000"},
        {"DARK PULP", 120, 55, "0 / 36"},
        {"CARROT", 120, 80, "0 / 2"},
        {"NET", 200, 30, "0 / 2"},
        {"CHICK", 200, 55, "0 / 2"},
        {"STAR CANDY", 200, 80, "0 / 1"},
        {"BUNNY", 280, 30, "0 / 6"},
        {"EASTER EGG", 280, 55, "0 / 2"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("mode ") + c.mode + " level " + std::to_string(c.level));
    lv->jumpstart(c.mode, c.level);
    ASSERT_TRUE(lv->loaded);
    EXPECT_EQ(lv->board.levelstatus.hastimer, c.timer);
    EXPECT_EQ(lv->board.levelstatus.hasmovesleft, c.moves);
    EXPECT_EQ(lv->board.levelstatus.hasscorecap, c.cap);
    const json dumped = hudDump();
    EXPECT_EQ(dumped.size(), c.boxes.size()) << dumped.dump();
    // The boxes lie in the HUD group in table order, after the settings button and the header.
    int lastIndex = lv->hud.group()->indexOf(lv->hud.header().get());
    EXPECT_GT(lastIndex, lv->hud.group()->indexOf(lv->hud.settings().get()));
    for (const Box& b : c.boxes) {
      SCOPED_TRACE(b.label);
      EXPECT_EQ(dumped.value(b.label, "(missing)"), b.value);
      plat::GroupRef box;
      for (const auto& g : lv->hud.boxes()) {
        if (g->numChildren() == 3) {
          auto label = std::dynamic_pointer_cast<plat::BitmapText>(g->child(2));
          if (label && label->text() == b.label) box = g;
        }
      }
      ASSERT_TRUE(box);
      EXPECT_EQ(box->parent(), lv->hud.group());
      const plat::Point centre = box->child(0)->localToContent(0, 0);
      EXPECT_DOUBLE_EQ(centre.x, b.x);
      EXPECT_DOUBLE_EQ(centre.y, b.y);
      EXPECT_DOUBLE_EQ(box->child(1)->localToContent(0, 0).y, b.y + 5) << "value in the lower half";
      EXPECT_DOUBLE_EQ(box->child(2)->localToContent(0, 0).y, b.y - 5.5)
          << "label in the upper half";
      const int index = lv->hud.group()->indexOf(box.get());
      EXPECT_GT(index, lastIndex);
      lastIndex = index;
    }
  }
  // The last box of eleven overlaps the settings button and is drawn above it.
  const plat::Bounds egg = lv->hud.box(meriwen::Hud::kEggBox)->contentBounds();
  const plat::Bounds settings = lv->hud.settings()->contentBounds();
  EXPECT_TRUE(!egg.empty && !settings.empty && egg.xMin < settings.xMax &&
              settings.xMin < egg.xMax && egg.yMin < settings.yMax && settings.yMin < egg.yMax);
  EXPECT_GT(lv->hud.group()->indexOf(lv->hud.box(meriwen::Hud::kEggBox).get()),
            lv->hud.group()->indexOf(lv->hud.settings().get()));
  EXPECT_DOUBLE_EQ(lv->hud.settings()->x, 283);
  EXPECT_DOUBLE_EQ(lv->hud.settings()->y, 69);
  EXPECT_EQ(lv->hud.settings()->id, "settings");
}

TEST_F(Hud, RefreshesWriteTheirBoxAndSkipBoxesTheLevelLacks) {
  lv->jumpstart("3", 2);  // pulp, no chicks, no bunnies
  meriwen::LevelStatus& s = lv->board.levelstatus;
  s.jellycount = 7;
  lv->hud.showpulpcount();
  EXPECT_EQ(hud(meriwen::Hud::kPulpBox), "7 / 20");
  lv->board.def.movesleft = 12;
  lv->hud.showmovesleft();
  EXPECT_EQ(hud(meriwen::Hud::kMovesBox), "12");
  lv->hud.showtimeleft("EXPIRED");
  EXPECT_EQ(hud(meriwen::Hud::kTimeBox), "EXPIRED");
  s.wormnumber = 3;
  lv->hud.showchickcount();
  lv->hud.showbunnycount();
  lv->hud.showeggcount();
  lv->hud.showcarrotcount();
  lv->hud.showstarcount("1 / 1");
  for (meriwen::Hud::Box b :
       {meriwen::Hud::kChickBox, meriwen::Hud::kBunnyBox, meriwen::Hud::kEggBox,
        meriwen::Hud::kCarrotBox, meriwen::Hud::kStarBox}) {
    EXPECT_EQ(lv->hud.box(b)->numChildren(), 0u) << "box " << b << " was made by a writer";
  }
  EXPECT_EQ(hudDump().size(), 5u);
}

TEST_F(Hud, TheTickerClosesAFifthOfTheGapEachStep) {
  lv->jumpstart("3", 1);
  meriwen::LevelStatus& s = lv->board.levelstatus;
  s.scorebuffer = 1;
  lv->hud.tickscore();
  EXPECT_EQ(s.score, 1) << "one point shows after one tick";

  s.score = 0;
  s.scorebuffer = 1000;
  std::vector<long> steps;
  for (long last = 0; s.score != s.scorebuffer && steps.size() < 100; last = s.score) {
    lv->hud.tickscore();
    steps.push_back(s.score - last);
  }
  ASSERT_EQ(steps.size(), 27u);
  EXPECT_EQ((std::vector<long>(steps.begin(), steps.begin() + 6)),
            (std::vector<long>{200, 160, 128, 103, 82, 66}));
  EXPECT_EQ((std::vector<long>(steps.end() - 5, steps.end())), (std::vector<long>(5, 1)));
  EXPECT_EQ(hud(meriwen::Hud::kScoreBox), "1,000");

  // A big score text follows with its unit.
  auto big = game->gameconfig->bitmapText(lv->panels.group(), "FONT1", "", 0, 0, 0.8);
  s.scorebuffer = 1250;
  lv->hud.tickscore(big);
  EXPECT_EQ(big->text(), "1,050 PTS.");
  EXPECT_EQ(hud(meriwen::Hud::kScoreBox), "1,050");
}

TEST_F(Hud, TheTickerStandsStillAfterGameOverAndStopsTheClocksAtTheFinalAward) {
  lv->jumpstart("3", 2);
  ASSERT_EQ(game->playLevel(), "");
  meriwen::LevelStatus& s = lv->board.levelstatus;
  ASSERT_NE(lv->hud.ticker().id(), 0u);
  ASSERT_NE(lv->hud.timer().id(), 0u);

  // Running from play on: 1,000 points show in full within about half a second.
  s.scorebuffer += 1000;
  rt->advance(600);
  EXPECT_EQ(s.score, 1000);
  EXPECT_EQ(hud(meriwen::Hud::kScoreBox), "1,000");

  // The final award: reaching it plays the last sound and stops every clock.
  s.endwatchscore = true;
  s.scorebuffer += 100;
  rt->advance(500);
  EXPECT_EQ(s.score, 1100);
  EXPECT_EQ(lv->hud.ticker().id(), 0u);
  EXPECT_EQ(lv->hud.timer().id(), 0u);

  s.status = meriwen::Status::gameover;
  s.scorebuffer += 500;
  lv->hud.tickscore();
  EXPECT_EQ(s.score, 1100);
  EXPECT_EQ(hud(meriwen::Hud::kScoreBox), "1,100");
}

TEST_F(Hud, BackAndMenuReleasesBelongToTheLevelWhateverItsStatus) {
  lv->jumpstart("3", 1);
  struct Case {
    const char* key;
    plat::KeyPhase phase;
    meriwen::Status status;
    bool handled;
  };
  using S = meriwen::Status;
  const Case cases[] = {
      {"back", plat::KeyPhase::up, S::playing, true},
      {"menu", plat::KeyPhase::up, S::playing, true},
      {"back", plat::KeyPhase::up, S::gameover, true},
      {"menu", plat::KeyPhase::up, S::encore, true},
      {"back", plat::KeyPhase::down, S::playing, false},
      {"a", plat::KeyPhase::up, S::playing, false},
  };
  for (const Case& c : cases) {
    lv->board.levelstatus.status = c.status;
    EXPECT_EQ(rt->keyListeners.dispatch(plat::KeyEvent{c.key, c.phase}), c.handled)
        << c.key << " " << meriwen::text(c.status);
  }
  lv->free();
  EXPECT_FALSE(rt->keyListeners.dispatch(plat::KeyEvent{"back", plat::KeyPhase::up}))
      << "a freed level leaves the keys to the platform";
}

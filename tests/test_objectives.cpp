// The objectives panel: every objective and challenge line in its order and place with its
// singular noun, the board waiting above the screen and the HUD nearly transparent, the play
// button that starts the level once (through the real touch dispatch) with the board coming to
// rest centred at (160, 290), and the scenario driver's `play`.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "game/splash.h"
#include "levelui/level.h"
#include "modules/game.h"
#include "platform/headless/virtualmixer.h"
#include "sound/keysound.h"
#include "support.h"

using testing_support::makeRuntimeWithMixer;
#include "tools/scenario/driver.h"
#include "tools/scenario/gamecommands.h"

using meriwen::Level;

class Objectives : public ::testing::Test {
 protected:
  Objectives() {
    rt = makeRuntimeWithMixer(dir.path(), 3, mixer);
    game = std::make_unique<meriwen::Game>(*rt, meriwen::GameOptions{});
    game->splash->load();  // images, sounds and fonts
    lv = game->level.get();
  }

  plat::GroupRef panel() const {
    return std::dynamic_pointer_cast<plat::Group>(lv->hud.objectives()->child(0));
  }
  struct Line {
    std::string text;
    double x, y;
    bool left;
    bool operator==(const Line&) const = default;
  };
  // The panel's texts, top to bottom, with their place relative to the panel's centre.
  std::vector<Line> lines() const {
    std::vector<Line> out;
    for (const auto& c : panel()->children()) {
      if (auto t = std::dynamic_pointer_cast<plat::BitmapText>(c)) {
        out.push_back({t->text(), t->x, t->y, t->align() == plat::BitmapText::Align::left});
      }
    }
    return out;
  }
  plat::DisplayRef playButton() const {
    for (const auto& c : panel()->children()) {
      if (c->id == "objective_close" || c->type == "button") return c;
    }
    return nullptr;
  }
  void tapPlay() {
    const plat::Point p = playButton()->localToContent(0, 0);
    rt->injectTouch(plat::TouchPhase::began, p.x, p.y);
    rt->injectTouch(plat::TouchPhase::ended, p.x, p.y);
  }
  size_t plays(const std::string& file) const {
    size_t n = 0;
    for (const auto& h : mixer->history()) n += game->keysound->fileOf(h.sound) == file;
    return n;
  }

  testing_support::TempDir dir;
  std::unique_ptr<plat::Runtime> rt;
  plat::VirtualMixer* mixer = nullptr;
  std::unique_ptr<meriwen::Game> game;
  Level* lv = nullptr;
};

TEST_F(Objectives, ThePanelListsObjectivesThenChallengesInTheirPlaces) {
  struct Case {
    const char* mode;
    int level;
    std::vector<Line> lines;
  };
  const Line title1{"MEDIUM L-1", 0, -198, false}, heading{"OBJECTIVE(S)", 0, -160, false};
  const Case cases[] = {
      // A score cap alone stands on the first slot, and no challenge heading follows.
      {"3", 1, {title1, heading, {"1. SCORE CAP 10,000 PTS.", -130, -135, true}}},
      // No score cap: the first objective is one slot lower.
      {"3",
       5,
       {{"MEDIUM L-5", 0, -198, false},
        heading,
        {"1. BRING DOWN 2 CARROT.", -130, -115, true},
        {"CHALLENGE(S)", 0, -85, false},
        {"1. LIMITED TO 25 SWAPS.", -130, -65, true}}},
      {"3",
       2,
       {{"MEDIUM L-2", 0, -198, false},
        heading,
        {"1. SCORE CAP 30,000 PTS.", -130, -135, true},
        {"2. REMOVE 20 DARK PULP.", -130, -115, true},
        {"CHALLENGE(S)", 0, -85, false},
        {"1. TIME LIMIT 00:03:00", -130, -65, true},
        {"2. LIMITED TO 35 SWAPS.", -130, -45, true}}},
      // Many objectives (bunnies and eggs counted in the plural past one); EASY has no time limit.
      {"2",
       3,
       {{"EASY L-3", 0, -198, false},
        heading,
        {"1. SCORE CAP 34,000 PTS.", -130, -135, true},
        {"2. REMOVE 31 DARK PULP.", -130, -115, true},
        {"3. BRING DOWN 1 CARROT.", -130, -95, true},
        {"4. REMOVE 9 BUNNIES.", -130, -75, true},
        {"CHALLENGE(S)", 0, -45, false},
        {"1. LIMITED TO 51 SWAPS.", -130, -25, true}}},
      {"3",
       4,
       {{"MEDIUM L-4", 0, -198, false},
        heading,
        {"1. SCORE CAP 45,000 PTS.", -130, -135, true},
        {"2. REMOVE 35 DARK PULP.", -130, -115, true},
        {"3. FIND 5 EASTER EGGS.", -130, -95, true},
        {"CHALLENGE(S)", 0, -65, false},
        {"1. TIME LIMIT 00:04:00", -130, -45, true},
        {"2. LIMITED TO 50 SWAPS.", -130, -25, true}}},
      // Twirls count 4 units of pulp each; nets are freed items.
      {"3",
       10,
       {{"MEDIUM L-10", 0, -198, false},
        heading,
        {"1. REMOVE 39 DARK PULP.", -130, -115, true},
        {"CHALLENGE(S)", 0, -85, false},
        {"1. TIME LIMIT 00:03:30", -130, -65, true}}},
      {"3",
       11,
       {{"MEDIUM L-11", 0, -198, false},
        heading,
        {"1. FREE 6 ITEM FROM NET.", -130, -115, true},
        {"CHALLENGE(S)", 0, -85, false},
        {"1. LIMITED TO 30 SWAPS.", -130, -65, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("mode ") + c.mode + " level " + std::to_string(c.level));
    lv->jumpstart(c.mode, c.level);
    ASSERT_TRUE(panel());
    const std::vector<Line> got = lines();
    ASSERT_EQ(got.size(), c.lines.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], c.lines[i]) << got[i].text;
  }
}

TEST_F(Objectives, WhileThePanelIsUpTheBoardWaitsAboveAndTheHudIsNearlyClear) {
  lv->jumpstart("3", 2);
  EXPECT_EQ(plays("plank.ogg"), 1u);
  EXPECT_DOUBLE_EQ(lv->boardContainer->y, -600);
  EXPECT_DOUBLE_EQ(lv->hud.group()->alpha, 0.01);
  EXPECT_EQ(lv->pulpLayer->parent(), lv->boardContainer);
  EXPECT_EQ(lv->candyLayer->parent(), lv->boardContainer);
  EXPECT_EQ(lv->laceLayer->parent(), lv->boardContainer);
  // The dark backdrop lies at the back of the HUD group for the whole level.
  auto shade = std::dynamic_pointer_cast<plat::RectShape>(lv->hud.group()->child(0));
  ASSERT_TRUE(shade);
  EXPECT_DOUBLE_EQ(shade->alpha, 0.6);
  const plat::Bounds b = shade->contentBounds();
  EXPECT_DOUBLE_EQ(b.xMax - b.xMin, 800);
  EXPECT_DOUBLE_EQ(b.yMax - b.yMin, 880);
  EXPECT_DOUBLE_EQ((b.xMin + b.xMax) / 2, 160);
  // The panel drops in from above and rests on the screen's centre, its play button below.
  EXPECT_DOUBLE_EQ(panel()->y, -400);
  rt->advance(600);
  EXPECT_DOUBLE_EQ(panel()->x, 160);
  EXPECT_DOUBLE_EQ(panel()->y, 240);
  ASSERT_TRUE(playButton());
  EXPECT_EQ(playButton()->id, "objective_close");
  EXPECT_DOUBLE_EQ(playButton()->y, 203);
  EXPECT_EQ(lv->hud.timer().id(), 0u) << "no clock runs while the panel is up";
  EXPECT_EQ(lv->hud.ticker().id(), 0u);
}

TEST_F(Objectives, ThePlayButtonStartsTheLevelOnceAndTheBoardComesToRestOnItsPlace) {
  lv->jumpstart("3", 2);
  rt->advance(600);
  tapPlay();
  EXPECT_EQ(playButton()->id, "") << "a second tap matches nothing";
  rt->advance(100);
  tapPlay();  // the panel is on its way out; the button is still under the finger
  rt->advance(100);
  tapPlay();
  // Up, away, gone: then the board drops in, bounces and the HUD fades in (about 1.5 s).
  for (int i = 0; i < 200 && lv->hud.group()->alpha < 1; ++i) rt->advance(1000.0 / 60);
  EXPECT_DOUBLE_EQ(lv->hud.group()->alpha, 1);
  EXPECT_EQ(lv->hud.objectives()->numChildren(), 0u);
  EXPECT_EQ(plays("levelintro.ogg"), 1u);
  EXPECT_EQ(plays("select.ogg"), 1u);
  EXPECT_NE(lv->hud.timer().id(), 0u);
  EXPECT_NE(lv->hud.ticker().id(), 0u);
  EXPECT_EQ(lv->board.levelstatus.status, meriwen::Status::playing);

  // The board rests centred at (160, 290): lace lowest, pulp, then the candies on top, each
  // candy 2 points left of and 2 above its tile.
  EXPECT_DOUBLE_EQ(lv->boardContainer->x, 160);
  EXPECT_DOUBLE_EQ(lv->boardContainer->y, 290);
  const plat::Bounds b = lv->boardContainer->contentBounds();
  EXPECT_NEAR((b.xMin + b.xMax) / 2, 160, 1e-9);
  EXPECT_NEAR((b.yMin + b.yMax) / 2, 290, 1e-9);
  EXPECT_EQ(lv->boardContainer->indexOf(lv->laceLayer.get()), 0);
  EXPECT_EQ(lv->boardContainer->indexOf(lv->pulpLayer.get()), 1);
  EXPECT_EQ(lv->boardContainer->indexOf(lv->candyLayer.get()), 2);
  const int n = lv->board.cellAt(5, 6);
  auto back = std::dynamic_pointer_cast<plat::Group>(lv->pulpLayer->child(size_t(n - 1)));
  const plat::Point tile = back->child(0)->localToContent(0, 0);
  const plat::Point piece = lv->candy(n)->localToContent(0, 0);
  EXPECT_NEAR(piece.x - tile.x, -2, 1e-9);
  EXPECT_NEAR(piece.y - tile.y, -2, 1e-9);

  // Nothing more happens later on: the level started once.
  rt->advance(2000);
  EXPECT_EQ(plays("levelintro.ogg"), 1u);
  EXPECT_DOUBLE_EQ(lv->boardContainer->y, 290);
}

TEST_F(Objectives, PlayPressesTheRealButtonAndSaysWhyWhenItCannot) {
  EXPECT_EQ(game->playLevel(), "no level is running");
  lv->jumpstart("3", 1);
  ASSERT_EQ(game->playLevel(), "");
  EXPECT_EQ(plays("levelintro.ogg"), 1u) << "through the button's own action";
  EXPECT_EQ(lv->board.levelstatus.status, meriwen::Status::playing);
  EXPECT_DOUBLE_EQ(lv->hud.group()->alpha, 1);
  EXPECT_DOUBLE_EQ(lv->boardContainer->y, 290);
  EXPECT_EQ(lv->hud.timer().id(), 0u) << "level 1 has no time limit";
  EXPECT_NE(game->playLevel(), "") << "there is no play button any more";

  // The scenario command does the same and the dump shows the HUD.
  std::ostringstream out;
  scenario::Driver driver(*rt, nullptr, out);
  scenario::addGameCommands(*game, driver, mixer);
  std::istringstream script("start 3 2\nplay\ndump\n");
  std::string error;
  ASSERT_EQ(driver.run(script, "test", &error), 0) << error;
  std::string last, lineText;
  for (std::istringstream lines(out.str()); std::getline(lines, lineText);) {
    if (!lineText.empty()) last = lineText;
  }
  const nlohmann::json dumped = nlohmann::json::parse(last);
  EXPECT_EQ(dumped["status"], "playing");
  EXPECT_EQ(dumped["hud"], (nlohmann::json{{"SCORE", "0"},
                                           {"TIME LEFT", "00:00"},
                                           {"MOVES LEFT", "35"},
                                           {"SCORE CAP", "30,000"},
                                           {"DARK PULP", "0 / 20"}}));
}

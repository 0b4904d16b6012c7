// The game played with the keys alone, through the scenario driver as a player would: the Tab
// order of the menus, and a run from the splash through the menus into a level, its options
// panel (back opens and closes it), the board played with the cursor to the completed panel,
// out to the main screen and on to quit, without a touch. A mouse player's dumps show no
// focus at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "levelui/level.h"
#include "modules/game.h"
#include "scenario_fixture.h"

namespace {

// Level 1's board with two colour bombs side by side in the middle of the board, where the
// cursor first shows (column 5, row 6): swapping them clears the board.
const char* const kTwoBombs = R"(setboard
- - a e - c a - -
- d f e b a e f -
b b e b f c f c a
b a c a a e b e a
e f c b e c f e c
- d d c z z d f -
f a e d b a c f b
c c b a c a d c f
c a b c f d f a d
- b f b e d a a -
- - d d - e b - -)";

class KeyPlayTest : public testing_support::ScenarioTest {
 protected:
  void key(const std::string& k) { run("key " + k + "\nwait 20"); }
  meriwen::Level& level() { return *game->level; }
  // The id of the focused control (a level tile by its number), or "" when none.
  std::string focused() {
    const nlohmann::json d = dump();
    if (!d.contains("focus") || !d["focus"].contains("id")) return "";
    const nlohmann::json& f = d["focus"];
    if (f["id"] == "level") return "level" + std::to_string(f["level"].get<int>());
    return f["id"].get<std::string>() +
           (f["label"].get<std::string>().empty() ? "" : ":" + f["label"].get<std::string>());
  }
  // Tab walks the screen's controls once round: their ids in Tab order.
  std::vector<std::string> tabOrder() {
    if (focused().empty()) key("tab");  // the first key shows the ring on the first control
    std::vector<std::string> order{focused()};
    for (int i = 0; i < 40; ++i) {
      key("tab");
      const std::string f = focused();
      if (f == order.front()) break;
      order.push_back(f);
    }
    return order;
  }
  // Tabs to the control `id` (with its label's start, when given) and presses Enter.
  void press(const std::string& id) {
    for (int i = 0; i < 40 && focused().rfind(id, 0) != 0; ++i) key("tab");
    ASSERT_EQ(focused().rfind(id, 0), 0u) << "no control " << id << " on " << dump()["screen"];
    key("enter");
  }
};

TEST_F(KeyPlayTest, TheMenusTabOrders) {
  toMainScreen();
  EXPECT_FALSE(dump().contains("focus"));  // nothing shows before a key is used
  EXPECT_EQ(tabOrder(),
            (std::vector<std::string>{"menu", "moregames:MORE GAMES", "speaker", "about:ABOUT",
                                      "exit", "howto:HOW TO PLAY", "fb:LIKE"}));
  // Arrows go where the controls lie: from the play button down to HOW TO PLAY.
  press("menu");
  wait(1500);
  ASSERT_EQ(dump()["screen"], "choosemain");
  const std::vector<std::string> modes = tabOrder();
  ASSERT_EQ(modes.size(), 6u);
  EXPECT_EQ(modes.front(), "home");
  for (size_t i = 1; i < modes.size(); ++i) EXPECT_EQ(modes[i].rfind("levelchoose", 0), 0u);
}

TEST_F(KeyPlayTest, FromTheSplashIntoALevelAndOutToQuitWithTheKeysAlone) {
  toMainScreen();
  key("down");  // shows the ring on the play button
  EXPECT_EQ(focused(), "menu");
  key("down");
  EXPECT_EQ(focused(), "howto:HOW TO PLAY");
  key("up");
  EXPECT_EQ(focused(), "menu");
  key("enter");
  wait(1500);
  ASSERT_EQ(dump()["screen"], "choosemain");
  // The ring stays shown on the new screen, on its first control.
  EXPECT_EQ(focused(), "home");
  key("down");
  ASSERT_EQ(focused().rfind("levelchoose", 0), 0u);
  key("enter");
  wait(1500);
  ASSERT_EQ(dump()["screen"], "levelchoose");
  EXPECT_EQ(focused(), "level1");
  key("right");  // level 2 is locked, not a control: the next page's arrow lies that way
  EXPECT_EQ(focused(), "arrow");
  key("left");
  EXPECT_EQ(focused(), "home");
  key("up");
  EXPECT_EQ(focused(), "level1");
  key("enter");
  wait(1500);
  nlohmann::json d = dump();
  ASSERT_EQ(d["screen"], "level");
  // The objectives panel's play button has the focus.
  EXPECT_EQ(focused(), "objective_close");
  key("enter");
  wait(3000);
  d = dump();
  ASSERT_EQ(d["status"], "playing") << d;
  // Back opens the options panel, and back closes it again.
  key("back");
  wait(800);
  ASSERT_EQ(dump()["status"], "options");
  EXPECT_EQ(focused(), "resume");
  key("back");
  wait(800);
  ASSERT_EQ(dump()["status"], "playing");

  // The board: the first arrow shows the cursor in the middle, Enter picks the piece (it grows),
  // an arrow swaps it that way, as a swipe would.
  run("settle");
  run(kTwoBombs);
  key("left");
  EXPECT_EQ(level().cursorcell(), 50);
  EXPECT_EQ(dump()["focus"]["ring"]["x"], 159);
  key("enter");
  ASSERT_TRUE(level().cursorheld());
  EXPECT_GT(level().cursorheld()->xScale, 1);
  key("right");
  EXPECT_FALSE(level().cursorheld());
  EXPECT_EQ(level().cursorcell(), 61) << "the cursor goes with the piece";
  run("settle");
  d = dump();
  EXPECT_GT(d["score"].get<int>(), 0);
  EXPECT_EQ(d["status"], "playing");
  // Enter again lets a picked piece go; the mouse does too.
  key("enter");
  ASSERT_TRUE(level().cursorheld());
  key("enter");
  EXPECT_FALSE(level().cursorheld());
  key("left");  // back to the middle
  run(kTwoBombs);
  key("enter");
  key("right");
  run("settle\nwait 15000");
  d = dump();
  ASSERT_EQ(d["status"], "completed") << d["score"];
  // The completed panel's buttons take the keys: HOME first.
  EXPECT_EQ(focused(), "home");
  key("enter");
  wait(2500);
  ASSERT_EQ(dump()["screen"], "mainscreen");
  // Back opens the exit dialog, whose buttons take the keys; NO, then again and QUIT PLEASE.
  key("back");
  EXPECT_EQ(focused(), "OK:QUIT PLEASE");
  key("right");
  EXPECT_EQ(focused(), "CANCEL:NO");
  key("enter");
  EXPECT_FALSE(dump()["modaled"].get<bool>());
  key("back");
  key("enter");
  EXPECT_TRUE(rt->system().quitRequested());
}

TEST_F(KeyPlayTest, TheMouseHidesTheCursorAndLetsThePickedPieceGo) {
  run("start 1 1\nplay\nsettle");
  const nlohmann::json before = dump();
  EXPECT_FALSE(before.contains("focus"));
  key("down");  // shows the cursor only
  EXPECT_EQ(level().cursorcell(), 50);
  key("down");
  EXPECT_EQ(level().cursorcell(), 49);
  key("enter");
  ASSERT_TRUE(level().cursorheld());
  const auto held = level().cursorheld();
  run("tap 5 470");
  EXPECT_FALSE(level().cursorheld());
  EXPECT_EQ(held->xScale, 1);
  EXPECT_FALSE(dump().contains("focus"));
  // Holes are stepped over: on level 1 the bottom row's corners are holes.
  for (int i = 0; i < 12; ++i) key("left");
  const int leftmost = level().cursorcell();
  EXPECT_FALSE(level().board.cell(leftmost).isBlackhole);
}

TEST_F(KeyPlayTest, AnAlertTakesTheKeysAboveEveryScreen) {
  toMainScreen();
  rt->alerts.show("Notification", "Internet connectivity is required", {"OK"}, nullptr);
  key("down");
  EXPECT_EQ(dump()["focus"]["ring"]["y"].get<double>() > 240, true);
  key("enter");
  EXPECT_TRUE(dump()["alert"].is_null());
  EXPECT_EQ(focused(), "menu");
}

}  // namespace

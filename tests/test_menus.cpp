// The menus played as a player plays them, through the scenario driver: from the splash to a
// level, the back key on every screen, the overlays that block the main screen, the how-to
// pages both ways, the web controls with and without network, the stored progress on the
// level tiles, and the ways back from a level.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "levelui/level.h"
#include "loopback_listener.h"
#include "scenario_fixture.h"
#include "screens/about.h"
#include "screens/choosemain.h"
#include "screens/howto.h"
#include "screens/levelchoose.h"
#include "screens/mainscreen.h"

using nlohmann::json;

namespace {

class Menus : public testing_support::ScenarioTest {
 protected:
  // Main screen → play → the mode's tile → its level chooser, each entrance finished.
  void toLevelChooser(int mode) {
    tap("menu");
    wait(1100);
    ASSERT_EQ(dump()["screen"], "choosemain");
    tap("levelchoose", meriwen::ChooseMain::kModes[static_cast<size_t>(mode - 1)].caption);
    wait(700);
    ASSERT_EQ(dump()["screen"], "levelchoose");
  }
  static std::vector<int> levelTiles(const json& d) {
    std::vector<int> out;
    for (const auto& c : d["controls"]) {
      if (c["id"] == "level") out.push_back(c["level"]);
    }
    return out;
  }
  static bool hasText(const json& d, const std::string& text) {
    for (const auto& t : d["texts"]) {
      if (t == text) return true;
    }
    return false;
  }
};

TEST_F(Menus, AFirstRunGoesFromTheSplashThroughTheMenusIntoLevelOneOfEveryMode) {
  EXPECT_EQ(dump()["screen"], "splash");
  toMainScreen();
  json d = dump();
  std::vector<std::string> ids;
  for (const auto& c : d["controls"]) ids.push_back(c["id"]);
  EXPECT_EQ(ids, (std::vector<std::string>{"menu", "moregames", "speaker", "about", "exit", "howto",
                                           "fb"}));
  EXPECT_EQ(find(d, "menu")["x"], 160);
  EXPECT_EQ(find(d, "menu")["y"], 320);
  EXPECT_EQ(find(d, "menu")["w"], 90) << "popped in to full size";

  const char* names[] = {"RELAXED", "EASY", "MEDIUM", "HARD", "EXPERT"};
  for (int mode = 1; mode <= 5; ++mode) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    toLevelChooser(mode);
    d = dump();
    EXPECT_TRUE(hasText(d, std::string(names[mode - 1]) + " : CHOOSE GAME LEVEL"));
    EXPECT_EQ(levelTiles(d), std::vector<int>{1}) << "only level 1 is open on a first run";
    // Back to the mode chooser, then home.
    run("key back\nwait 250");
    EXPECT_EQ(dump()["screen"], "choosemain");
    wait(700);  // the tiles have bounced in and no longer cover the home button
    tap("home");
    wait(1100);
    ASSERT_EQ(dump()["screen"], "mainscreen");
  }

  toLevelChooser(4);
  tap("level");
  wait(250);
  d = dump();
  EXPECT_EQ(d["screen"], "level");
  EXPECT_EQ(d["levelmode"], "4");
  EXPECT_EQ(d["levelid"], 1);
  EXPECT_FALSE(find(d, "objective_close").is_null()) << "the level opens on its objectives";
  run("play");
  EXPECT_EQ(dump()["status"], "playing");
}

TEST_F(Menus, TheBackKeyOnEachScreen) {
  toMainScreen();
  // The main screen: the exit dialog, and the same key closes it.
  run("key back");
  json d = dump();
  EXPECT_EQ(d["modaledwindow"], "exitbox");
  EXPECT_FALSE(find(d, "OK", "QUIT PLEASE").is_null());
  EXPECT_EQ(d["controls"].size(), 2u) << "only the dialog's buttons take touches";
  run("key back");
  d = dump();
  EXPECT_FALSE(d["modaled"]);
  EXPECT_EQ(d["screen"], "mainscreen");

  // The mode chooser: home after its 400 ms slide.
  tap("menu");
  wait(1100);
  run("key menu\nwait 300");
  EXPECT_EQ(dump()["screen"], "choosemain") << "still sliding";
  wait(150);
  EXPECT_EQ(dump()["screen"], "mainscreen");
  EXPECT_FALSE(dump()["modaled"]) << "the back key only left the mode chooser";

  // The level chooser: the mode chooser, and a tap while the page slides away is swallowed.
  toLevelChooser(3);
  const json home = control("home");
  run("key back\nwait 100");
  EXPECT_FALSE(game->levelchoose->ready());
  const size_t sounds = mixer->history().size();
  tapAt(home["x"], home["y"]);  // the home button stays put while the page slides
  EXPECT_EQ(mixer->history().size(), sounds) << "the tap was swallowed without a click";
  wait(150);
  EXPECT_EQ(dump()["screen"], "choosemain");
}

TEST_F(Menus, OverlaysSwallowTheMainScreensTouchesUntilTheyClose) {
  toMainScreen();
  struct Overlay {
    const char* open;  // the main screen's control
    const char* window;
    const char* close;  // the overlay's close control
    double slideMs;     // how long its close button takes
  };
  for (const Overlay& o :
       {Overlay{"exit", "exitbox", "CANCEL", 0}, Overlay{"about", "about", "mainmenu", 200},
        Overlay{"howto", "howto", "mainmenu", 200}}) {
    SCOPED_TRACE(o.window);
    tap(o.open);
    wait(700);
    json d = dump();
    EXPECT_TRUE(d["modaled"]);
    EXPECT_EQ(d["modaledwindow"], o.window);
    EXPECT_TRUE(find(d, "menu").is_null()) << "the main screen lists nothing while covered";
    tapAt(160, 320);  // the play button, under the overlay
    tapAt(70, 22);    // the speaker
    wait(500);
    d = dump();
    EXPECT_EQ(d["screen"], "mainscreen");
    EXPECT_EQ(d["settings"]["soundstate"], "on");
    EXPECT_EQ(d["modaledwindow"], o.window);
    tap(o.close);
    if (o.slideMs > 0) {
      wait(100);
      EXPECT_TRUE(dump()["modaled"]) << "the close button slides the overlay away first";
      wait(150);
    }
    d = dump();
    EXPECT_FALSE(d["modaled"]);
    EXPECT_EQ(d["modaledwindow"], "");
    EXPECT_FALSE(find(d, "menu").is_null());
  }
  // Released, the main screen reacts at once.
  tap("speaker");
  EXPECT_EQ(dump()["settings"]["soundstate"], "off");
}

TEST_F(Menus, TheHowToPagesTurnBothWaysAndCloseBothWays) {
  toMainScreen();
  tap("howto");
  wait(600);
  auto title = [&](int n) {
    return "HOW TO PLAY - PAGE " + std::to_string(n) + " OF " +
           std::to_string(meriwen::HowTo::kPages);
  };
  json d = dump();
  EXPECT_TRUE(hasText(d, title(1)));
  EXPECT_TRUE(find(d, "back").is_null()) << "no PREVIOUS on page 1";
  const json next = find(d, "next");
  for (int n = 2; n <= 21; ++n) tapAt(next["x"], next["y"]);
  d = dump();
  EXPECT_TRUE(hasText(d, title(21)));
  EXPECT_EQ(game->howto->page(), 21);
  EXPECT_TRUE(find(d, "next").is_null()) << "no NEXT on the last page";
  tapAt(next["x"], next["y"]);  // where NEXT was: nothing
  EXPECT_EQ(game->howto->page(), 21);
  const json previous = find(d, "back");
  for (int n = 20; n >= 1; --n) {
    tapAt(previous["x"], previous["y"]);
    ASSERT_EQ(game->howto->page(), n);
  }
  EXPECT_TRUE(hasText(dump(), title(1)));
  // The back key removes the pages at once; the close button slides them up first.
  run("key back");
  EXPECT_FALSE(dump()["modaled"]);
  EXPECT_EQ(game->howto->group()->numChildren(), 0u);
  EXPECT_EQ(dump()["screen"], "mainscreen") << "the key did not reach the main screen";
  tap("howto");
  wait(600);
  tapAt(next["x"], next["y"]);
  tap("mainmenu");
  wait(100);
  EXPECT_LT(game->howto->group()->y, 240);
  EXPECT_TRUE(dump()["modaled"]);
  wait(150);
  EXPECT_FALSE(dump()["modaled"]);
  tap("howto");
  wait(600);
  EXPECT_EQ(game->howto->page(), 1) << "opened again, the pages start over";
}

TEST_F(Menus, AboutShowsTheGameAndClosesWithTheBackKeyAtOnce) {
  toMainScreen();
  tap("about");
  wait(600);
  json d = dump();
  for (const std::string& t : std::initializer_list<std::string>{
           std::string("MERIWEN V") + MERIWEN_VERSION, "KESTRANO", "EXERCISE YOUR BRAIN",
           "DEV PAGE : HTTPS://KESTRANO.EXAMPLE", "REVIEW AND RATE MERIWEN",
           "SUPPORT : SUPPORT@KESTRANO.EXAMPLE", "LIKE US"}) {
    EXPECT_TRUE(hasText(d, t)) << t;
  }
  EXPECT_EQ(find(d, "rate")["y"], 200);
  run("key back");
  d = dump();
  EXPECT_FALSE(d["modaled"]);
  EXPECT_EQ(game->about->group()->numChildren(), 0u);
  EXPECT_EQ(d["modaledwindow"], "") << "the exit dialog did not open behind it";

  // Without the rate link, the support line keeps its place.
  cfg().showratelink = false;
  cfg().showotherapp = false;
  tap("about");
  wait(600);
  d = dump();
  EXPECT_TRUE(find(d, "rate").is_null());
  EXPECT_TRUE(find(d, "otherapp").is_null());
  for (const auto& c : game->about->group()->children()) {
    if (auto t = std::dynamic_pointer_cast<plat::BitmapText>(c);
        t && t->text().rfind("SUP", 0) == 0) {
      EXPECT_EQ(t->y, 230);
    }
  }
}

struct WebCase {
  const char* name;
  const char* overlay;  // "" on the main screen, else the control that opens it
  const char* id;
  const char* label;
  const char* offline;  // the alert's message
  const char* opens;    // the link opened with network
};
void PrintTo(const WebCase& c, std::ostream* os) { *os << c.name; }

class WebControls : public Menus, public ::testing::WithParamInterface<WebCase> {};

TEST_P(WebControls, AskForTheNetworkAndOpenOnlyWhenItAnswers) {
  const WebCase& w = GetParam();
  toMainScreen();
  if (*w.overlay) {
    tap(w.overlay);
    wait(600);
  }
  // Headless, the probe reaches no host beyond this machine: the player is told why.
  tap(w.id, w.label);
  json d = dump();
  ASSERT_FALSE(d["alert"].is_null());
  EXPECT_EQ(d["alert"]["title"], "Notification");
  EXPECT_EQ(d["alert"]["message"], w.offline);
  EXPECT_EQ(d["alert"]["buttons"], json::array({"OK"}));
  run("answer 1");
  EXPECT_EQ(dump()["links"], json::array()) << "nothing opened";

  // A probe that is answered (a listener on this machine) opens the link.
  testing_support::LoopbackListener online;
  ASSERT_GT(online.port, 0);
  cfg().probehost = "127.0.0.1";
  cfg().probeport = online.port;
  // The store's own links open nowhere on the desktop: web pages stand in for them.
  cfg().rateurl = "https://store.kestrano.example/meriwen";
  cfg().otherappurl = "https://store.kestrano.example/kestrano";
  tap(w.id, w.label);
  d = dump();
  EXPECT_TRUE(d["alert"].is_null());
  EXPECT_EQ(d["links"], json::array({w.opens}));
}

const WebCase kWebCases[] = {
    {"MoreGames", "", "moregames", "", "Internet connectivity is required to see other Games",
     "https://store.kestrano.example/kestrano"},
    {"Like", "", "fb", "", "Internet connectivity is required to go to App's FaceBook Page",
     "https://social.kestrano.example/kestrano"},
    {"AboutWebSite", "about", "website", "",
     "Internet connectivity is required to go to App's Website", "https://kestrano.example"},
    {"AboutOtherApps", "about", "otherapp", "",
     "Internet connectivity is required to see Kestrano' Apps",
     "https://store.kestrano.example/kestrano"},
    {"AboutRate", "about", "rate", "", "Internet connectivity is required to Rate and Review App",
     "https://store.kestrano.example/meriwen"},
    {"AboutLikeUs", "about", "fb", "LIKE US",
     "Internet connectivity is required to go to App's FaceBook Page",
     "https://social.kestrano.example/kestrano"},
    {"AboutTwitter", "about", "twit", "",
     "Internet connectivity is required to go to App's Twitter Page",
     "https://microblog.kestrano.example/kestrano"},
};

INSTANTIATE_TEST_SUITE_P(Menus, WebControls, ::testing::ValuesIn(kWebCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Menus, TheLevelTilesShowTheStoredProgressPageByPage) {
  meriwen::GameConfig& gc = *game->gameconfig;
  gc.UpdateLevelCompletion("3", 1, 0);      // completed with no points: no score shown
  gc.UpdateLevelCompletion("3", 2, 12345);  // its best score
  gc.UpdateLevelCompletion("3", 20, 5);     // opens 21 on page 2
  gc.UpdateLevelCompletion("3", 21, 999);   // and 22
  toMainScreen();
  toLevelChooser(3);
  json d = dump();
  EXPECT_EQ(levelTiles(d), (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(hasText(d, "12,345"));
  EXPECT_FALSE(hasText(d, "0"));
  EXPECT_TRUE(find(d, "arrow").is_null() == false);
  EXPECT_EQ(find(d, "arrow")["kind"], "right") << "page 1 has no left arrow";
  const json tile2 = d["controls"][1];
  EXPECT_EQ(tile2["x"], 54 + 55 - 5) << "the page rests 5 points left";
  EXPECT_EQ(tile2["y"], 103);

  tap("arrow");
  wait(450);
  d = dump();
  EXPECT_EQ(levelTiles(d), (std::vector<int>{21, 22})) << "read afresh";
  EXPECT_TRUE(hasText(d, "999"));
  EXPECT_EQ(game->levelchoose->page(), 2);
  std::vector<std::string> kinds;
  for (const auto& c : d["controls"]) {
    if (c["id"] == "arrow") kinds.push_back(c["kind"]);
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"left", "right"}));
  // The page number above the middle dot; the dots read white, white, red.
  std::vector<plat::Color> dots;
  for (const auto& c : game->levelchoose->headerGroup()->children()) {
    if (auto dot = std::dynamic_pointer_cast<plat::CircleShape>(c)) dots.push_back(dot->fill);
    if (auto t = std::dynamic_pointer_cast<plat::BitmapText>(c); t && t->text() == "2") {
      EXPECT_EQ(t->x, 153);
      EXPECT_EQ(t->y, 308);
    }
  }
  ASSERT_EQ(dots.size(), 3u);
  EXPECT_EQ(dots[1].b, 1);
  EXPECT_EQ(dots[2].b, 0);
  EXPECT_EQ(dots[2].r, 1);
  // A locked tile takes no touch.
  tapAt(54 - 5 + 55 * 2, 103);  // level 23
  wait(300);
  EXPECT_EQ(dump()["screen"], "levelchoose");

  tap("arrow");  // the left one is listed first
  wait(450);
  EXPECT_EQ(game->levelchoose->page(), 1);
  tap("home");
  wait(250);
  EXPECT_EQ(dump()["screen"], "mainscreen");
}

TEST_F(Menus, TheModeChooserBouncesInAndATileTouchedMeanwhileLeavesAtOnce) {
  toMainScreen();
  tap("menu");
  wait(420);
  ASSERT_EQ(dump()["screen"], "choosemain");
  const auto& children = game->choosemain->group()->children();
  ASSERT_EQ(children.size(), 6u) << "the home button and five tiles, no promotion card";
  std::vector<double> tilts;
  for (size_t i = 1; i < children.size(); ++i) {
    EXPECT_EQ(children[i]->y, 65.0 * static_cast<double>(i));
    EXPECT_GT(children[i]->xScale, 2.5) << "the entrance starts from three times the size";
  }
  wait(300);
  for (size_t i = 1; i < children.size(); ++i) tilts.push_back(children[i]->rotation);
  wait(400);
  for (size_t i = 1; i < children.size(); ++i) {
    EXPECT_DOUBLE_EQ(children[i]->xScale, 1);
    EXPECT_LE(std::abs(children[i]->rotation), 4) << "back to its own tilt";
  }

  // Again, and a tile touched in the middle of the entrance.
  tap("home");
  wait(1100);
  tap("menu");
  wait(500);
  tap("levelchoose", "EXPERT");
  wait(420);
  EXPECT_EQ(dump()["screen"], "levelchoose");
  EXPECT_EQ(game->levelchoose->levelmode(), "5");
}

TEST_F(Menus, TheLogoDropsInOnlyAfterTheFirstVisitToTheModes) {
  toMainScreen();
  const plat::GroupRef logo = game->mainscreen->getLogoGroup();
  EXPECT_EQ(logo->y, 0) << "after the splash the logo is already in place";
  EXPECT_TRUE(game->mainscreen->promotionPending());
  tap("menu");
  wait(500);
  EXPECT_FALSE(game->mainscreen->promotionPending()) << "leaving cancels the promotion timer";
  wait(600);
  EXPECT_EQ(logo->y, -500) << "off screen while the modes are shown";
  tap("home");
  wait(420);
  EXPECT_LT(logo->y, -150) << "dropping in from above";
  wait(1000);
  EXPECT_EQ(logo->y, 0);
  EXPECT_EQ(logo->alpha, 1);
}

TEST_F(Menus, TheSpeakerSwitchesAllSoundAndIsStoredAtOnce) {
  toMainScreen();
  tap("speaker");
  json d = dump();
  EXPECT_EQ(d["settings"]["soundstate"], "off");
  std::ifstream in(dir.path() / "settings.json");
  EXPECT_EQ(json::parse(in)["soundstate"], "off");
  EXPECT_EQ(mixer->getVolume(0), 0);
  const auto icons = game->mainscreen->group()->children();
  int shown = 0;
  for (const auto& c : icons) {
    if (c->id == "speaker" && c->isVisible) {
      ++shown;
      EXPECT_NE(std::static_pointer_cast<plat::Image>(c)->texture->name().find("speakoff"),
                std::string::npos);
    }
  }
  EXPECT_EQ(shown, 1);
  restart();
  toMainScreen();
  EXPECT_EQ(dump()["settings"]["soundstate"], "off");
  tap("speaker");
  EXPECT_EQ(mixer->getVolume(0), 1);
}

TEST_F(Menus, TheEndPanelsLeadHomeAndToTheModes) {
  toMainScreen();
  for (const char* button : {"home", "level"}) {
    SCOPED_TRACE(button);
    toLevelChooser(3);
    tap("level");
    wait(250);
    run("play");
    game->level->panels.showgameover(meriwen::LostReason::swaps);
    wait(700);
    tap(button);
    wait(350);
    const json d = dump();
    EXPECT_FALSE(game->level->loaded) << "leaving frees the level";
    EXPECT_EQ(d["screen"], std::string(button) == "home" ? "mainscreen" : "choosemain");
    if (d["screen"] == "choosemain") {
      wait(700);
      tap("home");
      wait(1100);
    }
  }
}

TEST_F(Menus, AScriptedStartLeavesNoMenuBeneathTheLevel) {
  toMainScreen();
  tap("about");
  run("start 3 1");
  const json d = dump();
  EXPECT_EQ(d["screen"], "level");
  EXPECT_FALSE(d["modaled"]);
  std::vector<std::string> ids;
  for (const auto& c : d["controls"]) ids.push_back(c["id"]);
  EXPECT_EQ(ids, (std::vector<std::string>{"objective_close", "settings"}));
  EXPECT_EQ(game->mainscreen->group()->numChildren(), 0u);
  EXPECT_EQ(rt->keyListeners.size(), 1u) << "only the level's key handler";
}

}  // namespace

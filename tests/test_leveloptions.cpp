// The in-level options panel played through the scenario driver: the clocks stand still while it
// is open, the settings button and the back key are inert meanwhile, the four toggles are saved
// at once (music off stays off for the next level but not on the main screen), the two links
// that may be switched off leave everything else in place, and the three ways out of the level.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "levelui/level.h"
#include "scenario_fixture.h"
#include "screens/leveloptions.h"
#include "sound/keysound.h"

using nlohmann::json;

namespace {

class Options : public testing_support::ScenarioTest {
 protected:
  meriwen::Level& level() { return *game->level; }
  // A level played from its objectives panel on, with the panel not yet open.
  void playLevel(const std::string& mode, int id) {
    run("start " + mode + " " + std::to_string(id) + "\nplay");
  }
  // Opens the panel with the back key and waits for its drop-in.
  void openPanel() {
    run("key back\nwait 600");
    ASSERT_EQ(dump()["status"], "options");
  }
  std::map<std::string, std::pair<double, double>> places() {
    std::map<std::string, std::pair<double, double>> out;
    const json d = dump();
    for (const auto& c : d["controls"]) out[c["id"]] = {c["x"], c["y"]};
    return out;
  }
  json settingsFile() {
    std::ifstream in(dir.path() / "settings.json");
    return json::parse(in);
  }
  double musicVolume() { return mixer->getVolume(1); }
};

TEST_F(Options, TheTimeLeftAndEveryBombCountdownWaitWhileThePanelIsOpen) {
  playLevel("3", 6);  // a level with a time limit
  ASSERT_TRUE(level().board.levelstatus.hastimer);
  // A bomb on the piece of cell 40, laid just after a tick of the level timer.
  int& bombvalue = level().board.cell(40).piece.bombvalue;
  auto tickUntilChange = [&] {
    const int e = level().board.def.expires;
    double waited = 0;
    while (level().board.def.expires == e && waited < 3000) {
      rt->advance(plat::Runtime::kFrameMs);
      waited += plat::Runtime::kFrameMs;
    }
    return waited;
  };
  tickUntilChange();  // just after a tick of the level timer
  level().board.placebomb(40, true, 9);
  level().present();
  ASSERT_TRUE(level().board.cell(40).piece.bomb);
  wait(400);
  const int expires = level().board.def.expires;
  const json shown = dump()["hud"]["TIME LEFT"];
  openPanel();
  wait(5000);
  EXPECT_EQ(level().board.def.expires, expires) << "no second went by";
  EXPECT_EQ(dump()["hud"]["TIME LEFT"], shown);
  EXPECT_EQ(bombvalue, 9) << "the bomb did not count";
  tap("resume");
  wait(350);
  EXPECT_EQ(dump()["status"], "playing");
  EXPECT_EQ(level().board.def.expires, expires);
  EXPECT_EQ(bombvalue, 9);
  // What was left of the second when the panel opened (600 ms), less the 50 since the panel's
  // 300 ms slide ended: the next tick comes after about 550 ms, not a whole second.
  const double next = tickUntilChange();
  EXPECT_NEAR(next, 550, 40);
  EXPECT_EQ(level().board.def.expires, expires - 1);
  EXPECT_EQ(bombvalue, 8) << "the bomb counts on from where it stood";
}

TEST_F(Options, TheSettingsButtonDoesNothingWhileItIsOpenAndTheBackKeyClosesIt) {
  playLevel("3", 1);
  const json settings = control("settings");
  ASSERT_FALSE(settings.is_null());
  tap("settings");
  wait(600);
  json d = dump();
  EXPECT_EQ(d["status"], "options");
  EXPECT_EQ(level().hud.settings()->alpha, 0.5);
  EXPECT_TRUE(find(d, "settings").is_null()) << "only the panel's controls are listed";
  EXPECT_EQ(d["controls"].size(), 11u);
  const size_t children = game->leveloptions->group()->numChildren();
  tapAt(settings["x"], settings["y"]);
  wait(600);
  d = dump();
  EXPECT_EQ(d["status"], "options");
  EXPECT_EQ(game->leveloptions->group()->numChildren(), children) << "no second panel";
  EXPECT_EQ(game->leveloptions->group()->y, 240) << "not dropped in again";
  // The panel's link to other games lies over the button: its "no internet" alert goes first.
  ASSERT_FALSE(d["alert"].is_null());
  run("answer 1");
  // Back closes the panel again, as its close button does (the back key opened it).
  run("key back");
  wait(350);
  EXPECT_EQ(dump()["status"], "playing");
  EXPECT_EQ(level().hud.settings()->alpha, 1);
  // The button opens it again once play goes on.
  tap("settings");
  EXPECT_EQ(dump()["status"], "options");
}

TEST_F(Options, MusicOffSilencesTheLevelOnlyAndStaysOffForTheNextLevel) {
  playLevel("3", 1);
  EXPECT_EQ(musicVolume(), 0.8);
  openPanel();
  tap("ambience");
  EXPECT_EQ(musicVolume(), 0);
  EXPECT_EQ(settingsFile()["musicstate"], "off") << "saved at once";
  EXPECT_FALSE(find(dump(), "ambience").is_null()) << "the other icon is shown";
  tap("resume");
  wait(1500);
  EXPECT_EQ(musicVolume(), 0);

  openPanel();
  tap("home");
  wait(1200);
  EXPECT_EQ(dump()["screen"], "mainscreen");
  EXPECT_EQ(musicVolume(), 0.8) << "the main screen plays music whatever the setting";
  tap("menu");
  wait(1100);
  tap("levelchoose", "MEDIUM");
  wait(700);
  tap("level");
  wait(250);
  ASSERT_EQ(dump()["screen"], "level");
  EXPECT_EQ(musicVolume(), 0) << "the setting applies again at the level's start";
  EXPECT_EQ(dump()["settings"]["musicstate"], "off");
}

struct ToggleCase {
  const char* name;
  const char* id;
  const char* setting;
  const char* offImage;
};
void PrintTo(const ToggleCase& c, std::ostream* os) { *os << c.name; }

class Toggles : public Options, public ::testing::WithParamInterface<ToggleCase> {};

TEST_P(Toggles, FlipTheirSettingSaveItAndSwapTheirIcons) {
  const ToggleCase& t = GetParam();
  playLevel("3", 1);
  openPanel();
  const size_t sounds = mixer->history().size();
  tap(t.id);
  EXPECT_EQ(dump()["settings"][t.setting], "off");
  EXPECT_EQ(settingsFile()[t.setting], "off");
  EXPECT_EQ(mixer->history().size(), sounds) << "a toggle makes no sound of its own";
  for (const auto& c : game->leveloptions->group()->children()) {
    if (c->id != t.id || !c->isVisible) continue;
    EXPECT_NE(std::static_pointer_cast<plat::Image>(c)->texture->name().find(t.offImage),
              std::string::npos);
  }
  tap(t.id);
  EXPECT_EQ(settingsFile()[t.setting], "on");
}

INSTANTIATE_TEST_SUITE_P(
    Options, Toggles,
    ::testing::Values(ToggleCase{"AllSound", "speaker", "soundstate", "speakoff"},
                      ToggleCase{"Music", "ambience", "musicstate", "speakoff"},
                      ToggleCase{"Banners", "banner", "bannerstate", "speakoff"},
                      ToggleCase{"Hints", "hint", "hintstate", "lightoff"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Options, WithoutTheTwoLinksEverythingElseKeepsItsPlace) {
  playLevel("3", 1);
  openPanel();
  auto all = places();
  EXPECT_EQ(all.size(), 11u);
  tap("resume");
  wait(350);
  cfg().showotherapp = false;
  cfg().showratelink = false;
  openPanel();
  auto fewer = places();
  EXPECT_EQ(fewer.count("otherapp"), 0u);
  EXPECT_EQ(fewer.count("rate"), 0u);
  all.erase("otherapp");
  all.erase("rate");
  EXPECT_EQ(fewer, all);
}

TEST_F(Options, ItsLinksAskForTheNetwork) {
  playLevel("3", 1);
  openPanel();
  for (const auto& [id, message] : std::map<std::string, std::string>{
           {"otherapp", "Internet connectivity is required to see Kestrano' Apps"},
           {"fb", "Internet connectivity is required to Like Kestrano' FB Page"},
           {"rate", "Internet connectivity is required to Rate and Review App"}}) {
    tap(id);
    const json d = dump();
    ASSERT_FALSE(d["alert"].is_null()) << id;
    EXPECT_EQ(d["alert"]["message"], message);
    run("answer 1");
  }
  EXPECT_EQ(dump()["links"], json::array());
  EXPECT_EQ(dump()["status"], "options");
}

TEST_F(Options, RestartStartsTheSameLevelAfresh) {
  playLevel("2", 7);
  run("swipe 1 up\nsettle");
  openPanel();
  const plat::GroupRef oldHud = level().hud.group();
  tap("restart");
  tap("home");  // a second way out while leaving is ignored
  wait(300);
  EXPECT_EQ(dump()["status"], "options") << "the panel rises first";
  wait(400);
  EXPECT_LT(oldHud->x, 0) << "the level slides off to the left with the panel";
  EXPECT_EQ(dump()["status"], "options") << "left paused while it goes";
  wait(200);
  const json d = dump();
  EXPECT_EQ(d["screen"], "level");
  EXPECT_EQ(d["levelmode"], "2");
  EXPECT_EQ(d["levelid"], 7);
  EXPECT_EQ(d["status"], "playing");
  EXPECT_EQ(d["moves"], 0);
  EXPECT_EQ(d["scorebuffer"], 0);
  EXPECT_TRUE(oldHud->isRemoved());
  EXPECT_FALSE(game->leveloptions->open());
  EXPECT_FALSE(find(d, "objective_close").is_null()) << "on its objectives panel again";
  EXPECT_EQ(level().hud.group()->x, 0);
}

TEST_F(Options, HomeAndTheLevelScreenFreeTheLevel) {
  for (const auto& [button, screen] :
       std::map<std::string, std::string>{{"home", "mainscreen"}, {"level", "choosemain"}}) {
    SCOPED_TRACE(button);
    playLevel("3", 1);
    openPanel();
    tap(button);
    wait(1200);
    const json d = dump();
    EXPECT_EQ(d["screen"], screen);
    EXPECT_FALSE(level().loaded);
    EXPECT_FALSE(d.contains("status")) << "no level state is left in the dump";
    EXPECT_FALSE(game->leveloptions->open());
    EXPECT_EQ(rt->keyListeners.size(), 1u) << "only the new screen's key handler";
  }
}

TEST_F(Options, ALevelThatEndedWhileItWasOpenStaysEnded) {
  playLevel("3", 1);
  openPanel();
  // The pass that was running when the panel opened ran out of swaps.
  level().panels.showgameover(meriwen::LostReason::swaps);
  tap("resume");
  wait(350);
  EXPECT_EQ(dump()["status"], "gameover");
  EXPECT_FALSE(find(dump(), "home").is_null()) << "the game-over panel's buttons";
}

}  // namespace

namespace {

// The window lost its focus (or was minimised) while a level was played: the options panel
// opens as with the back key, the clocks stop, and only the player's RESUME goes on. Away from a
// level being played it does nothing.
TEST_F(Options, LosingTheWindowPausesAPlayedLevelUntilThePlayerResumes) {
  toMainScreen();
  rt->queueSuspend();
  wait(600);
  EXPECT_EQ(dump()["screen"], "mainscreen");
  EXPECT_TRUE(dump()["alert"].is_null());
  EXPECT_FALSE(game->leveloptions->open());

  playLevel("3", 6);  // a level with a time limit
  rt->queueSuspend();
  wait(600);
  ASSERT_EQ(dump()["status"], "options");
  const int expires = level().board.def.expires;
  // A second loss of focus leaves the one panel as it is.
  const size_t shown = game->leveloptions->group()->numChildren();
  rt->queueSuspend();
  wait(3000);
  EXPECT_EQ(game->leveloptions->group()->numChildren(), shown);
  EXPECT_EQ(level().board.def.expires, expires) << "no second went by";
  tap("resume");
  wait(350);
  EXPECT_EQ(dump()["status"], "playing");
}

}  // namespace

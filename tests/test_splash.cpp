// The start of the game: what the start sequence leaves in place, the splash timeline at its
// milestones (the settings are read only at its end), the back key during the splash, the
// jumpers' hop and its pause, and a level opened straight from the command line.
#include <gtest/gtest.h>

#include <fstream>

#include "game/splash.h"
#include "levelui/level.h"
#include "screens/exitdialog.h"
#include "screens/mainscreen.h"
#include "shell_fixture.h"
#include "sound/keysound.h"

using meriwen::Jumper;
using meriwen::Splash;

namespace {

class Start : public testing_support::ShellTest {
 protected:
  Splash& splash() { return *game->splash; }
  plat::GroupRef logo() { return game->mainscreen->getLogoGroup(); }
  void fileSaysAllOff() {
    std::ofstream(dir.path() / "settings.json")
        << R"({"soundstate":"off","musicstate":"off","bannerstate":"off","hintstate":"off"})";
  }
};

TEST_F(Start, TheStartSequencePreparesFontsImagesSoundsAndTheLogo) {
  game->main();
  // The preload group lies beneath everything, the level's layers included.
  const auto& stage = rt->stage();
  ASSERT_EQ(stage->child(0), splash().preloadGroup());
  EXPECT_EQ(splash().preloadGroup()->numChildren(), 62u);  // 61 board images and the backdrop
  EXPECT_LT(stage->indexOf(splash().preloadGroup().get()),
            stage->indexOf(game->level->candyLayer.get()));
  const auto& bg = *splash().backdrop();
  EXPECT_EQ(bg.width, 380);
  EXPECT_EQ(bg.height, 820);
  EXPECT_EQ(bg.x, 160);
  EXPECT_EQ(bg.y, 240);
  auto font1 = rt->fonts.find("FONT1"), font2 = rt->fonts.find("FONT2");
  ASSERT_TRUE(font1 && font2);
  EXPECT_EQ(font1->offsets.at(U','), 14);
  EXPECT_EQ(font1->offsets.at(U'\''), -4);
  EXPECT_EQ(font1->spaceWidth, 20);
  EXPECT_EQ(font2->offsets.at(U'\''), -10);
  EXPECT_EQ(font2->scale, 0.8);
  EXPECT_FALSE(font1->glyphs.empty());
  EXPECT_TRUE(game->keysound->sound("voices/sweeter.ogg"));
  EXPECT_EQ(mixer->reservedChannels(), 2);
  // The logo and the two jumpers, hidden until the logo drops in.
  EXPECT_FALSE(logo()->isVisible);
  ASSERT_EQ(logo()->numChildren(), 3u);
  const Jumper& chick = splash().chickJumper();
  const Jumper& candy = splash().candyJumper();
  EXPECT_EQ(chick.group->x, 280);
  EXPECT_EQ(candy.group->x, 40);
  EXPECT_EQ(chick.figure->texture->name().find("worm1"), 0u);
  EXPECT_EQ(candy.figure->texture->name().find("candybb"), 0u);
  EXPECT_EQ(chick.spring->anchorY, 0);
  EXPECT_EQ(chick.spring->yScale, 0.5);
  EXPECT_EQ(game->screen(), "splash");
}

TEST_F(Start, TheSplashCrossfadesDropsTheLogoAndEndsAtFiveSeconds) {
  fileSaysAllOff();
  game->main();
  auto texts = splash().textGroup();
  const auto& bg = splash().backdrop();
  ASSERT_EQ(texts->numChildren(), 2u);
  EXPECT_EQ(std::dynamic_pointer_cast<plat::BitmapText>(texts->child(0))->text(), Splash::kCredit);
  // Milestones: time, backdrop and text opacity (one frame of slack), and the logo, which
  // drops in from y -300 from 3000 ms on, for 2000 ms.
  struct Point {
    double t, backdrop, text;
    bool logo;
  };
  for (const Point& p :
       {Point{0, 0.01, 1, false}, Point{1490, 0.01, 1, false}, Point{2000, 0.505, 0.505, false},
        Point{2520, 1, 0.01, false}, Point{2980, 1, 0.01, false}, Point{3100, 1, 0.01, true},
        Point{4000, 1, 0.01, true}, Point{4900, 1, 0.01, true}}) {
    until(p.t);
    EXPECT_NEAR(bg->alpha, p.backdrop, 0.02) << p.t;
    EXPECT_NEAR(texts->alpha, p.text, 0.02) << p.t;
    EXPECT_EQ(logo()->isVisible, p.logo) << p.t;
    if (p.logo) {
      EXPECT_NEAR(logo()->y, -300 + 300 * (p.t - 3000) / 2000, 3) << p.t;
    }
    EXPECT_EQ(cfg().soundstate, meriwen::Switch::on) << "the settings are read only at the end";
    EXPECT_EQ(game->screen(), "splash");
  }
  EXPECT_TRUE(mixer->history().empty()) << "nothing sounds before the end of the splash";
  until(5020);
  EXPECT_EQ(game->screen(), "mainscreen");
  EXPECT_TRUE(texts->isRemoved());
  EXPECT_EQ(logo()->y, 0) << "the logo rests where it dropped to";
  EXPECT_EQ(cfg().soundstate, meriwen::Switch::off);
  EXPECT_EQ(cfg().musicstate, meriwen::Switch::off);
  EXPECT_EQ(cfg().hintstate, meriwen::Switch::off);
  ASSERT_EQ(mixer->history().size(), 1u);
  EXPECT_EQ(file(last()), "ambience1.mp3");
  EXPECT_EQ(last().loops, -1);
  EXPECT_EQ(mixer->getVolume(0), 0);
  // Nothing of the splash is left to run: only the two jumpers keep hopping.
  until(20000);
  EXPECT_EQ(game->screen(), "mainscreen");
  EXPECT_EQ(logo()->y, 0);
  EXPECT_LE(rt->tweens.count(), 6u);
  EXPECT_EQ(rt->timers.count(), 0u);
}

TEST_F(Start, TheBackKeyDuringTheSplashOpensAndClosesTheExitDialog) {
  game->main();
  until(200);
  struct Press {
    const char* key;
    plat::KeyPhase phase;
    bool handled;
  };
  for (const Press& p :
       {Press{"back", plat::KeyPhase::down, false}, Press{"space", plat::KeyPhase::up, false},
        Press{"menu", plat::KeyPhase::up, true}}) {
    EXPECT_EQ(rt->keyListeners.dispatch(plat::KeyEvent{p.key, p.phase}), p.handled) << p.key;
  }
  EXPECT_TRUE(cfg().modaled) << "menu opened the dialog";
  EXPECT_EQ(cfg().modaledwindow, meriwen::Overlay::exitbox);
  EXPECT_GT(game->exitdialog->group()->numChildren(), 0u);
  key("back");
  EXPECT_FALSE(cfg().modaled);
  EXPECT_EQ(cfg().modaledwindow, meriwen::Overlay::none);
  EXPECT_EQ(game->exitdialog->group()->numChildren(), 0u);
  // An overlay that is not the exit dialog is left alone, but the key is still taken.
  cfg().modaled = true;
  cfg().modaledwindow = meriwen::Overlay::about;
  EXPECT_TRUE(rt->keyListeners.dispatch(plat::KeyEvent{"back", plat::KeyPhase::up}));
  EXPECT_EQ(cfg().modaledwindow, meriwen::Overlay::about);
  cfg().modaled = false;
  cfg().modaledwindow = meriwen::Overlay::none;
  // The splash runs on while the dialog is open, and hands over with the dialog still modal.
  key("back");
  until(5100);
  EXPECT_EQ(game->screen(), "mainscreen");
  EXPECT_TRUE(cfg().modaled);
  // The main screen's key handler has taken over from the splash's: it closes the dialog.
  EXPECT_TRUE(rt->keyListeners.dispatch(plat::KeyEvent{"back", plat::KeyPhase::up}));
  EXPECT_FALSE(cfg().modaled);
  EXPECT_EQ(rt->keyListeners.size(), 1u) << "the splash's key handler is gone";
}

TEST_F(Start, AJumperPausedMidStepResumesFromThere) {
  game->main();
  const Jumper& j = splash().chickJumper();
  until(2900);
  EXPECT_EQ(j.step, 0) << "the first hop waits 3 to 4 seconds";
  EXPECT_EQ(j.group->y, 200);
  // Into the launch, the step of 500 ms.
  for (int i = 0; i < 600 && j.step != 2; ++i) rt->advance(5);
  ASSERT_EQ(j.step, 2);
  rt->advance(200);
  const double y = j.group->y;
  ASSERT_LT(y, 225);
  ASSERT_GT(y, 140);
  // (Not past 5 s: the main screen sets the jumpers going again.)
  game->gameconfig->togglejumpers(meriwen::Switch::off);
  rt->advance(500);
  EXPECT_EQ(j.group->y, y) << "paused inside its step";
  EXPECT_EQ(j.step, 2);
  game->gameconfig->togglejumpers(meriwen::Switch::on);
  rt->advance(1000.0 / 60);
  EXPECT_NEAR(j.group->y, y, 6) << "it goes on from where it stopped";
  // The cycle goes on for ever between the top line and the crouch.
  double low = 1e9, high = -1e9;
  int landings = 0, lastStep = j.step;
  for (int i = 0; i < 600; ++i) {
    rt->advance(1000.0 / 60);
    low = std::min(low, j.group->y);
    high = std::max(high, j.group->y);
    if (lastStep == 4 && j.step == 1) ++landings;
    lastStep = j.step;
  }
  EXPECT_GE(landings, 7);
  EXPECT_NEAR(low, 120, 0.5);
  EXPECT_NEAR(high, 225, 0.5);
  EXPECT_LE(j.tweens.size(), 5u) << "each landing empties the jumper's list";
}

TEST_F(Start, ALevelStartedFromAScriptCutsTheSplashShort) {
  fileSaysAllOff();
  game->main();
  key("back");
  until(1000);
  game->skipSplash();
  EXPECT_FALSE(rt->keyListeners.dispatch(plat::KeyEvent{"menu", plat::KeyPhase::up}));
  game->level->jumpstart("1", 2);
  EXPECT_EQ(game->screen(), "level");
  EXPECT_EQ(cfg().musicstate, meriwen::Switch::off)
      << "the settings are read as at the splash's end";
  EXPECT_EQ(splash().backdrop()->alpha, 1);
  EXPECT_FALSE(splash().textGroup());
  until(8000);
  EXPECT_EQ(game->screen(), "level");
  EXPECT_FALSE(logo()->isVisible) << "the logo never drops in over the level";
  EXPECT_EQ(splash().backdrop()->alpha, 1);
}

class LevelFromTheCommandLine : public testing_support::ShellTest {
 protected:
  LevelFromTheCommandLine() : ShellTest(meriwen::GameOptions{"", "1", "4"}) {}
};

TEST_F(LevelFromTheCommandLine, LoadsWithoutTheSplashThenPlays) {
  std::ofstream(dir.path() / "settings.json")
      << R"({"soundstate":"on","musicstate":"off","bannerstate":"on","hintstate":"on"})";
  game->main();
  EXPECT_EQ(game->screen(), "level");
  EXPECT_EQ(game->level->board.levelstatus.levelid, 4);
  EXPECT_EQ(game->splash->backdrop()->alpha, 1);
  EXPECT_FALSE(game->splash->textGroup());
  EXPECT_TRUE(rt->fonts.find("FONT2"));
  EXPECT_FALSE(game->mainscreen->getLogoGroup()->isVisible);
  EXPECT_EQ(cfg().musicstate, meriwen::Switch::off) << "the settings are read at once";
  bool ambience = false;
  for (const auto& r : mixer->history()) ambience = ambience || file(r) == "ambience1.mp3";
  EXPECT_TRUE(ambience);
  EXPECT_EQ(mixer->getVolume(1), 0) << "music off while playing";
  until(6000);
  EXPECT_EQ(game->screen(), "level") << "no splash ends on top of the level";
}

}  // namespace

// A game may go at any moment while the runtime and its stage live on (tests run many games in
// one process; a host may drop a game and make another). Whatever it was doing — the splash, an
// overlay, a screen sliding in, a level dropping in, pieces clearing with pulp squares flying, a
// combination's show, the options panel, the completed panel's tally — nothing it scheduled may
// run into it afterwards (the sanitizers catch a use after free), and it leaves nothing behind
// once what flies on by itself has landed. The key animation and the keyhole opening count too.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "levelui/level.h"
#include "scenario_fixture.h"

namespace {

class GameGoes : public testing_support::ScenarioTest {
 public:
  using ScenarioTest::run;
  using ScenarioTest::tap;
  using ScenarioTest::toMainScreen;
  using ScenarioTest::wait;
  using ShellTest::game;

  // A level in play on a laid board, every tile under two layers of pulp.
  void playOnPulp(const std::string& board) {
    run("start 3 1\nplay");
    meriwen::Level& lv = *game->level;
    for (int n = 1; n <= lv.board.cellCount(); ++n) lv.board.cell(n).pulp = 2;
    run("setboard\n" + board);
  }
};

// A board without a line, with two colour bombs one above the other in the middle column (cells
// 49 and 50): swiping 49 up fires them together and clears the whole board; 49 left pairs the
// lower one with the candy beside it.
const char* const kBoard =
    "- - e f - e f - -\n"
    "- e f d - f d e -\n"
    "e f d e f d e f d\n"
    "f d e f d e f d e\n"
    "d e f d e f d e f\n"
    "- - d e z d e - -\n"
    "f d e f z e f d e\n"
    "d e f d e f d e f\n"
    "e f d e f d e f d\n"
    "- d e f - e f d -\n"
    "- - f d - f d - -\n";

// The same holes, a key candy in a row of three "a" that swiping 26 down lines up, and the
// keyhole (hiding an "f") in the middle column: its key animation, then its opening.
const char* const kKeyBoard =
    "- - e f - e f - -\n"
    "- e f d - f d e -\n"
    "e f d e f d e f d\n"
    "f d e f d e f d e\n"
    "d e f d e f d e f\n"
    "- - d e fX d e - -\n"
    "f d e f a e f d e\n"
    "d e a d e f d e f\n"
    "aK a d e f d e f d\n"
    "- d e f - e f d -\n"
    "- - f d - f d - -\n";

// The same holes, a netted "a" in a row of three that swiping 26 down lines up, and a twirl above
// the line: the net falls off and the twirl flies away in the same move.
const char* const kBlockerBoard =
    "- - e f - e f - -\n"
    "- e f d - f d e -\n"
    "e f d e f d e f d\n"
    "f d e f d e f d e\n"
    "d e f d e f d e f\n"
    "- - d e f d e - -\n"
    "f d e f d e f d e\n"
    "d T a d e f d e f\n"
    "aN a d e f d e f d\n"
    "- d e f - e f d -\n"
    "- - f d - f d - -\n";

struct Moment {
  const char* name;
  std::function<void(GameGoes&)> reach;
};

void PrintTo(const Moment& m, std::ostream* os) { *os << m.name; }

class Moments : public GameGoes, public ::testing::WithParamInterface<Moment> {};

TEST_P(Moments, AndNothingItScheduledCallsBackIntoIt) {
  GetParam().reach(*this);
  if (HasFatalFailure()) return;
  // The driver and then the game go; the runtime plays on, with touches everywhere and keys.
  driver_.reset();
  game.reset();
  for (int step = 0; step < 40; ++step) {
    rt->advance(250);
    for (double x = 20; x < 320; x += 60) {
      for (double y = 20; y < 480; y += 60) {
        rt->injectTouch(plat::TouchPhase::began, x, y);
        rt->injectTouch(plat::TouchPhase::ended, x + 30, y);
      }
    }
    rt->injectKey(step % 2 ? "back" : "menu", plat::KeyPhase::down);
    rt->injectKey(step % 2 ? "back" : "menu", plat::KeyPhase::up);
  }
  const plat::RuntimeStats st = rt->stats();
  EXPECT_EQ(st.displayObjects, 0u) << "left on the stage";
  EXPECT_EQ(st.tweens, 0u);
  EXPECT_EQ(st.timers, 0u);
  EXPECT_EQ(st.frameListeners, 0u);
  EXPECT_EQ(st.keyListeners, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    GameGoes, Moments,
    ::testing::Values(
        Moment{"InTheSplash", [](GameGoes& t) { t.wait(1000); }},
        Moment{"WhileTheJumpersHop", [](GameGoes& t) { t.wait(4300); }},
        Moment{"AsTheMainScreenComesIn", [](GameGoes& t) { t.wait(5300); }},
        Moment{"WithTheAboutOverlayOpening",
               [](GameGoes& t) {
                 t.toMainScreen();
                 t.tap("about");
                 t.wait(150);
               }},
        Moment{"WithTheHowToPagesOpen",
               [](GameGoes& t) {
                 t.toMainScreen();
                 t.tap("howto");
                 t.wait(600);
               }},
        Moment{"WithTheExitDialogOpen",
               [](GameGoes& t) {
                 t.toMainScreen();
                 t.run("key back");
                 t.wait(100);
               }},
        Moment{"AsTheModeChooserSlidesIn",
               [](GameGoes& t) {
                 t.toMainScreen();
                 t.tap("menu");
                 t.wait(300);
               }},
        Moment{"AsTheLevelChooserSlidesIn",
               [](GameGoes& t) {
                 t.toMainScreen();
                 t.tap("menu");
                 t.wait(1100);
                 t.tap("levelchoose", "EASY");
                 t.wait(200);
               }},
        Moment{"OnTheObjectivesPanel", [](GameGoes& t) { t.run("start 3 2\nwait 300"); }},
        Moment{"AsTheBoardDropsIn",
               [](GameGoes& t) {
                 t.run("start 3 2\nwait 300");
                 t.tap("objective_close");
                 t.wait(400);
               }},
        Moment{"WhilePiecesClearAndPulpSquaresFly",
               [](GameGoes& t) {
                 t.playOnPulp(kBoard);
                 t.run("swipe 49 left\nwait 350");
               }},
        Moment{"WhileANetFallsAndATwirlFlies",
               [](GameGoes& t) {
                 t.run("start 3 1\nplay\nsetboard\n" + std::string(kBlockerBoard) +
                       "swipe 26 down\nwait 350");
                 const meriwen::Level& lv = *t.game->level;
                 ASSERT_GT(lv.candy(lv.board.cellAt(2, 4))->xScale, 1.2);          // the twirl
                 ASSERT_TRUE(lv.board.cell(lv.board.cellAt(1, 3)).piece.procdel);  // the net
               }},
        Moment{"DuringTheColourBombsShow",
               [](GameGoes& t) {
                 t.playOnPulp(kBoard);
                 t.run("swipe 49 up\nwait 200");
               }},
        Moment{"DuringTheKeyAnimation",
               [](GameGoes& t) {
                 t.run("start 3 1\nplay\nsetboard\n" + std::string(kKeyBoard) +
                       "swipe 26 down\nwait 800");
                 ASSERT_GT(t.game->level->keyholeobj->xScale, 1.2);
               }},
        Moment{"AsTheKeyholeOpens",
               [](GameGoes& t) {
                 t.run("start 3 1\nplay\nsetboard\n" + std::string(kKeyBoard) +
                       "swipe 26 down\nwait 1400");
                 // The frame is still spinning in.
                 ASSERT_GT(t.game->level->keyholeobj->child(1)->xScale, 1.01);
               }},
        Moment{"WithTheOptionsPanelOpen",
               [](GameGoes& t) {
                 t.run("start 3 1\nplay");
                 t.tap("settings");
                 t.wait(200);
               }},
        Moment{"DuringTheCompletedTally",
               [](GameGoes& t) {
                 // Two pairs of colour bombs reach the score cap of the first level.
                 t.run("start 3 1\nplay\nsetboard\n" + std::string(kBoard) +
                       "swipe 49 up\nsettle\nsetboard\n" + std::string(kBoard) +
                       "swipe 49 up\nsettle\nwait 1500");
                 ASSERT_EQ(t.game->level->board.levelstatus.status, meriwen::Status::completed);
               }}),
    [](const ::testing::TestParamInfo<Moment>& info) { return std::string(info.param.name); });

}  // namespace

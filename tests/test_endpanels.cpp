// The end-of-level panels on a whole game with the headless mixer: the completed tally row by
// row with its points, the final award and the save; the review prompt every third win; the
// next-level slot; the game-over panel and its lagging score; the celebration before the panel;
// and the shared button handler leading out of the level, to the social page and the store.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>

#include "app/gameconfig.h"
#include "game/splash.h"
#include "levelui/level.h"
#include "loopback_listener.h"
#include "modules/game.h"
#include "platform/headless/virtualmixer.h"
#include "platform/runtime.h"
#include "screens/leveloptions.h"
#include "sound/keysound.h"
#include "support.h"

using testing_support::makeRuntimeWithMixer;

using meriwen::Level;
using nlohmann::json;

namespace {}  // namespace

// Drives a whole game on a virtual clock and a recording mixer, so a test plays a level, ends it
// and reads the outcome from the panel dump, the progress entries and the sound history. Inside
// these tests the bare name `EndPanels` means this fixture; the game's own class has to be written
// `meriwen::EndPanels`.
class EndPanels : public ::testing::Test {
 protected:
  EndPanels() {
    // `mixer` is an out-argument: this call points it at the mixer the runtime plays through, and
    // the tests read its history afterwards.
    rt = makeRuntimeWithMixer(dir.path(), 7, mixer);
    game = std::make_unique<meriwen::Game>(*rt, meriwen::GameOptions{});
    game->splash->load();  // images, sounds and fonts
    lv = game->level.get();
  }

  // Hands out a reference to the live configuration, so a test that sets `levelstarts` or
  // `probehost` changes what the game reads from then on.
  meriwen::AppConfig& cfg() { return game->gameconfig->getAppConfig(); }

  // The ASSERT returns from this helper and not from the test that called it: after a failed load
  // the test body still goes on.
  void start(const std::string& mode, int id) {
    lv->jumpstart(mode, id);
    ASSERT_TRUE(lv->loaded);
    game->playLevel();
    rt->advance(1000);  // the board has dropped in
  }

  // Every objective met, with these bonuses left for the tally; returns when the panel offers
  // its buttons.
  void win(const meriwen::TallyFacts& f = {}, long score = 0) {
    // The values overwrite whatever the loaded level set up, so call this after start(). Carrots
    // are counted by the length of `ing`: 2 carrots become {1, 1}. `score` and `scorebuffer` start
    // equal, which leaves the ticker nothing to catch up on until the tally adds points.
    meriwen::LevelStatus& s = lv->board.levelstatus;
    s.hasscorecap = f.hasscorecap;
    lv->board.def.scorecap = f.scorecap;
    s.jellynumber = f.jellynumber;
    lv->board.def.ing.assign(static_cast<size_t>(f.carrots), 1);
    s.hastimer = f.hastimer;
    lv->board.def.expires = f.expires;
    s.hasmovesleft = f.hasmovesleft;
    lv->board.def.movesleft = f.movesleft;
    s.score = s.scorebuffer = score;
    lv->panels.showcompleted();
    ASSERT_TRUE(runUntil([&] { return offersButtons(); }, 10000));
  }

  bool offersButtons() const {
    for (const auto& c : lv->panels.group()->children()) {
      if (c->type == "button") return true;
    }
    return false;
  }
  std::string panelKind() const { return lv->panels.group()->fields.getString("kind"); }

  // Tests the condition before the first step, so one that already holds costs no game time. The
  // clock moves a frame at a time and may pass `ms` by a part of a frame. `done` runs again for
  // the result, so it must be safe to call repeatedly.
  bool runUntil(const std::function<bool()>& done, double ms) {
    const double end = rt->now() + ms;
    while (!done() && rt->now() < end) rt->advance(plat::Runtime::kFrameMs);
    return done();
  }

  // A snapshot by value: call it again after advancing the clock. Indexing a non-const json gives
  // null for a missing key, which is how a test sees that no panel is up.
  json panel() {
    json j;
    lv->panels.dump(j);
    return j["panel"];
  }
  json progress() {
    json j;
    lv->panels.dump(j);
    return j["progress"];
  }
  std::vector<std::string> buttonIds() {
    std::vector<std::string> ids;
    // The named copy keeps the array alive during the loop; iterating straight over
    // `panel()["buttons"]` would leave the loop reading a destroyed temporary.
    const json p = panel();
    for (const json& b : p["buttons"]) ids.push_back(b["id"]);
    return ids;
  }
  // Returns json null when the panel has no button with this id, so callers test `is_null()` for
  // absence.
  json button(const std::string& id) {
    const json p = panel();
    for (const json& b : p["buttons"]) {
      if (b["id"] == id) return b;
    }
    return nullptr;
  }
  meriwen::ProgressEntry entry(const std::string& mode, int id) {
    return game->gameconfig->openLevelMenuStats()[mode][std::to_string(id)];
  }

  // Presses and releases a control of the end panel through the real touch dispatch.
  void tap(const std::string& id) {
    for (const plat::DisplayRef& c : lv->panels.group()->children()) {
      if (c->id != id) continue;
      // The control's own origin is converted to content coordinates, so the touch lands on it
      // wherever the panel group stands at that moment.
      const plat::Point p = c->localToContent(0, 0);
      rt->injectTouch(plat::TouchPhase::began, p.x, p.y);
      rt->injectTouch(plat::TouchPhase::ended, p.x, p.y);
      // Leave at once: the release may have run an action that changes the child list this loop
      // walks.
      return;
    }
    ADD_FAILURE() << "no control \"" << id << "\" on the panel";
  }

  // `from` is the history size noted before the action under test; with nothing played since, the
  // result is empty.
  std::vector<std::string> soundsSince(size_t from) {
    std::vector<std::string> out;
    const auto& h = mixer->history();
    for (size_t i = from; i < h.size(); ++i) out.push_back(game->keysound->fileOf(h[i].sound));
    return out;
  }
  static bool contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  }

  // Members are destroyed from the last to the first: the game goes before the runtime it was
  // built on, and the directory goes last.
  testing_support::TempDir dir;
  std::unique_ptr<plat::Runtime> rt;
  plat::VirtualMixer* mixer = nullptr;
  std::unique_ptr<meriwen::Game> game;
  Level* lv = nullptr;
};

TEST_F(EndPanels, TheTallyCountsEveryBonusRowIntoTheSavedScore) {
  start("3", 20);
  // Copies of the next level's entry in two other modes, taken before the win, to prove later that
  // unlocking level 21 in mode "3" leaves them alone.
  const meriwen::ProgressEntry otherModes[2] = {entry("2", 21), entry("4", 21)};
  cfg().levelstarts = 2;  // this win is the third since launch
  win({.hasscorecap = true,
       .scorecap = 5000,
       .jellynumber = 10,
       .carrots = 2,
       .hastimer = true,
       .expires = 35,
       .hasmovesleft = true,
       .movesleft = 4},
      6000);

  // The points follow from the facts given to win(): 10 x 250, 2 x 300, 35 x 100 and 4 x 150, plus
  // a flat 1000 for the score cap. Rows stand 27 apart, from -113 down to -5.
  const json rows = panel()["rows"];
  const json expected = json::parse(R"([
    {"text": "REACHED 5,000 PTS.", "points": 1000, "y": -113},
    {"text": "DARK PULP X 10", "points": 2500, "y": -86},
    {"text": "CARROT X 2", "points": 600, "y": -59},
    {"text": "TIME LEFT X 00:00:35", "points": 3500, "y": -32},
    {"text": "MOVES LEFT X 4", "points": 600, "y": -5}])");
  EXPECT_EQ(rows, expected);
  // The five rows make 1000 + 2500 + 600 + 3500 + 600 = 8200, and the final award of 100 brings
  // that to 8300.
  EXPECT_EQ(lv->board.levelstatus.scorebuffer, 6000 + 8300);
  EXPECT_TRUE(lv->board.levelstatus.endwatchscore);
  EXPECT_EQ(lv->board.levelstatus.status, meriwen::Status::completed);

  // The review prompt 50 points below the last row, and the five buttons with the next level.
  ASSERT_FALSE(button("review").is_null());
  EXPECT_EQ(button("review")["y"], 45);
  EXPECT_EQ(buttonIds(),
            (std::vector<std::string>{"review", "home", "level", "restart", "nextlevel", "fb"}));
  for (const auto& [id, x] :
       {std::pair{"home", -110}, {"level", -55}, {"restart", 0}, {"nextlevel", 55}, {"fb", 110}}) {
    EXPECT_EQ(button(id)["x"], x) << id;
    EXPECT_EQ(button(id)["y"], 198) << id;
  }

  // Saved through the progress store: the score, and the next level of this mode only.
  EXPECT_EQ(progress(), json::parse(R"({"score": 14300, "unlocked": "F"})"))
      << "played straight from the start: its own entry stays locked";
  EXPECT_EQ(entry("3", 21).unlocked, "T");
  EXPECT_EQ(entry("2", 21), otherModes[0]);
  EXPECT_EQ(entry("4", 21), otherModes[1]);

  // The ticker runs the shown score and the big score up to the total, then rings once.
  const size_t before = mixer->history().size();
  ASSERT_TRUE(runUntil([&] { return lv->board.levelstatus.score == 14300; }, 5000));
  // The extra time gives a wrongly repeated ring the chance to show up in the count below.
  rt->advance(200);
  EXPECT_EQ(panel()["score"], "14,300 PTS.");
  const auto played = soundsSince(before);
  EXPECT_EQ(std::count(played.begin(), played.end(), "chaching.ogg"), 1);
}

TEST_F(EndPanels, ALevelWithoutBonusesDrawsNoRowsAndOffersItsButtonsAfterSixSteps) {
  start("3", 1);
  cfg().levelstarts = 2;
  meriwen::LevelStatus& s = lv->board.levelstatus;
  s.hasscorecap = s.hastimer = s.hasmovesleft = false;
  s.jellynumber = 0;
  lv->board.def.ing.clear();
  s.score = s.scorebuffer = 2500;
  lv->panels.showcompleted();
  // Waits for the panel's kind and not for its buttons, because the test measures the time between
  // the two.
  ASSERT_TRUE(runUntil([&] { return !panelKind().empty(); }, 5000));
  EXPECT_EQ(panel()["kind"], "completed");
  const double built = rt->now();
  // Six steps of 300 ms make 1800. This stops two frames short, where no button or award may exist
  // yet; the three frames further down then cross the mark.
  rt->advance(1800 - 2 * plat::Runtime::kFrameMs);
  EXPECT_TRUE(panel()["buttons"].empty());
  EXPECT_EQ(s.scorebuffer, 2500);
  rt->advance(3 * plat::Runtime::kFrameMs);
  EXPECT_NEAR(rt->now() - built, 1800, 2 * plat::Runtime::kFrameMs);
  EXPECT_TRUE(panel()["rows"].empty());
  // Without rows the prompt stands where a last row at -140 would put it, one 27-point step above
  // the first row's usual -113, plus 50.
  EXPECT_EQ(button("review")["y"], -90);
  EXPECT_EQ(s.scorebuffer, 2600);  // only the final 100
  EXPECT_EQ(progress()["score"], 2600);
}

TEST_F(EndPanels, TheReviewPromptComesOnEveryThirdWinSinceLaunch) {
  std::vector<bool> shown;
  for (int i = 0; i < 6; ++i) {
    start("1", 1);
    win();
    shown.push_back(!button("review").is_null());
  }
  EXPECT_EQ(shown, (std::vector<bool>{false, false, true, false, false, true}));
  EXPECT_EQ(cfg().levelstarts, 6);
  // The next three wins are numbers 7, 8 and 9. The ninth would be due by count, so a missing
  // prompt there must come from the switch.
  cfg().showratelink = false;
  for (int i = 0; i < 3; ++i) {
    start("1", 1);
    win();
  }
  EXPECT_TRUE(button("review").is_null()) << "the prompt can be switched off";

  struct Case {
    int levelstarts, nagevery;
    bool showratelink;
    bool due;
  };
  // A count that is a multiple of the interval is due, such as 3 of 3 or 5 of 5, while 4 of 3 is
  // not. An interval of 0 must answer false and not divide by zero.
  for (const Case& c : {Case{3, 3, true, true}, Case{4, 3, true, false}, Case{5, 5, true, true},
                        Case{3, 3, false, false}, Case{1, 0, true, false}}) {
    EXPECT_EQ(meriwen::EndPanels::reviewdue(c.levelstarts, c.nagevery, c.showratelink), c.due)
        << c.levelstarts << " / " << c.nagevery;
  }
}

TEST_F(EndPanels, TheLastLevelOffersNoNextLevelAndTheSocialButtonMovesUp) {
  start("1", 60);
  win();
  // This is the first win since launch, so no review button is in the list. The social button
  // takes x = 55, the place "nextlevel" has on other levels.
  EXPECT_EQ(buttonIds(), (std::vector<std::string>{"home", "level", "restart", "fb"}));
  EXPECT_EQ(button("fb")["x"], 55);
}

TEST_F(EndPanels, GameOverShowsTheScoreTheTickerLastShowedAndSavesNothing) {
  start("3", 20);
  const meriwen::ProgressEntry before = entry("3", 20), next = entry("3", 21);
  // The two values differ on purpose: the panel must show the 1,200 already on screen, not the
  // 5,000 still being counted towards.
  lv->board.levelstatus.score = 1200;
  lv->board.levelstatus.scorebuffer = 5000;  // awards still counting up
  const size_t sounds = mixer->history().size();
  lv->panels.showgameover(meriwen::LostReason::swaps);
  EXPECT_EQ(lv->board.levelstatus.status, meriwen::Status::gameover);
  const auto played = soundsSince(sounds);
  EXPECT_TRUE(contains(played, "gameover.ogg"));
  EXPECT_TRUE(contains(played, "plank.ogg"));

  rt->advance(2000);
  EXPECT_EQ(panel()["kind"], "gameover");
  EXPECT_EQ(panel()["score"], "SCORE : 1,200");
  EXPECT_EQ(lv->board.levelstatus.score, 1200) << "the ticker stops at game over";
  EXPECT_TRUE(panel()["rows"].empty());
  EXPECT_EQ(buttonIds(), (std::vector<std::string>{"home", "level", "restart", "fb"}));
  for (const auto& [id, x] :
       {std::pair{"home", -80}, {"level", -25}, {"restart", 30}, {"fb", 85}}) {
    EXPECT_EQ(button(id)["x"], x) << id;
    EXPECT_EQ(button(id)["y"], 115) << id;
  }
  EXPECT_EQ(lv->panels.group()->y, 240) << "dropped in and at rest";

  // The level ends once: neither a second game over nor a win changes anything.
  const size_t children = lv->panels.group()->numChildren();
  // showcompleted() raises this count when it takes effect, so an unchanged value shows that the
  // late win was turned away at its start.
  const int starts = cfg().levelstarts;
  lv->panels.showgameover(meriwen::LostReason::time);
  lv->panels.showcompleted();
  rt->advance(3000);
  EXPECT_EQ(lv->panels.group()->numChildren(), children);
  EXPECT_EQ(lv->board.levelstatus.status, meriwen::Status::gameover);
  EXPECT_EQ(cfg().levelstarts, starts);
  EXPECT_EQ(entry("3", 20), before);
  EXPECT_EQ(entry("3", 21), next);
}

TEST_F(EndPanels, TheCelebrationSwingsTheBoardAndSpinsEveryCandyBeforeThePanel) {
  start("3", 1);
  const int starts = cfg().levelstarts;
  const size_t sounds = mixer->history().size();
  lv->panels.showcompleted();
  EXPECT_EQ(lv->board.levelstatus.status, meriwen::Status::completed);
  EXPECT_EQ(cfg().levelstarts, starts + 1);
  EXPECT_TRUE(contains(soundsSince(sounds), "endlevel.ogg"));

  rt->advance(200);
  // The angle depends on the moment in the swing, so it is only bounded; what matters is that the
  // three layers share it and the board turns as one piece.
  const double r = lv->pulpLayer->rotation;
  EXPECT_LE(std::abs(r), 14);
  for (const plat::GroupRef& layer : {lv->pulpLayer, lv->candyLayer, lv->laceLayer}) {
    EXPECT_DOUBLE_EQ(layer->xScale, 1.3);
    EXPECT_DOUBLE_EQ(layer->rotation, r);
  }
  rt->advance(200 + plat::Runtime::kFrameMs);
  for (const plat::GroupRef& layer : {lv->pulpLayer, lv->candyLayer, lv->laceLayer}) {
    EXPECT_DOUBLE_EQ(layer->xScale, 1);
    EXPECT_DOUBLE_EQ(layer->rotation, 0);
  }
  // Every candy spins twice round once, at its own moment; the panel comes 700 ms after the
  // last candy of the layer has spun, whether or not others are still turning.
  const plat::DisplayRef last = lv->candyLayer->children().back();
  double lastDone = 0, panelAt = 0;
  // Zero means "not seen yet" for both times. Stepping by single frames pins each moment to within
  // a frame, hence the tolerance of two. The limit of 6000 is on the runtime's clock, not counted
  // from the win; if the panel never comes, `panelAt` stays 0 and the comparison fails.
  while (rt->now() < 6000 && panelAt == 0) {
    rt->advance(plat::Runtime::kFrameMs);
    if (lastDone == 0 && last->rotation == 720) lastDone = rt->now();
    if (!panelKind().empty()) panelAt = rt->now();
  }
  ASSERT_GT(lastDone, 0);
  EXPECT_NEAR(panelAt - lastDone, 700, 2 * plat::Runtime::kFrameMs);
  // Candies other than the last one may still be turning when the panel appears; this lets them
  // finish.
  rt->advance(1000);
  for (const auto& c : lv->candyLayer->children()) {
    EXPECT_DOUBLE_EQ(c->rotation, 720);
    EXPECT_DOUBLE_EQ(c->xScale, 1);
  }
}

TEST_F(EndPanels, RestartAndNextLevelStartTheRightLevelAfterTheSlideOut) {
  start("3", 20);
  win();
  tap("nextlevel");
  rt->advance(150);
  EXPECT_FALSE(lv->hud.settings()->isVisible);
  EXPECT_LT(lv->boardContainer->y, 0);
  EXPECT_GT(lv->hud.group()->y, 0);
  EXPECT_EQ(lv->board.levelstatus.levelid, 20) << "the level changes only when the slide-out ends";
  // Had this tap counted, the level would be freed at the end of the slide, as the last part of
  // this test shows, and the check for `loaded` below would fail.
  tap("home");  // a second way out while sliding is ignored
  rt->advance(200);
  ASSERT_TRUE(lv->loaded);
  EXPECT_EQ(lv->board.levelstatus.levelmode, "3");
  EXPECT_EQ(lv->board.levelstatus.levelid, 21);
  EXPECT_EQ(lv->board.levelstatus.status, meriwen::Status::playing);
  EXPECT_TRUE(panel()["kind"].is_null());

  // The button has already loaded level 21, so play begins directly; start() would load a level
  // afresh and hide a wrong choice by the button.
  game->playLevel();
  rt->advance(1000);
  win({}, 700);
  tap("restart");
  rt->advance(350);
  EXPECT_EQ(lv->board.levelstatus.levelid, 21);
  EXPECT_EQ(lv->board.levelstatus.scorebuffer, 0);
  EXPECT_EQ(lv->board.levelstatus.status, meriwen::Status::playing);

  game->playLevel();
  rt->advance(1000);
  win();
  tap("home");
  rt->advance(350);
  EXPECT_FALSE(lv->loaded) << "leaving frees the level";
}

TEST_F(EndPanels, TheSocialAndReviewButtonsAskForTheNetworkFirst) {
  start("3", 1);
  cfg().levelstarts = 2;
  win();
  // A reference, so links opened later in the test show up in it.
  const auto& opened = rt->system().openedLinks();
  tap("fb");
  ASSERT_TRUE(rt->alerts.isOpen());
  EXPECT_EQ(rt->alerts.title(), "Notification");
  EXPECT_EQ(rt->alerts.message(), "Internet connectivity is required to go to App's FaceBook Page");
  EXPECT_EQ(rt->alerts.buttons(), (std::vector<std::string>{"OK"}));
  // The first alert has to be closed before the next tap, or `isOpen()` would not tell whether the
  // review button raised its own.
  rt->alerts.answer(1);
  tap("review");
  ASSERT_TRUE(rt->alerts.isOpen());
  EXPECT_EQ(rt->alerts.message(), "Internet connectivity is required to Rate and Review App");
  rt->alerts.answer(1);
  EXPECT_TRUE(opened.empty());

  // Stands in for the network: the connectivity probe is pointed at this local port, so it
  // succeeds without any outside connection. The listener has to live until both taps are done.
  testing_support::LoopbackListener online;
  ASSERT_GT(online.port, 0);
  cfg().probehost = "127.0.0.1";
  cfg().probeport = online.port;
  cfg().rateurl = "https://store.kestrano.example/meriwen";
  tap("fb");  // the app link cannot be opened here: the web page instead
  tap("review");
  EXPECT_FALSE(rt->alerts.isOpen());
  EXPECT_EQ(opened, (std::vector<std::string>{cfg().fbpagebrowser, cfg().rateurl}));
  EXPECT_EQ(lv->board.levelstatus.status, meriwen::Status::completed)
      << "neither button leaves the level";
}

TEST_F(EndPanels, TheSharedHandlerPressesReleasesAndRunsActionsOnce) {
  start("3", 1);
  // The settings button grows while pressed, clicks and opens the options panel.
  const plat::GroupRef& settings = lv->hud.settings();
  ASSERT_EQ(settings->id, "settings");
  const plat::Point p = settings->localToContent(0, 0);
  const size_t sounds = mixer->history().size();
  rt->injectTouch(plat::TouchPhase::began, p.x, p.y);
  EXPECT_DOUBLE_EQ(settings->xScale, 1.2);
  EXPECT_EQ(rt->touch.focus(), settings);
  rt->injectTouch(plat::TouchPhase::ended, p.x + 80, p.y + 80);  // released elsewhere: still it
  EXPECT_DOUBLE_EQ(settings->xScale, 1);
  EXPECT_EQ(rt->touch.focus(), nullptr);
  EXPECT_EQ(soundsSince(sounds), (std::vector<std::string>{"select.ogg"}));
  EXPECT_EQ(lv->board.levelstatus.status, meriwen::Status::options);
  // Back to play through the panel's close button.
  rt->advance(600);
  // tap() searches the end panel's group alone, so the options panel's close button is looked up
  // and pressed by hand.
  for (const auto& c : game->leveloptions->group()->children()) {
    if (c->id != "resume") continue;
    const plat::Point r = c->localToContent(0, 0);
    rt->injectTouch(plat::TouchPhase::began, r.x, r.y);
    rt->injectTouch(plat::TouchPhase::ended, r.x, r.y);
  }
  rt->advance(350);
  EXPECT_EQ(lv->board.levelstatus.status, meriwen::Status::playing);

  // A play button runs its action once; a promotion button runs its own without a click.
  int played = 0, promoted = 0;
  // Builds a button wired to the shared handler. The id decides how the handler treats it, and
  // `exec` counts how often its action runs.
  auto make = [&](const std::string& id, int& counter, double x) {
    auto b = rt->display.newImage(lv->panels.group(), "playbtn.png", 60, 60);
    b->x = x;
    b->y = 240;
    b->id = id;
    b->exec = [&counter] { ++counter; };
    b->touchListener = [this](const plat::TouchEvent& e) { return lv->panels.onbutton(e); };
  };
  make("objective_close", played, 80);
  make("promote", promoted, 240);
  tap("objective_close");
  // The repeated presses use raw coordinates because tap() reports a failure when the control is
  // no longer on the panel.
  for (int i = 0; i < 2; ++i) {
    rt->injectTouch(plat::TouchPhase::began, 80, 240);
    rt->injectTouch(plat::TouchPhase::ended, 80, 240);
  }
  EXPECT_EQ(played, 1);
  const size_t before = mixer->history().size();
  tap("promote");
  EXPECT_EQ(promoted, 1);
  EXPECT_TRUE(soundsSince(before).empty());
}

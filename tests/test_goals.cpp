// Goals and the end of a level: a score cap won by the move that reaches it, the last swap that
// wins or loses, both limits out at once, pulp that keeps a level open and its counter, the
// level timer's seconds and its N + 1 rule, a timer running out in the middle of a cascade, and
// the encore that fires every special left on a won board before the completed panel.
#include <functional>

#include "app/gameconfig.h"
#include "level_fixture.h"

using testing_support::LevelFixture;

namespace {

// Level 1: a score cap of 10,000 and nothing else. Level 2: a score cap of 30,000, 20 layers of
// pulp, 35 swaps and 180 seconds. Level 7: a score cap of 12,000 and 30 swaps. All in MEDIUM,
// which plays them as the catalogue defines them.
constexpr int kScoreOnly = 1, kPulpAndLimits = 2, kSwapsAndCap = 7;

}  // namespace

class Goals : public LevelFixture {
 protected:
  // Runs frame by frame until `done` holds or `ms` have passed.
  bool runUntil(const std::function<bool()>& done, double ms = 20000) {
    const double end = rt->now() + ms;
    while (!done() && rt->now() < end) rt->advance(1000.0 / 60.0);
    return done();
  }
  std::string status() const { return std::string(meriwen::text(lv.board.levelstatus.status)); }
  // A line of three "a" on the bottom row once (4, 1) swaps left; nothing else matches.
  void layBottomMatch(std::map<std::pair<int, int>, std::string> extra = {}) {
    extra[{1, 1}] = "a";
    extra[{2, 1}] = "a";
    extra[{3, 1}] = "b";
    extra[{4, 1}] = "a";
    lay(extra);
  }
  void makeBottomMatch() { swipe(at(4, 1), "left"); }
  // Every bitmap text of the end panel.
  std::vector<std::string> panelTexts() const {
    std::vector<std::string> out;
    for (const auto& c : lv.panels.group()->children()) {
      if (auto t = std::dynamic_pointer_cast<plat::BitmapText>(c)) out.push_back(t->text());
    }
    return out;
  }
  std::string hud(meriwen::Hud::Box box) const {
    auto t = lv.hud.value(box);
    return t ? t->text() : "(no box)";
  }
  // Takes every layer of pulp off the board but the ones of `keep`.
  void clearPulpBut(int keep) {
    for (int n = 1; n <= lv.board.cellCount(); ++n) {
      if (n == keep) continue;
      lv.board.cell(n).pulp = 0;
    }
  }
};

TEST_F(Goals, AScoreCapIsWonByTheMoveThatReachesItWhileTheShownScoreStillLags) {
  open("3", kScoreOnly);
  layBottomMatch();
  rt->timers.pause(lv.hud.ticker().id());   // the shown score stays where it is
  lv.board.levelstatus.scorebuffer = 9950;  // the three candies bring 150 and more
  makeBottomMatch();
  ASSERT_TRUE(runUntil([&] { return status() != "playing"; }));
  EXPECT_TRUE(status() == "encore" || status() == "completed") << status();
  EXPECT_EQ(lv.board.levelstatus.score, 0);
  EXPECT_GE(lv.board.levelstatus.scorebuffer, 10000);
  EXPECT_TRUE(runUntil([&] { return status() == "completed"; }));
}

TEST_F(Goals, TheLastSwapWinsWhenItMeetsTheLastObjectiveAndLosesWhenItDoesNot) {
  struct Case {
    long scoreBefore;
    const char* ends;
  };
  for (const Case c : {Case{11900, "completed"}, Case{0, "gameover"}}) {
    SCOPED_TRACE(c.ends);
    open("3", kSwapsAndCap);
    layBottomMatch();
    lv.board.def.movesleft = 1;
    lv.board.levelstatus.scorebuffer = c.scoreBefore;
    makeBottomMatch();
    commit();
    EXPECT_EQ(lv.board.def.movesleft, 0);
    EXPECT_EQ(hud(meriwen::Hud::kMovesBox), "0");
    EXPECT_EQ(status(), "playing") << "nothing ends before the board has settled";
    ASSERT_TRUE(runUntil([&] { return status() == c.ends; })) << status();
    if (std::string(c.ends) == "gameover") {
      EXPECT_EQ(panelTexts().at(0), "YOU RAN|OUT OF SWAPS.");
    }
  }
}

TEST_F(Goals, WhenBothLimitsRunOutAtOneCheckTheSwapMessageIsShown) {
  open("3", kPulpAndLimits);
  lv.pausetime();  // no tick comes between: the end check finds both limits out
  layBottomMatch();
  lv.board.def.movesleft = 1;
  lv.board.def.expires = 0;
  makeBottomMatch();
  ASSERT_TRUE(runUntil([&] { return status() == "gameover"; }));
  const auto texts = panelTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "YOU RAN|OUT OF SWAPS."), texts.end());
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "YOU RAN|OUT OF TIME."), texts.end());
}

TEST_F(Goals, PulpLeftOnTheBoardKeepsTheLevelOpenAndItsCounterShowsWhatIsGone) {
  open("3", kPulpAndLimits);
  EXPECT_EQ(hud(meriwen::Hud::kPulpBox), "0 / 20");
  const int kept = at(6, 9);  // one layer of pulp stays here
  clearPulpBut(kept);
  lv.board.levelstatus.scorebuffer = 30000;  // the score cap is met
  layBottomMatch();
  makeBottomMatch();
  settle();
  EXPECT_EQ(status(), "playing");
  EXPECT_EQ(lv.board.levelstatus.jellycount, 19);
  EXPECT_EQ(hud(meriwen::Hud::kPulpBox), "19 / 20");

  clearPulpBut(0);
  layBottomMatch();
  makeBottomMatch();
  ASSERT_TRUE(runUntil([&] { return status() == "completed"; })) << status();
  EXPECT_EQ(hud(meriwen::Hud::kPulpBox), "20 / 20");
}

TEST_F(Goals, ALimitOfNSecondsEndsTheLevelNPlusOneSecondsAfterTheTimerStarts) {
  EXPECT_EQ(meriwen::Board::timertext(180), "03:00");
  EXPECT_EQ(meriwen::Board::timertext(75), "01:15");
  EXPECT_EQ(meriwen::Board::timertext(9), "00:09");
  EXPECT_EQ(meriwen::Board::timertext(6000), "100:00");

  lv.jumpstart("3", kPulpAndLimits);
  lv.board.def.expires = 3;
  ASSERT_EQ(game.playLevel(), "");
  const double t0 = rt->now();  // the HUD has just faded in: the timer starts now
  EXPECT_NE(lv.hud.timer().id(), 0u);
  const char* const shown[] = {"00:00", "00:03", "00:02", "00:01"};
  for (int second = 0; second < 4; ++second) {
    ASSERT_TRUE(runUntil([&] { return rt->now() >= t0 + 1000 * (second + 1) - 17; }));
    EXPECT_EQ(hud(meriwen::Hud::kTimeBox), shown[second]) << "second " << second;
    EXPECT_EQ(status(), "playing");
  }
  EXPECT_EQ(lv.board.levelstatus.elapsed, 3);
  ASSERT_TRUE(runUntil([&] { return rt->now() >= t0 + 4000; }));
  EXPECT_EQ(hud(meriwen::Hud::kTimeBox), "EXPIRED");
  EXPECT_EQ(status(), "gameover");
  EXPECT_EQ(lv.hud.timer().id(), 0u) << "the game over stops the clocks";
  EXPECT_EQ(panelTexts().at(0), "YOU RAN|OUT OF TIME.");
}

TEST_F(Goals, ATimerRunningOutDuringACascadeEndsTheLevelAtOnceAndTheCascadeCannotWinIt) {
  open("3", kPulpAndLimits);
  clearPulpBut(0);
  lv.board.levelstatus.scorebuffer = 29990;  // this move would win the level
  layBottomMatch();
  // Swipe 700 ms after a tick, with no time left: the next tick comes while the board moves.
  const std::string before = hud(meriwen::Hud::kTimeBox);
  ASSERT_TRUE(runUntil([&] { return hud(meriwen::Hud::kTimeBox) != before; }));
  rt->advance(700);
  lv.board.def.expires = 0;
  makeBottomMatch();
  ASSERT_TRUE(runUntil([&] { return status() != "playing"; }));
  EXPECT_EQ(status(), "gameover");
  EXPECT_FALSE(scenario::boardSettled(lv)) << "the level ended in the middle of the move";
  settle();
  rt->advance(1000);
  EXPECT_EQ(status(), "gameover");
  EXPECT_GE(lv.board.levelstatus.scorebuffer, 30000) << "the cascade did reach the cap, too late";
}

TEST_F(Goals, AWonLevelFiresEveryRemainingSpecialBeforeTheCompletedPanel) {
  open("3", kScoreOnly);
  const int bomb = at(7, 7), line = at(6, 9);
  layBottomMatch({{{7, 7}, "z"}, {{6, 9}, "aH"}});
  lv.board.levelstatus.scorebuffer = 9990;
  makeBottomMatch();
  ASSERT_TRUE(runUntil([&] { return status() != "playing"; }));
  ASSERT_EQ(status(), "encore");
  // The colour bomb went off like a wrap candy, at once: armed, its eight neighbours marked.
  EXPECT_EQ(lv.board.cell(bomb).special, meriwen::Special::armed);
  for (int n :
       {bomb - 1, bomb + 1, bomb - 11, bomb + 11, bomb - 12, bomb - 10, bomb + 10, bomb + 12}) {
    EXPECT_EQ(lv.board.cellmarks[size_t(n)], meriwen::Mark::clear) << "cell " << n;
  }
  EXPECT_EQ(lv.board.cellmarks[size_t(line)], meriwen::Mark::clear);
  EXPECT_EQ(lv.board.cell(line).piece.wasspecial, meriwen::Fired::line);
  EXPECT_EQ(lv.hud.ticker().id(), 0u) << "the win stops the clocks";
  const long before = lv.board.levelstatus.scorebuffer;

  ASSERT_TRUE(runUntil([&] { return status() != "encore"; }));
  EXPECT_EQ(status(), "completed");
  for (int n = 1; n <= lv.board.cellCount(); ++n) {
    EXPECT_EQ(lv.board.cell(n).special, meriwen::Special::none)
        << "cell " << n << " still holds a special";
  }
  EXPECT_NE(lv.board.cell(bomb).ctypeid, meriwen::Kind::bomb);
  EXPECT_GE(lv.board.levelstatus.scorebuffer, before + 2000) << "two fired specials, 1,000 each";
}

TEST_F(Goals, TheLevelTimerWaitsWhenTheOptionsPanelOpenedWhileTheBoardDroppedIn) {
  lv.jumpstart("3", kPulpAndLimits);
  plat::DisplayRef play;
  for (const auto& c :
       std::dynamic_pointer_cast<plat::Group>(lv.hud.objectives()->child(0))->children()) {
    if (c->id == "objective_close") play = c;
  }
  ASSERT_TRUE(play);
  play->exec();
  ASSERT_TRUE(runUntil([&] { return lv.hud.objectives()->numChildren() == 0; }));
  lv.board.levelstatus.status = meriwen::Status::options;  // the back key opened the options panel
  ASSERT_TRUE(runUntil([&] { return lv.hud.timer().id() != 0; }));
  EXPECT_TRUE(rt->timers.isPaused(lv.hud.timer().id()));
  rt->advance(3000);
  EXPECT_EQ(lv.board.def.expires, 180);
  lv.board.levelstatus.status = meriwen::Status::playing;
  lv.resumetime();
  rt->advance(1000);
  EXPECT_EQ(lv.board.def.expires, 179);
}

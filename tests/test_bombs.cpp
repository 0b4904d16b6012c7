// Mystery boxes and bombs on screen: a box's picture and its pop into an obstacle; a bomb's
// dynamite and seconds, its countdown that waits for play to start, stands still while the
// board is busy, the options panel is open or the level is over, and goes off where its candy
// stands then, leaving an obstacle that fades in.
#include <gtest/gtest.h>

#include <string>

#include "level_fixture.h"
#include "platform/bitmapfont.h"
#include "platform/image.h"
#include "screens/leveloptions.h"

using namespace meriwen;

namespace {

class Bombs : public testing_support::LevelFixture {
 protected:
  // A bomb of `seconds` on the piece of (col, row), counting at once.
  int bomb(int col, int row, int seconds) {
    const int n = at(col, row);
    lv.board.placebomb(n, true, seconds);
    lv.present();
    return n;
  }
  int seconds(int n) const { return lv.board.cell(n).piece.bombvalue; }
  bool counting(int n) const {
    const CandyRef& p = lv.candy(n);
    return p && p->bombtimer && !rt->timers.isPaused(p->bombtimer);
  }
  std::string shown(int n) const {
    const CandyRef& p = lv.candy(n);
    if (!p || !p->bombgroup) return "";
    auto t = std::dynamic_pointer_cast<plat::BitmapText>(p->bombgroup->child(4));
    return t ? t->text() : "";
  }
  std::string image(int n) const {
    auto img = std::dynamic_pointer_cast<plat::Image>(lv.candy(n)->image());
    return img && img->texture ? img->texture->name() : "";
  }
  void seconds_pass(double ms) { rt->advance(ms + 1); }
};

TEST_F(Bombs, ABombShowsItsSecondsAndCountsOneEachIdleSecond) {
  open();
  const int n = bomb(5, 5, 30);
  EXPECT_EQ(shown(n), "30");
  auto stick = std::dynamic_pointer_cast<plat::Image>(lv.candy(n)->bombgroup->child(0));
  ASSERT_TRUE(stick && stick->texture);
  EXPECT_EQ(stick->texture->name().find("dynamite2"), 0u);
  seconds_pass(3000);
  EXPECT_EQ(seconds(n), 27);
  EXPECT_EQ(shown(n), "27");
  // While an animation holds the board the seconds stand still.
  {
    AnimationHold hold = lv.flow.animations().take();
    seconds_pass(3000);
    EXPECT_EQ(seconds(n), 27);
    hold.release();
  }
  seconds_pass(1000);
  EXPECT_EQ(seconds(n), 26);
}

TEST_F(Bombs, SetupBombsWaitForPlayToStart) {
  lv.jumpstart("3", 17);  // a level with bombs and no time limit
  std::vector<int> bombs;
  for (int n = 1; n <= lv.board.cellCount(); ++n) {
    if (lv.board.cell(n).piece.bomb) bombs.push_back(n);
  }
  ASSERT_EQ(bombs.size(), 3u);
  std::vector<int> before;
  for (int n : bombs) {
    EXPECT_FALSE(counting(n));
    EXPECT_GE(seconds(n), 100);
    EXPECT_LE(seconds(n), 180);
    before.push_back(seconds(n));
  }
  seconds_pass(3000);
  for (size_t i = 0; i < bombs.size(); ++i) EXPECT_EQ(seconds(bombs[i]), before[i]);
  game.playLevel();
  seconds_pass(2000);
  for (size_t i = 0; i < bombs.size(); ++i) {
    EXPECT_TRUE(counting(bombs[i]));
    EXPECT_EQ(seconds(bombs[i]), before[i] - 2);
  }
}

TEST_F(Bombs, TheOptionsPanelKeepsThemStillEvenWhenARefillStartsMeanwhile) {
  open();
  const int n = bomb(5, 5, 30);
  game.leveloptions->show(nullptr);
  ASSERT_EQ(lv.board.levelstatus.status, Status::options);
  lv.setbombtimers(true);  // what a refill starting under the panel does
  seconds_pass(5000);
  EXPECT_EQ(seconds(n), 30);
  EXPECT_FALSE(counting(n));
  // A bomb laid meanwhile waits too.
  const int m = bomb(7, 7, 20);
  seconds_pass(2000);
  EXPECT_EQ(seconds(m), 20);
  lv.board.levelstatus.status = Status::playing;
  lv.resumetime();
  seconds_pass(1000);
  EXPECT_EQ(seconds(n), 29);
}

TEST_F(Bombs, TheEndOfTheLevelStopsThem) {
  open();
  const int n = bomb(5, 5, 3);
  lv.board.levelstatus.status = Status::encore;
  lv.stopclocks();
  lv.setbombtimers(true);  // the encore's refills do not wake them
  seconds_pass(5000);
  EXPECT_EQ(seconds(n), 3);
  EXPECT_TRUE(lv.board.cell(n).piece.bomb);
}

TEST_F(Bombs, AtZeroItWaitsForTheSwapThenGoesOffIntoAnObstacleThatFadesIn) {
  open();
  const int n = bomb(5, 5, 1);
  lv.board.levelstatus.swapping = true;
  seconds_pass(3000);
  EXPECT_EQ(seconds(n), 0);
  EXPECT_TRUE(lv.board.cell(n).piece.bomb) << "no bomb goes off while a swap runs";
  lv.board.levelstatus.swapping = false;
  seconds_pass(1000);
  const Cell& c = lv.board.cell(n);
  EXPECT_FALSE(c.piece.bomb);
  EXPECT_TRUE(c.isicing);  // MEDIUM on level 1 draws "PIE" or "BOMB": an icing
  EXPECT_NE(image(n).find("icing"), std::string::npos);
  EXPECT_LT(lv.candy(n)->alpha, 0.1);
  EXPECT_FALSE(lv.candy(n)->bombtimer);
  rt->advance(1100);
  EXPECT_DOUBLE_EQ(lv.candy(n)->alpha, 1.0);
  settle();
  checkInvariants();
}

TEST_F(Bombs, ABombMovesWithItsCandyAndGoesOffInItsNewCell) {
  open();
  // The "a" at (3, 2) swaps left into a column of two more: the bomb's "b" goes to (3, 2).
  lay({{{2, 2}, "b"}, {{3, 2}, "a"}, {{2, 3}, "a"}, {{2, 4}, "a"}});
  const int from = bomb(2, 2, 30);
  swipe(from, "right");
  settle();
  const int to = at(3, 2);
  ASSERT_TRUE(lv.board.cell(to).piece.bomb);
  EXPECT_FALSE(lv.board.cell(from).piece.bomb);
  EXPECT_TRUE(counting(to));
  lv.board.cell(to).piece.bombvalue = 1;
  seconds_pass(1000);
  EXPECT_TRUE(lv.board.cell(to).isicing);
  EXPECT_FALSE(lv.board.cell(from).isicing);
}

TEST_F(Bombs, ABombInALineIsDefused) {
  open();
  lay({{{1, 1}, "a"}, {{2, 1}, "a"}, {{3, 2}, "a"}});
  const int n = bomb(2, 1, 2);
  swipe(at(3, 2), "down");
  settle();
  rt->advance(5000);
  for (int i = 1; i <= lv.board.cellCount(); ++i) EXPECT_FALSE(lv.board.cell(i).piece.bomb);
  EXPECT_FALSE(lv.board.cell(n).isicing);
}

TEST_F(Bombs, ABoxPopsIntoItsObstacleAndThePlayGoesOn) {
  open();
  lay({{{1, 1}, "a"}, {{2, 1}, "a"}, {{3, 2}, "a"}});
  const int box = at(2, 1);
  Cell& c = lv.board.cell(box);
  c.ismystery = c.piece.ismystery = true;
  c.piece.theitem = Item::pie;
  lv.showmystery(box);
  EXPECT_EQ(image(box).find("candyam"), 0u);
  swipe(at(3, 2), "down");
  commit();
  rt->advance(100);
  EXPECT_TRUE(lv.board.cell(box).isicing);
  EXPECT_GT(lv.candy(box)->xScale, 1.0) << "the new icing pops";
  settle();
  EXPECT_NE(image(box).find("icing"), std::string::npos);
  checkInvariants();
}

}  // namespace

// Keys, the keyhole and the star candy on screen: their pictures, one key animation for keys
// that come together, the keyhole opening into the star candy in its frame, a netted key candy
// that loses its net but not its key, and a catalogue level with keys played to a win.
#include "level_fixture.h"

using meriwen::Kind;
using meriwen::Special;
using testing_support::LevelFixture;

namespace {

class Keys : public LevelFixture {
 protected:
  // Lays the pieces, then puts keys on `keys` and the keyhole on `hole` (cells by column, row).
  void place(const std::map<std::pair<int, int>, std::string>& pieces,
             const std::vector<std::pair<int, int>>& keys, std::pair<int, int> hole) {
    lay(pieces);
    for (auto [c, r] : keys) ASSERT_TRUE(lv.board.placekey(at(c, r)));
    ASSERT_TRUE(lv.board.placekeyhole(at(hole.first, hole.second)));
    lv.present();
    lv.board.updateswipeflags();
  }
  static std::vector<std::string> ids(const meriwen::Candy& piece) {
    std::vector<std::string> out;
    for (size_t i = 0; i < piece.numChildren(); ++i) out.push_back(piece.child(i)->type);
    return out;
  }
};

TEST_F(Keys, AKeyRidesOnItsCandyAndTheKeyholeHidesItsKeyAndFrame) {
  open();
  place({}, {{2, 2}}, {5, 6});
  const meriwen::CandyRef& key = candyAt(2, 2);
  ASSERT_EQ(key->numChildren(), 2U);
  EXPECT_EQ(key->child(1)->type, "key");
  EXPECT_DOUBLE_EQ(key->child(1)->y, 2);
  EXPECT_DOUBLE_EQ(key->image()->xScale, 0.9);
  EXPECT_DOUBLE_EQ(key->image()->y, -4);
  EXPECT_TRUE(key->hasbutton);

  const meriwen::CandyRef& hole = candyAt(5, 6);
  EXPECT_EQ(lv.keyholeobj, hole);
  EXPECT_EQ(ids(*hole), (std::vector<std::string>{"", "frame", "keyhole", "holekey"}));
  EXPECT_FALSE(hole->child(1)->isVisible);
  EXPECT_TRUE(hole->child(2)->isVisible);
  EXPECT_FALSE(hole->child(3)->isVisible);
  EXPECT_FALSE(hole->hasbutton);
  EXPECT_TRUE(hole->showkey);
  // Placing again adds nothing.
  lv.showkeyhole(at(5, 6));
  lv.showkeycandy(at(2, 2));
  EXPECT_EQ(hole->numChildren(), 4U);
  EXPECT_EQ(key->numChildren(), 2U);
}

TEST_F(Keys, TwoKeysInOnePassPlayOneKeyAnimationThatEndsWithTheKeyholeOpen) {
  open();
  place({{{1, 1}, "a"}, {{2, 1}, "a"}, {{3, 2}, "a"}}, {{1, 1}, {2, 1}}, {5, 6});
  const meriwen::CandyRef hole = candyAt(5, 6);
  swipe(at(3, 2), "down");
  // Every frame until the board settles: the keyhole grows to twice its size once only.
  int grown = 0;
  bool big = false;
  for (int i = 0; i < 600 && !(i > 10 && scenario::boardSettled(lv)); ++i) {
    rt->advance(1000.0 / 60.0);
    const bool now = hole->xScale > 1.5;
    if (now && !big) ++grown;
    big = now;
  }
  ASSERT_TRUE(scenario::boardSettled(lv));
  EXPECT_EQ(grown, 1);
  // Open: the star candy of the hidden kind, in its frame, swaying, touchable.
  EXPECT_EQ(kindText(5, 6), "f");
  EXPECT_EQ(special(5, 6), Special::star);
  EXPECT_EQ(lv.board.levelstatus.keycount, 0);
  EXPECT_EQ(lv.board.levelstatus.keyholecount, 1);
  EXPECT_EQ(candyAt(5, 6), hole);
  EXPECT_EQ(ids(*hole), (std::vector<std::string>{"", "frame"}));
  EXPECT_TRUE(hole->child(1)->isVisible);
  EXPECT_DOUBLE_EQ(hole->child(1)->xScale, 1);
  EXPECT_DOUBLE_EQ(hole->image()->xScale, 0.7);
  EXPECT_NE(hole->lightuptimer, 0);
  EXPECT_TRUE(hole->hasbutton);
  const double before = hole->image()->rotation;
  rt->advance(300);
  EXPECT_NE(hole->image()->rotation, before);
  EXPECT_EQ(lv.hud.value(meriwen::Hud::kStarBox), nullptr);  // level 1 has no star objective
  checkInvariants();
}

TEST_F(Keys, TheStarCandyFiresInALineOfThreeAndTheStarBoxShowsItRemoved) {
  open("3", 20);  // keys: the STAR CANDY box is there
  lay({{{3, 6}, "f"}, {{4, 7}, "f"}});
  ASSERT_TRUE(lv.board.placestar(at(5, 6)));
  lv.present();
  lv.board.recountkeys();
  lv.board.updateswipeflags();
  ASSERT_EQ(candyAt(5, 6)->numChildren(), 2U);
  EXPECT_EQ(lv.hud.value(meriwen::Hud::kStarBox)->text(), "0 / 1");
  swipe(at(4, 7), "down");
  settle();
  EXPECT_EQ(lv.board.levelstatus.keyholecount, 0);
  EXPECT_EQ(lv.hud.value(meriwen::Hud::kStarBox)->text(), "1 / 1");
}

TEST_F(Keys, ANettedKeyCandyLosesItsNetAndKeepsItsKey) {
  open();
  lay({{{1, 1}, "a"}, {{2, 1}, "a"}, {{3, 2}, "a"}});
  // The net as the blockers' picture draws it, under the key.
  lv.board.cell(at(1, 1)).islock = lv.board.cell(at(1, 1)).piece.islock = true;
  auto net = rt->display.newImage(candyAt(1, 1), "net2.png", 34, 34);
  net->type = "net";
  ASSERT_TRUE(lv.board.placekey(at(1, 1)));
  lv.board.placekeyhole(at(5, 6));
  lv.present();
  lv.board.updateswipeflags();
  swipe(at(3, 2), "down");
  settle();
  const meriwen::CandyRef& kept = candyAt(1, 1);
  EXPECT_TRUE(lv.board.cell(at(1, 1)).piece.iskey);
  EXPECT_EQ(ids(*kept), (std::vector<std::string>{"", "key"}));
  EXPECT_TRUE(net->isRemoved());
  EXPECT_EQ(lv.board.levelstatus.keycount, 1);
}

}  // namespace

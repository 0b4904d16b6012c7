// The blockers as the player sees them: twirls, icings and nets drawn at the level start of
// catalogue levels, untouchable; a twirl's bite and the pulp it leaves; a net that falls off
// its candy, which stays and can be swiped again; swipes into blockers that do nothing.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "game/splash.h"
#include "levelui/level.h"
#include "modules/game.h"
#include "platform/headless/virtualmixer.h"
#include "platform/image.h"
#include "sound/keysound.h"
#include "support.h"
#include "tools/scenario/levelcommands.h"

using meriwen::Kind;
using meriwen::Placement;

namespace {

class Blockers : public ::testing::Test {
 protected:
  Blockers() {
    rt = testing_support::makeRuntimeWithMixer(dir.path(), 5, mixer);
    game = std::make_unique<meriwen::Game>(*rt, meriwen::GameOptions{});
    game->splash->load();
  }
  meriwen::Level& lv() { return *game->level; }
  int at(int col, int row) { return lv().board.cellAt(col, row); }

  void start(const std::string& mode, int level) {
    lv().jumpstart(mode, level);
    ASSERT_TRUE(lv().loaded);
    ASSERT_EQ(game->playLevel(), "");
    settle();
  }
  // Lays a quiet background (no line, no swap of two of its pieces makes one) with these
  // pieces on top, keeping holes and the pulp under the cells: {column, row} → token.
  void lay(const std::map<std::pair<int, int>, std::string>& pieces) {
    std::vector<std::string> rows;
    for (int row = lv().board.rows; row >= 1; --row) {
      std::string line;
      for (int col = 1; col <= lv().board.cols; ++col) {
        auto it = pieces.find({col, row});
        const std::string quiet(1, "def"[(col + 2 * row) % 3]);
        const int pulp = lv().board.cell(at(col, row)).pulp;
        const std::string under = pulp > 0 ? "/" + std::to_string(pulp) : "";
        line += lv().board.cell(at(col, row)).isBlackhole ? "- "
                : it != pieces.end()                      ? it->second + under + " "
                                                          : quiet + under + " ";
      }
      rows.push_back(line);
    }
    ASSERT_EQ(scenario::applyBoard(lv(), rows), "");
  }
  void swipe(int cell, double dx, double dy) {
    const plat::Point p = lv().candy(cell)->localToContent(0, 0);
    rt->injectTouch(plat::TouchPhase::began, p.x, p.y);
    rt->injectTouch(plat::TouchPhase::ended, p.x + dx, p.y + dy);
  }
  void settle() {
    rt->advance(1000.0 / 60.0);
    for (int i = 0; i < 3600 && !scenario::boardSettled(lv()); ++i) rt->advance(1000.0 / 60.0);
    ASSERT_TRUE(scenario::boardSettled(lv())) << "the board did not settle";
  }
  size_t plays(const std::string& file) const {
    size_t n = 0;
    for (const auto& h : mixer->history()) n += game->keysound->fileOf(h.sound) == file;
    return n;
  }
  static std::string imageOf(const plat::DisplayRef& obj) {
    auto img = std::dynamic_pointer_cast<plat::Image>(obj);
    return img && img->texture ? img->texture->name() : "";
  }
  static plat::DisplayRef netOf(const meriwen::CandyRef& piece) {
    for (const plat::DisplayRef& child : piece->children()) {
      if (child->type == "net") return child;
    }
    return nullptr;
  }

  testing_support::TempDir dir;
  std::unique_ptr<plat::Runtime> rt;
  plat::VirtualMixer* mixer = nullptr;
  std::unique_ptr<meriwen::Game> game;
};

TEST_F(Blockers, TheLevelStartDrawsTwirlsIcingsAndNetsUntouchable) {
  struct Case {
    int level;
    std::string pulpBox, netBox;
  };
  // Level 10: 23 layers of pulp and four twirls of 4; level 11: six nets.
  for (const Case& c : {Case{10, "0 / 39", ""}, Case{11, "", "0 / 6"}}) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    start("3", c.level);
    meriwen::Level& l = lv();
    const meriwen::BoardLayout& lay = l.board.layout;
    for (int n : l.board.def.twirl) {
      const meriwen::CandyRef& piece = l.candy(n);
      EXPECT_EQ(imageOf(piece->image()), "twirl2.png") << "cell " << n;
      auto img = std::dynamic_pointer_cast<plat::Image>(piece->image());
      EXPECT_EQ(img->width, lay.width + 2);
      EXPECT_EQ(img->height, lay.height);
      EXPECT_FALSE(piece->hasbutton);
      EXPECT_EQ(l.board.cell(n).ctypeid, Kind::blocker);
    }
    for (int n : l.board.def.icing) {
      EXPECT_EQ(imageOf(l.candy(n)->image()), "icing.png") << "cell " << n;
      EXPECT_FALSE(l.candy(n)->hasbutton);
    }
    for (int n : l.board.def.lock) {
      const meriwen::CandyRef& piece = l.candy(n);
      const plat::DisplayRef net = netOf(piece);
      ASSERT_TRUE(net) << "cell " << n;
      EXPECT_EQ(imageOf(net), "net2x.png");
      EXPECT_EQ(net, piece->child(piece->numChildren() - 1));
      EXPECT_DOUBLE_EQ(net->rotation + piece->rotation, 0);  // upright
      EXPECT_FALSE(piece->hasbutton);
      EXPECT_TRUE(l.board.cell(n).islock);
      EXPECT_EQ(l.board.cell(n).ctypeid, l.board.cell(n).piece.ctypeid);  // it keeps its kind
    }
    if (!c.pulpBox.empty()) {
      EXPECT_EQ(l.hud.value(meriwen::Hud::kPulpBox)->text(), c.pulpBox);
    }
    if (!c.netBox.empty()) {
      EXPECT_EQ(l.hud.value(meriwen::Hud::kNetBox)->text(), c.netBox);
    }
  }
}

TEST_F(Blockers, ATwirlBitesBreaksAndLeavesThreeLayersThatTheCounterShows) {
  start("3", 10);
  // Row 4 under (5, 5): "a" "a" and an "a" below the third, which moves up.
  lay({{{4, 4}, "a"}, {{5, 4}, "a"}, {{6, 3}, "a"}, {{5, 5}, "T"}});
  const int n = at(5, 5);
  ASSERT_FALSE(lv().board.cell(n).isBlackhole);
  ASSERT_TRUE(lv().board.cell(n).istwirl);
  const int before = lv().board.levelstatus.jellynumber;
  swipe(at(6, 3), 0, -40);
  rt->advance(150);  // the exchange; the pass has run
  EXPECT_EQ(plays("biteapple.ogg"), 1u);
  EXPECT_EQ(lv().board.cell(n).pulp, 3);
  // Three layers: the darkest shade, fully shown.
  auto tile = std::dynamic_pointer_cast<plat::Group>(lv().pulpLayer->child(n - 1))->child(0);
  EXPECT_FLOAT_EQ(tile->fill.r, 0.1f);
  EXPECT_DOUBLE_EQ(tile->alpha, 1);
  settle();
  EXPECT_FALSE(lv().board.cell(n).istwirl);
  EXPECT_NE(imageOf(lv().candy(n)->image()), "twirl2.png");
  // The counter: the twirl's 4 units among the level's, less the layers left on the board.
  int layers = 0;
  for (int i = 1; i <= lv().board.cellCount(); ++i) layers += lv().board.cell(i).pulp;
  EXPECT_GE(lv().board.cell(n).pulp, 1);
  EXPECT_EQ(lv().board.levelstatus.jellycount, before - layers);
  EXPECT_EQ(lv().hud.value(meriwen::Hud::kPulpBox)->text(),
            std::to_string(lv().board.levelstatus.jellycount) + " / " + std::to_string(before));
}

TEST_F(Blockers, ANetFallsAndItsCandyStaysAndCanBeSwipedAgain) {
  start("3", 11);
  // Two nets: one on the "a" that completes the line, one out of the way.
  lay({{{4, 4}, "a"}, {{5, 4}, "aN"}, {{6, 3}, "a"}, {{2, 9}, "fN"}});
  const int netted = at(5, 4), other = at(2, 9);
  const meriwen::CandyRef piece = lv().candy(netted);
  ASSERT_TRUE(netOf(piece));
  const long score = lv().board.levelstatus.scorebuffer;
  swipe(at(6, 3), 0, -40);
  settle();
  EXPECT_EQ(plays("netout2.ogg"), 1u);
  // The same piece, in its cell, with its kind and without its net, touchable.
  EXPECT_EQ(lv().candy(netted), piece);
  EXPECT_FALSE(netOf(piece));
  EXPECT_TRUE(piece->hasbutton);
  EXPECT_FALSE(lv().board.cell(netted).islock);
  EXPECT_GE(lv().board.levelstatus.scorebuffer - score, 2 * 50 + 150);
  // The laid board's two nets are the level's now: one of them is gone.
  EXPECT_EQ(lv().hud.value(meriwen::Hud::kNetBox)->text(), "1 / 2");
  // A netted candy cannot be swiped, and nothing goes into it.
  const meriwen::CandyRef still = lv().candy(other);
  const long moves = lv().board.levelstatus.moves;
  swipe(other, 40, 0);
  swipe(other - lv().board.rows, 40, 0);  // its left neighbour, towards it
  settle();
  EXPECT_EQ(lv().board.levelstatus.moves, moves);
  EXPECT_EQ(lv().candy(other), still);
}

TEST_F(Blockers, SwipesIntoTwirlsAndIcingsDoNothing) {
  start("3", 10);
  // (4, 5) right into (5, 5) would make three "a" in column 5.
  lay({{{4, 5}, "a"}, {{5, 4}, "a"}, {{5, 6}, "a"}});
  for (const Placement what : {Placement::twirl, Placement::icing}) {
    if (what == Placement::twirl) {
      lv().board.placetwirl(at(5, 5), true);
    } else {
      lv().board.placeicing(at(5, 5), true);
    }
    lv().board.updateswipeflags();
    lv().present();
    const long moves = lv().board.levelstatus.moves;
    const meriwen::CandyRef mover = lv().candy(at(4, 5));
    swipe(at(4, 5), 40, 0);
    settle();
    EXPECT_EQ(lv().board.levelstatus.moves, moves);
    EXPECT_EQ(lv().candy(at(4, 5)), mover);
    EXPECT_EQ(plays("swap.ogg"), 0u);
  }
}

}  // namespace

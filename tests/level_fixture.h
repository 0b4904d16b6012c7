// A level on a test runtime with every cell open (no holes), a board laid from text, swipes
// through the real touch handler, and the invariants every settled board must keep.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "levelui/level.h"
#include "modules/game.h"
#include "rules/codes_print.h"
#include "support.h"
#include "tools/scenario/levelcommands.h"

namespace testing_support {

class LevelFixture : public ::testing::Test {
 protected:
  TempDir dir;
  std::unique_ptr<plat::Runtime> rt = makeRuntime(dir.path(), 7);
  meriwen::Game game{*rt, meriwen::GameOptions{}};
  meriwen::Level& lv = *game.level;

  // Starts level 1 (no move limit) in MEDIUM and opens every hole.
  void open(const std::string& mode = "3", int id = 1) {
    lv.jumpstart(mode, id);
    for (int n = 1; n <= lv.board.cellCount(); ++n) lv.board.cell(n).isBlackhole = false;
    lv.board.computeedges();
    game.playLevel();
  }

  // A quiet background of "d", "e" and "f" on diagonals: no line of three, and no swap of two
  // of its pieces makes one.
  static std::string background(int col, int row) {
    return std::string(1, "def"[(col + 2 * row) % 3]);
  }

  // Lays the background with the given pieces on top: {column, row} → token. The pulp under
  // each cell stays, unless the token gives its own (a/2).
  void lay(const std::map<std::pair<int, int>, std::string>& pieces) {
    std::vector<std::string> rows;
    for (int row = lv.board.rows; row >= 1; --row) {
      std::string line;
      for (int col = 1; col <= lv.board.cols; ++col) {
        auto it = pieces.find({col, row});
        std::string token = it != pieces.end() ? it->second : background(col, row);
        const int pulp = lv.board.cell(at(col, row)).pulp;
        if (pulp > 0 && token != "-" && token.find('/') == std::string::npos) {
          token += "/" + std::to_string(pulp);
        }
        line += token + " ";
      }
      rows.push_back(line);
    }
    const std::string why = scenario::applyBoard(lv, rows);
    ASSERT_EQ(why, "");
  }

  int at(int col, int row) const { return lv.board.cellAt(col, row); }

  // Presses the piece of `cell` and releases `dx`, `dy` points away in the same frame.
  void drag(int cell, double dx, double dy) {
    const plat::Point p = lv.candy(cell)->localToContent(0, 0);
    rt->injectTouch(plat::TouchPhase::began, p.x, p.y);
    rt->injectTouch(plat::TouchPhase::ended, p.x + dx, p.y + dy);
  }
  void swipe(int cell, const std::string& dir) {
    drag(cell,
         dir == "left"    ? -40
         : dir == "right" ? 40
                          : 0,
         dir == "up"     ? -40
         : dir == "down" ? 40
                         : 0);
  }
  // Advances past the 150 ms exchange: the move is committed and its first pass has run.
  void commit() { rt->advance(150); }
  void settle() {
    rt->advance(1000.0 / 60.0);
    for (int i = 0; i < 3600 && !scenario::boardSettled(lv); ++i) rt->advance(1000.0 / 60.0);
    ASSERT_TRUE(scenario::boardSettled(lv)) << "the board did not settle";
  }

  meriwen::Kind kind(int col, int row) const { return lv.board.cell(at(col, row)).ctypeid; }
  meriwen::Special special(int col, int row) const { return lv.board.cell(at(col, row)).special; }
  meriwen::Mark markAt(int col, int row) const {
    return lv.board.cellmarks[static_cast<size_t>(at(col, row))];
  }
  // The same as the dump writes them.
  std::string kindText(int col, int row) const { return std::string(text(kind(col, row))); }
  std::string specialText(int col, int row) const { return std::string(text(special(col, row))); }
  std::string markText(int col, int row) const { return std::string(text(markAt(col, row))); }
  // The picture of the piece of cell (col, row), and the rules' piece there.
  const meriwen::CandyRef& candyAt(int col, int row) const { return lv.candy(at(col, row)); }
  const meriwen::Piece& pieceAt(int col, int row) const {
    return lv.board.cell(at(col, row)).piece;
  }

  // Every non-hole cell holds exactly one live piece picture in the candy layer, standing where
  // its cell is, with the Cell's content equal to its piece's; the animation counter is back to 0.
  void checkInvariants() {
    EXPECT_LE(lv.board.levelstatus.animationcount, 0);
    EXPECT_EQ(lv.board.levelstatus.animationcount, 0);
    size_t live = 0;
    for (const auto& c : lv.candyLayer->children()) live += !c->isRemoved();
    EXPECT_EQ(live, static_cast<size_t>(lv.board.cellCount()));
    for (int n = 1; n <= lv.board.cellCount(); ++n) {
      const meriwen::Cell& c = lv.board.cell(n);
      const meriwen::CandyRef& picture = lv.candy(n);
      ASSERT_TRUE(picture) << "cell " << n;
      EXPECT_FALSE(picture->isRemoved()) << "cell " << n;
      EXPECT_EQ(picture->parent(), lv.candyLayer) << "cell " << n;
      EXPECT_EQ(picture->index, n);
      EXPECT_EQ(c.piece.index, n);
      EXPECT_EQ(c.ctypeid, c.piece.ctypeid) << "cell " << n;
      EXPECT_EQ(c.special, c.piece.special) << "cell " << n;
      EXPECT_EQ(c.islock, c.piece.islock) << "cell " << n;
      EXPECT_EQ(c.isbear, c.piece.isbear) << "cell " << n;
      EXPECT_EQ(c.isworm, c.piece.isworm) << "cell " << n;
      EXPECT_NE(c.ctypeid, meriwen::Kind::none) << "cell " << n;
      EXPECT_NEAR(picture->x, c.x, 1e-6) << "cell " << n;
      EXPECT_NEAR(picture->y, c.y, 1e-6) << "cell " << n;
    }
    EXPECT_EQ(lv.board.levelstatus.cascadecount, 0);
    EXPECT_EQ(lv.board.levelstatus.cascadedone, 0);
  }
};

}  // namespace testing_support

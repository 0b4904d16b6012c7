// The board's rules alone, with no picture: moves played to their settled board, what they
// report, and boards built from the shipped catalogue.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <variant>

#include "codes_print.h"
#include "engine/board.h"
#include "engine/levelcatalogue.h"
#include "engine/quickplay.h"

using namespace meriwen;

namespace {

// A board of level "1"'s geometry (9 × 11) with no holes and no items, laid from pieces on a
// quiet background of "d", "e" and "f" on diagonals (no line, and no swap of two of them makes
// one): {column, row} → kind and power (line candies blast their column).
struct Laid {
  Board board{7};
  explicit Laid(const std::map<std::pair<int, int>, std::pair<Kind, Special>>& pieces = {}) {
    LevelDef def;
    def.id = "1";
    board.setup("3", 1, def);
    for (int col = 1; col <= board.cols; ++col) {
      for (int row = 1; row <= board.rows; ++row) {
        auto it = pieces.find({col, row});
        const Kind quiet = plainKind(4 + (col + 2 * row) % 3);
        const auto [kind, special] =
            it != pieces.end() ? it->second : std::pair{quiet, Special::none};
        board.lay(at(col, row), kind, special,
                  special == Special::line ? Axis::vertical : Axis::none);
      }
    }
    board.updateswipeflags();
    board.takeevents();
  }
  int at(int col, int row) const { return board.cellAt(col, row); }
  // Every cell holds a piece whose content its Cell shares, nothing is marked or counted.
  void expectSettled() const {
    const LevelStatus& s = board.levelstatus;
    EXPECT_EQ(s.cascadecount, 0);
    EXPECT_EQ(s.cascadedone, 0);
    EXPECT_FALSE(s.gotmatch);
    EXPECT_FALSE(s.swapping);
    EXPECT_FALSE(s.cascading);
    for (int n = 1; n <= board.cellCount(); ++n) {
      const Cell& c = board.cell(n);
      EXPECT_NE(c.ctypeid, Kind::none) << "cell " << n;
      EXPECT_EQ(c.ctypeid, c.piece.ctypeid) << "cell " << n;
      EXPECT_EQ(c.special, c.piece.special) << "cell " << n;
      EXPECT_NE(c.special, Special::armed) << "cell " << n;
      EXPECT_EQ(c.piece.index, n);
      EXPECT_FALSE(c.piece.procdel) << "cell " << n;
      EXPECT_EQ(board.mark(n), Mark::none) << "cell " << n;
    }
  }
};

const std::pair<Kind, Special> kA{Kind::a, Special::none};

TEST(RulesAlone, ThreeInARowClearsScoresAndRefillsTheBoard) {
  Laid l({{{1, 1}, kA}, {{2, 1}, kA}, {{3, 2}, kA}});
  QuickPlay play(l.board);
  ASSERT_EQ(play.move(l.at(3, 2), Dir::down), QuickPlay::Result::played);
  EXPECT_GE(l.board.levelstatus.scorebuffer, 150);
  EXPECT_GE(l.board.levelstatus.cascaders, 1);
  EXPECT_GE(l.board.levelstatus.matchpitch, 1);
  l.expectSettled();
}

TEST(RulesAlone, ASwapThatLinesUpNothingGoesBackAndCountsNothing) {
  Laid l;
  // A score cap out of reach keeps the level in play: with no objective at all, the end check
  // of the swap's pass would win it, and its tally would count.
  l.board.levelstatus.hasscorecap = true;
  l.board.def.scorecap = 1000000;
  const Kind before = l.board.cell(l.at(5, 5)).ctypeid;
  QuickPlay play(l.board);
  EXPECT_EQ(play.move(l.at(5, 5), Dir::right), QuickPlay::Result::swappedback);
  EXPECT_EQ(l.board.cell(l.at(5, 5)).ctypeid, before);
  EXPECT_EQ(l.board.levelstatus.scorebuffer, 0);
  EXPECT_EQ(l.board.levelstatus.moves, 0);
  EXPECT_EQ(l.board.levelstatus.status, Status::playing);
  EXPECT_EQ(play.move(l.at(1, 1), Dir::left), QuickPlay::Result::refused);  // off the board
  l.expectSettled();
}

// What the first pass of a move reports, in the order it happened: the blast through the line
// candy's column, every cleared cell in cell order, and the new special on the move's cell.
TEST(RulesAlone, APassReportsItsBlastsClearsAndNewSpecials) {
  Laid l({{{1, 1}, kA},
          {{2, 1}, {Kind::a, Special::line}},
          {{4, 1}, kA},
          {{3, 2}, kA}});  // (3, 2) down: four "a" in row 1, a line candy among them
  Board& b = l.board;
  ASSERT_NE(b.startmove(l.at(3, 2), Dir::down), 0);
  ASSERT_EQ(b.commit(l.at(3, 2), l.at(3, 1), true), Board::Commit::matched);
  const Events events = b.takeevents();
  std::vector<int> cleared, formed;
  int blasts = 0;
  for (const Event& e : events) {
    if (const auto* c = std::get_if<ev::Cleared>(&e)) cleared.push_back(c->cell);
    if (const auto* f = std::get_if<ev::Formed>(&e)) formed.push_back(f->cell);
    if (const auto* x = std::get_if<ev::LineBlast>(&e)) {
      EXPECT_EQ(x->axis, Axis::vertical);
      EXPECT_EQ(x->cell, l.at(2, 1));
      ++blasts;
    }
  }
  EXPECT_EQ(blasts, 1);
  // The four cleared three of its cells and formed a line candy on the move's cell; the line
  // candy among them fired through its column.
  std::vector<int> want{l.at(1, 1)};
  for (int row = 1; row <= 11; ++row) want.push_back(l.at(2, row));
  want.push_back(l.at(3, 1));
  want.push_back(l.at(4, 1));
  EXPECT_EQ(cleared, want);
  EXPECT_EQ(formed, std::vector<int>{l.at(3, 1)});
  EXPECT_EQ(b.cell(l.at(3, 1)).special, Special::line);
  EXPECT_EQ(b.levelstatus.scorebuffer, 13 * 50 + 1000 + 1000);  // cleared, formed, fired
}

// A block of one kind three by three crosses a row and a column match in every cell: its pieces
// become wrap candies, which fire on the next pass instead of forming again, so the move ends.
TEST(RulesAlone, ABlockOfThreeByThreeOfOneKindStillSettles) {
  std::map<std::pair<int, int>, std::pair<Kind, Special>> pieces{
      {{1, 1}, kA}, {{2, 1}, kA}, {{3, 2}, kA}};
  for (int c = 4; c <= 6; ++c) {
    for (int r = 4; r <= 6; ++r) pieces[{c, r}] = {Kind::b, Special::none};
  }
  Laid l(pieces);
  QuickPlay play(l.board);
  ASSERT_EQ(play.move(l.at(3, 2), Dir::down), QuickPlay::Result::played);
  l.expectSettled();
  EXPECT_GE(l.board.levelstatus.cascaders, 9);  // the nine wraps fired
  for (int c = 4; c <= 6; ++c) {
    for (int r = 4; r <= 6; ++r) EXPECT_NE(l.board.cell(l.at(c, r)).special, Special::wrap);
  }
}

TEST(RulesAlone, ABoardWithoutMovesIsReshuffledKeepingItsSpecials) {
  Laid l({{{2, 2}, {Kind::a, Special::line}}});
  QuickPlay play(l.board);
  ASSERT_TRUE(l.board.findmove().empty());
  EXPECT_TRUE(play.check());
  EXPECT_EQ(l.board.levelstatus.status, Status::playing);
  EXPECT_EQ(l.board.cell(l.at(2, 2)).special, Special::line);
  EXPECT_EQ(l.board.cell(l.at(2, 2)).ctypeid, Kind::a);
  const auto [cell, dir] = l.board.findswipe();
  if (cell) {
    EXPECT_NE(play.move(cell, dir), QuickPlay::Result::refused);
  }
}

TEST(RulesAlone, TheFirstPossibleMoveIsTheHintsMover) {
  Laid l({{{1, 1}, kA}, {{2, 1}, kA}, {{3, 2}, kA}});
  const Board::Swipe s = l.board.findswipe();
  const std::vector<int> hint = l.board.findmove();
  ASSERT_FALSE(hint.empty());
  EXPECT_EQ(s.cell, hint.back());
  QuickPlay play(l.board);
  EXPECT_EQ(play.move(s.cell, s.dir), QuickPlay::Result::played);
}

// Two praises in the same second draw the same line; the stream the refills draw from follows
// the praise's second.
TEST(RulesAlone, APraiseReseedsTheRulesStreamFromItsSecond) {
  Board a(3), b(3);
  a.levelstatus.status = b.levelstatus.status = Status::completed;
  const Board::Praised pa = a.praise(41, false, true), pb = b.praise(41, false, true);
  EXPECT_EQ(pa.row, PraiseRow::completion);
  EXPECT_EQ(pa.line, pb.line);
  EXPECT_EQ(a.random.random(1, 1000000), b.random.random(1, 1000000));
  b.praise(42, false, true);
  EXPECT_NE(a.random.random(1, 1000000), b.random.random(1, 1000000));
  EXPECT_EQ(a.praise(50, true, false).line, 1);  // the reshuffle's one line
  a.levelstatus.status = Status::playing;
  a.levelstatus.cascaders = 2;
  EXPECT_EQ(a.praise(50, false, true).row, PraiseRow::none);
}

// Every level of the shipped catalogue in every mode, played by the rules alone for a while:
// each move ends on a whole board.
TEST(RulesAlone, EveryLevelPlaysOnAWholeBoard) {
  std::ifstream in(MERIWEN_ASSETS_DIR "/catalogue.json", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const CatalogueResult catalogue = loadCatalogue(text.str(), "catalogue.json");
  ASSERT_EQ(catalogue.levels.size(), 60u);
  Board board(11);
  int played = 0;
  for (size_t i = 0; i < catalogue.levels.size(); ++i) {
    for (const char* mode : {"1", "3", "5"}) {
      board.setup(mode, static_cast<int>(i) + 1, catalogue.levels[i]);
      QuickPlay play(board);
      for (int m = 0; m < 5 && board.levelstatus.status == Status::playing; ++m) {
        const auto [cell, dir] = board.findswipe();
        if (!cell) {
          play.check();
          continue;
        }
        if (play.move(cell, dir) == QuickPlay::Result::played) ++played;
        ASSERT_EQ(board.levelstatus.cascadecount, 0) << "level " << i + 1 << " mode " << mode;
        ASSERT_FALSE(board.levelstatus.gotmatch);
        for (int n = 1; n <= board.cellCount(); ++n) {
          ASSERT_NE(board.cell(n).ctypeid, Kind::none) << "level " << i + 1 << " cell " << n;
        }
      }
    }
  }
  EXPECT_GT(played, 400);  // a level whose goal is met ends after its first move
}

}  // namespace

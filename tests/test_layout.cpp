// Laying boards with items: `setboard` gives every item its fields, the level its counters and
// HUD boxes, and refuses a bad board whole with the line, the cell and the reason.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "levelui/level.h"
#include "tools/scenario/levelcommands.h"
#include "tools/soak/session.h"

namespace {

using meriwen::Kind;
using nlohmann::json;

json lastDump(const soak::Session& s) {
  const std::string printed = s.printed();
  const auto end = printed.find_last_not_of('\n');
  const auto start = printed.rfind('\n', end);
  return json::parse(printed.substr(start == std::string::npos ? 0 : start + 1));
}

std::string setboard(const std::vector<std::string>& rows) {
  std::string out = "setboard\n";
  for (const std::string& r : rows) out += r + "\n";
  return out;
}

// Every item, by {column, row from the bottom}, laid over level 1 (which has none of its own).
const std::map<std::pair<int, int>, std::string> kItems = {
    {{3, 9}, "eX"},      // the keyhole hides an "e"
    {{6, 9}, "aK"},      // a key
    {{4, 8}, "dN"},      // a net
    {{2, 7}, "T/1"},     // a twirl on one layer of pulp
    {{5, 7}, "I"},       // an icing
    {{7, 7}, "C4"},      // a chick
    {{3, 5}, "fB"},      // a bunny
    {{7, 5}, "dE/3"},    // an egg on three layers
    {{4, 4}, "aM:EGG"},  // an egg hidden in a box
    {{3, 1}, "*"},       // a carrot on the bottom row
    {{6, 1}, "aT9"},     // a bomb of nine seconds
};

// The rows of level 1's fresh board (its holes stay) with `items` on top.
std::vector<std::string> over(soak::Session& s,
                              const std::map<std::pair<int, int>, std::string>& items) {
  std::vector<std::string> rows = scenario::layoutRows(s.level());
  for (int r = 0; r < 11; ++r) {
    std::istringstream in(rows[static_cast<size_t>(r)]);
    std::string line, tok;
    for (int col = 1; in >> tok; ++col) {
      auto it = items.find({col, 11 - r});
      line += (col > 1 ? " " : "") + (it != items.end() ? it->second : tok);
    }
    rows[static_cast<size_t>(r)] = line;
  }
  return rows;
}

TEST(Setboard, LaysEveryItemWithItsCountersAndBoxes) {
  soak::ScratchDir docs;
  soak::Session s(4, docs.path());
  ASSERT_EQ(s.run("start 3 1"), "");
  const std::vector<std::string> rows = over(s, kItems);
  ASSERT_EQ(s.run(setboard(rows) + "dump"), "");
  const json d = lastDump(s);
  EXPECT_EQ(d["layout"], json(rows));
  const meriwen::Level& lv = s.level();
  EXPECT_EQ(d["jellynumber"], 1 + 3 + 4);  // the layers and the twirl's four
  EXPECT_EQ(d["netcount"], 1);
  EXPECT_EQ(d["wormnumber"], 1);
  EXPECT_EQ(d["bearnumber"], 1);
  EXPECT_EQ(d["keycount"], 1);
  EXPECT_EQ(d["keyholecount"], 1);
  EXPECT_EQ(lv.board.def.netnumber, 1);
  EXPECT_EQ(lv.board.def.egg, 2);  // the egg in play and the one in its box
  EXPECT_EQ(lv.board.def.ing.size(), 1u);
  const json want = {{"SCORE", "0"},          {"SCORE CAP", "10,000"}, {"DARK PULP", "0 / 8"},
                     {"CARROT", "0 / 1"},     {"NET", "0 / 1"},        {"CHICK", "0 / 1"},
                     {"STAR CANDY", "0 / 1"}, {"BUNNY", "0 / 1"},      {"EASTER EGG", "0 / 2"}};
  EXPECT_EQ(d["hud"], want);
  // The keyhole's Cell keeps the kind it hides; its piece forms no line.
  const int keyhole = lv.board.cellAt(3, 9);
  EXPECT_EQ(lv.board.cell(keyhole).pulp, 0);
  EXPECT_EQ(lv.board.cell(lv.board.cellAt(7, 5)).pulp, 3);
  EXPECT_EQ(lv.board.cell(keyhole).ctypeid, Kind::e);
  EXPECT_EQ(lv.board.cell(keyhole).piece.ctypeid, Kind::blocker);
  EXPECT_EQ(lv.board.cell(keyhole).iskeyhole, Kind::e);
  EXPECT_EQ(lv.board.levelstatus.currentkeyholeidx, keyhole);
  // Blockers, the netted candy and the keyhole take no touches and no swaps.
  for (const auto& [col, row] : {std::pair{3, 9}, {4, 8}, {2, 7}, {5, 7}, {7, 7}}) {
    const int n = lv.board.cellAt(col, row);
    EXPECT_FALSE(lv.candy(n)->hasbutton) << "cell " << n;
    EXPECT_FALSE(lv.board.cell(n + lv.board.rows).canswipe_left) << "cell " << n;
  }
  const meriwen::Piece& bomb = lv.board.cell(lv.board.cellAt(6, 1)).piece;
  EXPECT_TRUE(lv.board.cell(lv.board.cellAt(3, 1)).eng);
  EXPECT_TRUE(bomb.bomb);
  EXPECT_EQ(bomb.bombvalue, 9);
  EXPECT_EQ(lv.board.cell(lv.board.cellAt(4, 4)).piece.theitem, meriwen::Item::egg);
}

TEST(Setboard, ARefusedBoardChangesNothingAndSaysWhereAndWhy) {
  soak::ScratchDir docs;
  soak::Session s(4, docs.path());
  ASSERT_EQ(s.run("start 3 1\nplay\ndump"), "");
  const json before = lastDump(s);
  struct Bad {
    std::vector<std::string> rows;
    std::string why;
  };
  auto with = [&](std::map<std::pair<int, int>, std::string> items) {
    std::map<std::pair<int, int>, std::string> all = kItems;
    for (auto& [at, token] : items) all[at] = token;
    return over(s, all);
  };
  const Bad cases[] = {
      {with({{{3, 9}, "e"}}),
       "setboard row 3 (line 5), cell 64 (column 6): a key (K) needs a keyhole (X) to go to"},
      {with({{{4, 10}, "dX"}}),
       "setboard row 3 (line 5), cell 31 (column 3): a second keyhole (the first is cell 43); a "
       "level has one"},
      {with({{{5, 6}, "-"}}),
       "setboard row 6 (line 8), cell 50 (column 5): the cell is no hole, - keeps holes only"},
      {with({{{1, 1}, "a"}}),
       "setboard row 11 (line 13), cell 1 (column 1): the cell is a hole, write -"},
      {with({{{9, 3}, "cS"}}),
       "setboard row 9 (line 11), cell 91 (column 9): a keyhole (cell 31) and a star candy (cell "
       "91): the keyhole opens into the star candy, so a board holds one or the other"},
  };
  for (const Bad& b : cases) {
    std::string script = "dump\n" + setboard(b.rows);
    EXPECT_EQ(s.run(script), "script:2: " + b.why);
  }
  ASSERT_EQ(s.run("dump"), "");
  json after = lastDump(s);
  after["time"] = before["time"];
  EXPECT_EQ(after, before);
}

TEST(Setboard, ABadTokenStopsTheScriptBeforeAnythingRuns) {
  soak::ScratchDir docs;
  soak::Session s(4, docs.path());
  std::vector<std::string> rows(11, "d e f d e f d e f");
  rows[4] = "e T/1 d e I f C5 f d";
  const std::string why = s.run("start 3 1\n" + setboard(rows));
  EXPECT_EQ(why,
            "script:2: setboard row 5 (line 7), cell 73 (column 7): \"C5\": a chick has "
            "strength 1 to 4 (C1 … C4), not \"C5\"");
  EXPECT_FALSE(s.level().loaded) << "the level must not have started";
}

}  // namespace

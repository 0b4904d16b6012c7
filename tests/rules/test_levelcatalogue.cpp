// The level catalogue: the shipped file, its opening levels, and what the loader says about
// broken records and damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/levelcatalogue.h"
#include "engine/scaling.h"

using namespace meriwen;
using nlohmann::json;

namespace {

// Checks the level catalogue's loader from two sides: the shipped file must load and be winnable,
// and text broken on purpose must bring the right message. The shipped tests share one parsed
// result. The record tests build a small good catalogue, change one record through a callback,
// serialise it and load it again, so the whole way from text to message is covered. Errors make a
// load fail and leave it without levels, while warnings keep the levels. Messages are compared as
// text, so rewording one in the loader means changing it here too.
const char* const kAllModes[] = {"1", "2", "3", "4", "5"};

// Reads in binary so that the loader gets the exact bytes. A file that cannot be opened gives an
// empty string, so the failure shows up later, as a load error in the tests.
std::string shippedText() {
  std::ifstream in(MERIWEN_ASSETS_DIR "/catalogue.json", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The local static is loaded on the first call and shared by the tests that follow, so references
// taken into it stay valid until the program ends.
const CatalogueResult& shipped() {
  static const CatalogueResult result = loadCatalogue(shippedText(), "catalogue.json");
  return result;
}

// Matches part of a message, so a case may leave out the tail of a long one. An empty list gives
// false.
bool anyContains(const std::vector<std::string>& messages, const std::string& part) {
  return std::any_of(messages.begin(), messages.end(),
                     [&](const std::string& m) { return m.find(part) != std::string::npos; });
}

std::string joined(const std::vector<std::string>& messages) {
  std::string all;
  for (const std::string& m : messages) all += "  " + m + "\n";
  return all;
}

// [SECTION] The shipped catalogue -------------------------------------------------------------

TEST(ShippedCatalogue, LoadsWithoutErrors) {
  const CatalogueResult& result = shipped();
  EXPECT_TRUE(result.ok) << joined(result.errors);
  EXPECT_TRUE(result.errors.empty()) << joined(result.errors);
  ASSERT_EQ(result.levels.size(), 60u);
  // Warnings are printed but do not fail the test: a file with warnings can still be ok.
  for (const std::string& w : result.warnings) std::cout << "catalogue warning: " << w << "\n";
  for (size_t i = 0; i < result.levels.size(); ++i) {
    // Ids are text and count from 1, so index 0 must hold "1" and index 59 must hold "60".
    EXPECT_EQ(result.levels[i].id, std::to_string(i + 1));
  }
}

// The bounds start just outside the valid layers 1…3, so the first cell replaces both. Without
// pulp they stay at 4 and 0, which is what the table below expects for level 1.
int layersIn(const LevelDef& def, int& lowest, int& highest) {
  int total = 0;
  lowest = 4;
  highest = 0;
  for (const PulpCell& p : def.jelly) {
    total += p.layers;
    lowest = std::min(lowest, p.layers);
    highest = std::max(highest, p.layers);
  }
  return total;
}

TEST(ShippedCatalogue, OpeningLevelsMatchTheirDesign) {
  const auto& levels = shipped().levels;
  // Stops here if the load failed, before levels[i] could read past the end.
  ASSERT_GE(levels.size(), 4u);
  struct Row {
    size_t holes, pulpCells;
    int lowLayer, highLayer;
    size_t carrots, bunnies, mystery;
    int eggs, moves, time, cap;
  };
  // One row per level, in the field order of Row. In moves and time, -1 means that the level has
  // no such limit.
  const Row rows[] = {
      {20, 0, 4, 0, 0, 0, 0, 0, -1, -1, 10000},
      {40, 13, 1, 3, 0, 0, 0, 0, 35, 180, 30000},
      {12, 12, 2, 3, 1, 9, 0, 0, 45, 240, 40000},
      {24, 25, 1, 3, 0, 0, 10, 5, 50, 240, 45000},
  };
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE("level " + std::to_string(i + 1));
    const LevelDef& def = levels[i];
    const Row& r = rows[i];
    int low = 0, high = 0;
    layersIn(def, low, high);
    EXPECT_EQ(def.blackhole.size(), r.holes);
    EXPECT_EQ(def.jelly.size(), r.pulpCells);
    EXPECT_EQ(low, r.lowLayer);
    EXPECT_EQ(high, r.highLayer);
    EXPECT_EQ(def.ing.size(), r.carrots);
    EXPECT_EQ(def.bear.size(), r.bunnies);
    EXPECT_EQ(def.mystery.size(), r.mystery);
    EXPECT_EQ(def.egg, r.eggs);
    EXPECT_EQ(def.movesleft, r.moves);
    EXPECT_EQ(def.expires, r.time);
    EXPECT_EQ(def.scorecap, r.cap);
    // Nothing else on the opening boards.
    EXPECT_TRUE(def.twirl.empty() && def.icing.empty() && def.lock.empty() && def.worm.empty());
    EXPECT_TRUE(def.bomb.empty() && def.key.keyhole.empty() && def.key.keys.empty());
  }
  // Level 1's four inner holes, the ones RELAX turns into cells.
  const auto& holes = levels[0].blackhole;
  for (int inner : {17, 46, 54, 83}) {
    EXPECT_EQ(std::count(holes.begin(), holes.end(), inner), 1) << inner;
  }
  // Mode "1" is RELAX: 20 holes less the four inner ones leaves 16.
  EXPECT_EQ(holesForMode("1", holes).size(), 16u);
  // Mode "5" raises the cap by 15 percent, so 45000 becomes 51750.
  EXPECT_EQ(scaleScoreCap("5", levels[3].scorecap), 51750);
}

// Every level, in every mode, can be won by what its data says: the loader's own checks, and an
// independent look at what each mode leaves of the level.
TEST(ShippedCatalogue, EveryLevelIsWinnableInEveryMode) {
  const auto& levels = shipped().levels;
  ASSERT_EQ(levels.size(), 60u);
  std::set<std::string> objectivesUsed, challengesUsed;
  for (const LevelDef& def : levels) {
    for (const char* mode : kAllModes) {
      SCOPED_TRACE("level " + def.id + " mode " + mode);
      // Compared with an empty list, not tested with empty(), so that a failure prints the
      // problems themselves.
      EXPECT_EQ(winnabilityProblems(def, mode), std::vector<std::string>{});
      // The goals are judged on the mode's working copy, and the holes come from holesForMode,
      // since both can differ from the level as written.
      const LevelDef copy = workingCopy(mode, def);
      const auto holes = holesForMode(mode, def.blackhole);
      const std::set<int> holeSet(holes.begin(), holes.end());
      for (int carrot : copy.ing) {
        // Cells are numbered upwards, column by column, 11 to a column, so this finds the bottom
        // cell of the carrot's column: carrot 16 gives 15 / 11 * 11 + 1 = 12. With a hole there
        // the carrot could never be collected.
        EXPECT_EQ(holeSet.count((carrot - 1) / 11 * 11 + 1), 0u) << "carrot " << carrot;
      }
      EXPECT_EQ(def.key.keyhole.empty(), def.key.keys.empty());
      // Stricter than the loader, which only warns about more eggs than boxes. In that state no
      // box hides an egg, so a shipped level must not get there.
      EXPECT_LE(def.egg, static_cast<int>(def.mystery.size()));
      // Icing, bombs and mystery boxes do not count as objectives here. A cap of -1 means none,
      // hence the test for more than zero.
      const bool objective = copy.scorecap > 0 || !copy.jelly.empty() || !copy.twirl.empty() ||
                             !copy.ing.empty() || !copy.lock.empty() || !copy.worm.empty() ||
                             !copy.key.keys.empty() || !copy.bear.empty() || copy.egg > 0;
      EXPECT_TRUE(objective);
    }
    // Taken from the level as written, once per level and outside the mode loop. The sets drop
    // repeats.
    if (def.scorecap != -1) objectivesUsed.insert("score cap");
    if (!def.jelly.empty() || !def.twirl.empty()) objectivesUsed.insert("pulp");
    if (!def.ing.empty()) objectivesUsed.insert("carrots");
    if (!def.lock.empty()) objectivesUsed.insert("nets");
    if (!def.worm.empty()) objectivesUsed.insert("chicks");
    if (!def.key.keys.empty()) objectivesUsed.insert("star candy");
    if (!def.bear.empty()) objectivesUsed.insert("bunnies");
    if (def.egg > 0) objectivesUsed.insert("eggs");
    // The two parts are joined into one label: a level with both limits gives "movestime", one
    // with neither gives an empty label.
    challengesUsed.insert(std::string(def.movesleft != -1 ? "moves" : "") +
                          (def.expires != -1 ? "time" : ""));
  }
  // Eight labels can be inserted above, so each kind of objective must occur in at least one
  // level. The next check asks the same of the four combinations of limits.
  EXPECT_EQ(objectivesUsed.size(), 8u);
  EXPECT_EQ(challengesUsed, (std::set<std::string>{"", "moves", "time", "movestime"}));
}

// [SECTION] Broken records ----------------------------------------------------------------------

// A small record that loads cleanly; the cases below break it one field at a time.
json goodRecord(int position) {
  // The holes are the four corners of the board, and no cell appears in two lists, so an overlap
  // in a case below comes from its own change. Empty lists are written as json::array() because a
  // bare {} does not make a list.
  return json{{"id", std::to_string(position)},
              {"boardsize", {9, 11}},
              {"tilesize", {34, 34}},
              {"blackhole", {1, 11, 89, 99}},
              {"jelly", {{50, 1}, {51, 2}, {52, 3}}},
              {"ing", {16}},
              {"twirl", {30}},
              {"icing", json::array()},
              {"lock", {60}},
              {"mystery", {70, 72}},
              {"worm", json::array()},
              {"key", {{49}, {25, 80}}},
              {"bomb", json::array()},
              {"bear", json::array()},
              {"egg", 1},
              {"movesleft", 40},
              {"expires", -1},
              {"scorecap", -1}};
}

// Sixty good records with record 7 passed through `mutate`.
std::string catalogueWith(const std::function<void(json&)>& mutate) {
  json levels = json::array();
  for (int position = 1; position <= 60; ++position) {
    json record = goodRecord(position);
    // The callback gets the record by reference and may edit it, drop a field or replace it
    // altogether. The other 59 records stay good.
    if (position == 7) mutate(record);
    levels.push_back(record);
  }
  return levels.dump(1);
}

// The cases below rest on this: if the fixture had a fault of its own, their messages would prove
// little. Index 6 is record 7, the one they change.
TEST(CatalogueChecks, GoodFixtureLoads) {
  const CatalogueResult result = loadCatalogue(catalogueWith([](json&) {}), "catalogue.json");
  EXPECT_TRUE(result.ok) << joined(result.errors);
  EXPECT_TRUE(result.warnings.empty()) << joined(result.warnings);
  EXPECT_EQ(result.levels.size(), 60u);
  EXPECT_EQ(result.levels[6].key.keys, (std::vector<int>{25, 80}));
  EXPECT_EQ(result.levels[6].jelly[2], (PulpCell{52, 3}));
}

// Shared by two tables: one looks for the message among the errors, the other among the warnings.
// The name labels the case in the test output.
struct BrokenCase {
  const char* name;
  std::function<void(json&)> mutate;
  const char* message;  // expected inside one error, after the file name
};

TEST(CatalogueChecks, BrokenRecordsFailWithTheLevelAndTheField) {
  // Positions in lists count from 0 but cells count from 1, so jelly[2] is the third entry while
  // cell 0 is off the board. Some cases lean on the fixture's own cells: a net on 1 meets
  // blackhole[0], and carrot 97 stands in the column above corner hole 89. 5000000000 is whole but
  // too big for a 32-bit int, so it gets the same message as a wrong type.
  const BrokenCase cases[] = {
      {"pulp layers", [](json& r) { r["jelly"][2][1] = 4; },
       "level 7 (\"7\"): jelly[2]: layers 4 outside 1…3"},
      {"cell off the board", [](json& r) { r["blackhole"][1] = 120; },
       "level 7 (\"7\"): blackhole[1]: cell 120 outside 1…99"},
      {"cell zero", [](json& r) { r["bear"] = {0}; }, "level 7 (\"7\"): bear[0]: cell 0 outside"},
      {"missing field", [](json& r) { r.erase("scorecap"); }, "level 7 (\"7\"): scorecap: missing"},
      {"text for a number", [](json& r) { r["movesleft"] = "30"; },
       "level 7 (\"7\"): movesleft: expected a whole number, found the text \"30\""},
      {"fraction for a cell", [](json& r) { r["ing"] = {16.5}; },
       "level 7 (\"7\"): ing[0]: expected a cell number, found the number 16.5"},
      {"list for a number", [](json& r) { r["egg"] = json::array(); },
       "level 7 (\"7\"): egg: expected a whole number"},
      {"number out of range", [](json& r) { r["scorecap"] = 5000000000LL; },
       "level 7 (\"7\"): scorecap: expected a whole number"},
      {"pulp entry shape", [](json& r) { r["jelly"][0] = {50}; },
       "level 7 (\"7\"): jelly[0]: expected [cell, layers]"},
      {"key shape", [](json& r) { r["key"] = {49}; },
       "level 7 (\"7\"): key: expected [[keyhole], [key cells]]"},
      {"key cell mistyped", [](json& r) { r["key"][1][0] = "25"; },
       "level 7 (\"7\"): key[1][0]: expected a cell number"},
      {"id not text", [](json& r) { r["id"] = 7; },
       "level 7 (no id): id: expected text, found the number 7"},
      {"board size",
       [](json& r) {
         r["boardsize"] = {8, 9};
       },
       "level 7 (\"7\"): boardsize: [8, 9] is not 9 × 11"},
      {"tile size",
       [](json& r) {
         r["tilesize"] = {32, 32};
       },
       "level 7 (\"7\"): tilesize: [32, 32] is not 34 × 34"},
      {"duplicate cell",
       [](json& r) {
         // The second entry is the one reported, and it points back to the first.
         r["mystery"] = {70, 70};
       },
       "level 7 (\"7\"): mystery[1]: cell 70 already listed as mystery[0]"},
      {"duplicate pulp cell", [](json& r) { r["jelly"][1][0] = 50; },
       "level 7 (\"7\"): jelly[1]: cell 50 already listed as jelly[0]"},
      {"item on a hole", [](json& r) { r["lock"] = {1}; },
       "level 7 (\"7\"): lock[0]: cell 1 is also a hole (blackhole[0])"},
      {"pulp on a hole", [](json& r) { r["blackhole"].push_back(51); },
       "level 7 (\"7\"): jelly[1]: cell 51 is also a hole"},
      {"carrot over a bottom hole", [](json& r) { r["blackhole"].push_back(12); },
       "level 7 (\"7\"): ing[0]: the carrot can never be collected: the bottom cell 12"},
      {"carrot over a bottom hole kept by RELAX", [](json& r) { r["ing"] = {97}; },
       "level 7 (\"7\"): ing[0]: the carrot can never be collected: the bottom cell 89"},
      {"chick on the bottom row walled in by holes",
       [](json& r) {
         r["worm"] = {78};
         // Cell 78 is at the bottom of column 8. These four holes and the fixture's corner hole 89
         // fill all five cells around it, diagonals included.
         for (int hole : {67, 68, 79, 90}) r["blackhole"].push_back(hole);
       },
       "level 7 (\"7\"): worm[0]: the chick at cell 78 is walled in by holes: no neighbour can "
       "ever hit it"},
      {"two chicks walling each other in",
       [](json& r) {
         r["worm"] = {67, 78};
         // Chicks 67 and 78 stand side by side on the bottom row. With corner hole 89, the holes
         // close every cell around the pair, so each chick's only neighbour that is not a hole is
         // the other chick, which cannot help it.
         for (int hole : {56, 57, 68, 79, 90}) r["blackhole"].push_back(hole);
       },
       "level 7 (\"7\"): worm[1]: the chick at cell 78 is walled in by holes and chicks"},
      {"keyhole without keys", [](json& r) { r["key"][1] = json::array(); },
       "level 7 (\"7\"): key[0]: a keyhole without keys"},
      {"keys without keyhole", [](json& r) { r["key"][0] = json::array(); },
       "level 7 (\"7\"): key[1]: keys without a keyhole"},
      {"two keyholes",
       [](json& r) {
         // Cell 48 is free in the fixture, so the number of keyholes is the only thing wrong.
         r["key"][0] = {49, 48};
       },
       "level 7 (\"7\"): key[0]: more than one keyhole cell"},
      {"key on the keyhole", [](json& r) { r["key"][1] = {49}; },
       "level 7 (\"7\"): key[0][0]: cell 49 is also a key (key[1][0])"},
      {"twirl on a carrot", [](json& r) { r["twirl"] = {16}; },
       "level 7 (\"7\"): twirl[0]: cell 16 is also a carrot (ing[0])"},
      {"bunny on a mystery box", [](json& r) { r["bear"] = {72}; },
       "level 7 (\"7\"): bear[0]: cell 72 is also a mystery box (mystery[1])"},
      {"bomb under a key", [](json& r) { r["bomb"] = {25}; },
       "level 7 (\"7\"): key[1][0]: cell 25 is also a bomb (bomb[0])"},
      {"bomb on a carrot", [](json& r) { r["bomb"] = {16}; },
       "level 7 (\"7\"): bomb[0]: cell 16 is also a carrot (ing[0])"},
      {"keyhole on a mystery box", [](json& r) { r["key"][0] = {70}; },
       "level 7 (\"7\"): key[0][0]: cell 70 is also a mystery box (mystery[0])"},
      {"net on a twirl", [](json& r) { r["lock"] = {30}; },
       "level 7 (\"7\"): lock[0]: cell 30 is also a twirl (twirl[0])"},
      {"zero swaps", [](json& r) { r["movesleft"] = 0; },
       "level 7 (\"7\"): movesleft: 0 is no limit"},
      {"negative time", [](json& r) { r["expires"] = -5; },
       "level 7 (\"7\"): expires: -5 is no limit"},
      {"negative eggs", [](json& r) { r["egg"] = -1; }, "level 7 (\"7\"): egg: -1 is negative"},
      {"no objective",
       [](json& r) {
         // Every goal the fixture has must go, twirls included, since they count as one. Chicks,
         // bunnies and the score cap are already unset. The mystery boxes and the swap limit stay,
         // and neither counts as an objective.
         for (const char* field : {"jelly", "ing", "twirl", "lock"}) r[field] = json::array();
         r["key"] = {json::array(), json::array()};
         r["egg"] = 0;
       },
       "level 7 (\"7\"): no objective"},
      {"record not an object",
       [](json& r) {
         // Without an object there is no id to quote, so the message gives the position alone.
         r = json::array({1, 2});
       },
       "level 7: expected a level record (an object), found a list of 2"},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CatalogueResult result = loadCatalogue(catalogueWith(c.mutate), "catalogue.json");
    EXPECT_FALSE(result.ok);
    // One bad record empties the whole result, the 59 good levels included.
    EXPECT_TRUE(result.levels.empty());
    EXPECT_TRUE(anyContains(result.errors, std::string("catalogue.json: ") + c.message))
        << "errors:\n"
        << joined(result.errors);
    // Only the broken record is blamed.
    for (const std::string& e : result.errors) EXPECT_NE(e.find("level 7"), std::string::npos) << e;
  }
}

TEST(CatalogueChecks, OddRecordsLoadWithAWarning) {
  // The last two cases quote values scaled for EXPERT: 6 swaps become 5, and a cap of 90000
  // becomes 103500. A net on a bomb is only a warning, whereas a key on a bomb is an error in the
  // table above.
  const BrokenCase cases[] = {
      {"more eggs than boxes", [](json& r) { r["egg"] = 3; },
       "level 7 (\"7\"): egg: 3 eggs but only 2 mystery boxes, so no box hides an egg"},
      {"unknown field", [](json& r) { r["colour"] = "red"; },
       "level 7 (\"7\"): colour: unknown field, ignored"},
      {"stored net count", [](json& r) { r["netnumber"] = 4; }, "level 7 (\"7\"): netnumber:"},
      {"caption and position differ", [](json& r) { r["id"] = "seven"; },
       "level 7 (\"seven\"): id: \"seven\" differs from the level's position 7"},
      {"net on a bomb", [](json& r) { r["bomb"] = {60}; },
       "level 7 (\"7\"): lock[0]: cell 60 is also a bomb (bomb[0]): clearing the net defuses"},
      {"pulp under a twirl", [](json& r) { r["twirl"] = {50}; },
       "level 7 (\"7\"): twirl[0]: cell 50 is also dark pulp (jelly[0])"},
      {"carrot on the bottom row", [](json& r) { r["ing"] = {12}; },
       "level 7 (\"7\"): ing[0]: the carrot starts on the bottom row"},
      {"pulp no line can reach",
       [](json& r) {
         // The list is cut down to cell 52 because 51 becomes a hole, and pulp on a hole would be
         // an error.
         r["jelly"] = {{52, 1}};
         // Holes 51 and 53 lie below and above cell 52, and 41 and 63 lie 11 less and 11 more, to
         // its left and right. No run of three can pass through it.
         for (int hole : {41, 63, 51, 53}) r["blackhole"].push_back(hole);
       },
       "level 7 (\"7\"): jelly[0]: dark pulp at cell 52 is in no row or column run of three"},
      {"icing nothing can hit",
       [](json& r) {
         r["icing"] = {10};
         // Cell 10 is in the first column, just under corner hole 11. With these four holes, all
         // five cells around it are closed.
         for (int hole : {9, 20, 21, 22}) r["blackhole"].push_back(hole);
       },
       "level 7 (\"7\"): icing[0]: the icing at cell 10 has no neighbour that a line can clear"},
      {"chick ringed by holes over cells it can fall into",
       [](json& r) {
         r["worm"] = {93};
         // Cell 93 is on row 5 of the last column, and the five holes close every cell around it.
         // Unlike the walled-in chick on the bottom row, which is an error, this one only brings a
         // warning.
         for (int hole : {81, 82, 83, 92, 94}) r["blackhole"].push_back(hole);
       },
       "level 7 (\"7\"): worm[0]: the chick at cell 93 has no neighbour that a line can clear"},
      {"too few swaps", [](json& r) { r["movesleft"] = 6; },
       "level 7 (\"7\"): movesleft: 5 swaps in EXPERT are too few"},
      {"score cap out of reach", [](json& r) { r["scorecap"] = 90000; },
       "level 7 (\"7\"): scorecap: 103500 in EXPERT asks about"},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CatalogueResult result = loadCatalogue(catalogueWith(c.mutate), "catalogue.json");
    EXPECT_TRUE(result.ok) << joined(result.errors);
    EXPECT_EQ(result.levels.size(), 60u);
    EXPECT_TRUE(anyContains(result.warnings, std::string("catalogue.json: ") + c.message))
        << "warnings:\n"
        << joined(result.warnings);
  }
}

TEST(CatalogueChecks, CatalogueMustHoldSixtyLevels) {
  json levels = json::parse(catalogueWith([](json&) {}));
  levels.erase(levels.size() - 1);
  CatalogueResult result = loadCatalogue(levels.dump(), "catalogue.json");
  EXPECT_FALSE(result.ok);
  // The list is compared whole, so the wrong count must be the only error for 59 good records.
  EXPECT_EQ(
      result.errors,
      (std::vector<std::string>{"catalogue.json: 59 levels; the catalogue holds exactly 60"}));

  // These join the 59 records left above, which makes 61.
  levels.push_back(goodRecord(60));
  levels.push_back(goodRecord(61));
  result = loadCatalogue(levels.dump(), "catalogue.json");
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(anyContains(result.errors, "61 levels"));
}

TEST(CatalogueChecks, HandBuiltRecordsAreCheckedToo) {
  LevelDef def;
  // The length of 10 counts every byte, newline included. The bytes \xff and \xfe never occur in
  // valid UTF-8, and quoting such an id in a message must not throw.
  def.id = std::string("\xff\xfe level \n", 10);
  def.scorecap = 5000;
  def.jelly = {{50, 0}};
  CatalogueReport report;
  // Calls the check directly on a LevelDef, so no JSON parsing has filtered its values beforehand.
  EXPECT_NO_THROW(report = checkLevel(def, 3, "catalogue.json"));
  EXPECT_TRUE(anyContains(report.errors, "jelly[0]: layers 0 outside 1…3"))
      << joined(report.errors);
  // Stops at the opening quote, which leaves open how the odd bytes of the id are shown.
  EXPECT_TRUE(anyContains(report.errors, "catalogue.json: level 3 (\"")) << joined(report.errors);
}

TEST(CatalogueChecks, ErrorsCarryTheFileName) {
  const CatalogueResult result =
      loadCatalogue(catalogueWith([](json& r) { r["jelly"][0][1] = 9; }), "mods/extra.json");
  ASSERT_FALSE(result.errors.empty());
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(result.errors[0].rfind("mods/extra.json: level 7 (\"7\"): jelly[0]", 0), 0u)
      << result.errors[0];
}

// [SECTION] Damaged files -----------------------------------------------------------------------

TEST(CatalogueChecks, DamagedFileGivesOneClearError) {
  const std::string text = shippedText();
  struct Case {
    const char* name;
    // A std::string, not a plain pointer, so that the binary case can keep its zero bytes, given
    // with an explicit length.
    std::string text;
    const char* message;
  };
  // Column 14 is the brace after the trailing comma: two spaces and the text up to that comma fill
  // columns 1 to 13. Where the halved file ends depends on its content, so that case names no
  // position.
  const Case cases[] = {
      {"empty file", "", "catalogue.json: line 1, column 1: not valid JSON"},
      {"trailing comma", "[\n  {\"id\": \"1\",}\n]",
       "catalogue.json: line 2, column 14: not valid JSON"},
      {"cut short", text.substr(0, text.size() / 2), "catalogue.json: line "},
      {"binary junk", std::string("\x89PNG\r\n\x1a\n\0\0", 10), "catalogue.json: line 1, column 1"},
      {"not a list", "{\"id\": \"1\"}",
       "catalogue.json: expected a list of level records, found an object"},
      {"a bare number", "60",
       "catalogue.json: expected a list of level records, found the number 60"},
      {"broken text encoding", "[\n{\"id\": \"\xff\"}]", "catalogue.json: line 2, column"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CatalogueResult result;
    // A parse failure has to come back as an error in the result, not as an exception.
    EXPECT_NO_THROW(result = loadCatalogue(c.text, "catalogue.json"));
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.levels.empty());
    // Asserted because errors[0] is read next. Damage to the file as a whole gives a single error,
    // not one for each record.
    ASSERT_EQ(result.errors.size(), 1u) << joined(result.errors);
    EXPECT_EQ(result.errors[0].rfind(c.message, 0), 0u) << result.errors[0];
  }
}

}  // namespace

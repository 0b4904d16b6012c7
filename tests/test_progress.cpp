// The player's progress file: the first copy, the completion rules (first completion, ties,
// the last level, one mode at a time, numbers and texts), and damaged or older files, from
// which every entry that can still be read is kept.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/gameconfig.h"
#include "app/levels.h"
#include "app/progressfile.h"
#include "modules/game.h"
#include "support.h"

using namespace meriwen;
using nlohmann::json;

namespace {

// Binary mode on both helpers keeps line endings as they are, so files can be compared byte for
// byte. A file that cannot be opened reads as an empty string.
std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is flushed and closed at the end of the statement, so the text is on disk
// before the next read. It bypasses rt->files, so the rename hook does not count it as a write.
void spit(const std::filesystem::path& p, const std::string& s) {
  std::ofstream(p, std::ios::binary) << s;
}

}  // namespace

// Every test gets its own directory, runtime and game. The members are built in the order declared
// and destroyed in reverse: the runtime needs the directory, the game needs the runtime, and gc
// refers into the game.
class Progress : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  std::unique_ptr<plat::Runtime> rt = testing_support::makeRuntime(dir.path());
  Game game{*rt, GameOptions{}};
  GameConfig& gc = *game.gameconfig;
  std::filesystem::path file = dir.path() / "levels.json";
  int writes = 0;

  void SetUp() override {
    // The hook runs just before a finished file is renamed into place, so writes counts the saves
    // that got that far. Returning true lets the rename go on; returning false makes the save
    // fail.
    rt->files.beforeRenameHook = [this] {
      ++writes;
      return true;
    };
  }
  // Reads the file itself, not the table the game holds, so it shows what was really saved. Text
  // that is not valid JSON throws and fails the test.
  json onDisk() const { return json::parse(slurp(file)); }
  // The starting table with some entries changed, written as the player's file.
  void store(const std::vector<std::tuple<std::string, std::string, long, std::string>>& entries) {
    LevelProgress t = progress::makeStarting(5, 60);
    for (const auto& [m, l, s, u] : entries) t[m][l] = {s, u};
    spit(file, progress::encode(t));
  }
};

TEST_F(Progress, TheFirstReadCopiesTheStartingTable) {
  const LevelProgress t = gc.getGamelevels();
  ASSERT_TRUE(std::filesystem::exists(file));
  // The first read must leave a byte-for-byte copy of the shipped file, not just an equal table.
  EXPECT_EQ(slurp(file), slurp(std::filesystem::path(MERIWEN_ASSETS_DIR) / "levels.json"));
  ASSERT_EQ(t.size(), 5u);
  for (const auto& [mode, levels] : t) {
    ASSERT_EQ(levels.size(), 60u) << mode;
    for (const auto& [level, e] : levels) {
      EXPECT_EQ(e.score, 0) << mode << "/" << level;
      EXPECT_EQ(e.unlocked, level == "1" ? "T" : "F") << mode << "/" << level;
    }
  }
  EXPECT_EQ(t, progress::makeStarting(5, 60)) << "the shipped copy matches its generator";
}

// The result's hiscore is "T" for a first completion or a higher score, and "F" for a tie or a
// lower one. Whether the file is written is a separate matter: a tie at 50 with the next level
// shut gives "F" but still saves, because level 10 has to be opened.
TEST_F(Progress, CompletionRules) {
  ASSERT_EQ(game.levels->size(), 60u);
  struct Case {
    const char* name;
    std::vector<std::tuple<std::string, std::string, long, std::string>> before;
    std::string mode, level;
    long score;
    std::string hiscore;
    // The score expected in the file afterwards: after 200 against a stored 300 it is still 300.
    long stored;
    // (mode, level, unlocked) afterwards
    std::vector<std::tuple<std::string, std::string, std::string>> after;
    bool written;
  };
  const Case cases[] = {
      {"first completion with 0", {}, "1", "1", 0, "T", 0, {{"1", "2", "T"}}, true},
      {"first completion after an unlock",
       {{"2", "4", 0, "T"}, {"2", "5", 0, "T"}},
       "2",
       "4",
       120,
       "T",
       120,
       {{"2", "5", "T"}},
       true},
      {"equal score, next already open",
       {{"2", "5", 300, "T"}, {"2", "6", 0, "T"}},
       "2",
       "5",
       300,
       "F",
       300,
       {{"2", "6", "T"}},
       false},
      {"lower score",
       {{"2", "5", 300, "T"}, {"2", "6", 0, "T"}},
       "2",
       "5",
       200,
       "F",
       300,
       {},
       false},
      {"higher score",
       {{"2", "5", 300, "T"}, {"2", "6", 0, "T"}},
       "2",
       "5",
       301,
       "T",
       301,
       {},
       true},
      {"equal score, next still shut",
       {{"4", "9", 50, "T"}},
       "4",
       "9",
       50,
       "F",
       50,
       {{"4", "10", "T"}},
       true},
      {"the last level opens nothing",
       {{"5", "60", 0, "T"}},
       "5",
       "60",
       900,
       "T",
       900,
       {{"5", "1", "T"}},
       true},
      {"one mode only",
       {{"3", "20", 0, "T"}},
       "3",
       "20",
       10,
       "T",
       10,
       {{"3", "21", "T"}, {"1", "21", "F"}, {"2", "21", "F"}, {"4", "21", "F"}, {"5", "21", "F"}},
       true},
      {"level as padded text", {}, "1", "07", 70, "T", 70, {{"1", "8", "T"}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store(c.before);
    // The cases share one fixture, so the count restarts for each of them.
    writes = 0;
    const CompletionResult r = gc.UpdateLevelCompletion(c.mode, c.level, c.score);
    EXPECT_EQ(r.hiscore, c.hiscore);
    EXPECT_EQ(writes, c.written ? 1 : 0);
    const json t = onDisk();
    // Entries are keyed by the plain number: "07" becomes 7 and is looked up as "7".
    const std::string level = std::to_string(std::stoi(c.level));
    EXPECT_EQ(t[c.mode][level]["score"], c.stored);
    for (const auto& [m, l, u] : c.after) EXPECT_EQ(t[m][l]["unlocked"], u) << m << "/" << l;
    // Finishing level 60 must not add a level 61, and no case may add a mode.
    EXPECT_FALSE(t[c.mode].contains("61"));
    EXPECT_EQ(t.size(), 5u);
  }
}

TEST_F(Progress, ANumberAndItsTextAddressTheSameLevel) {
  EXPECT_EQ(gc.HasNextLevel(7), 8);
  EXPECT_EQ(gc.HasNextLevel("7"), 8);
  EXPECT_EQ(gc.HasNextLevel(59), 60);
  EXPECT_EQ(gc.HasNextLevel(60), std::nullopt);
  EXPECT_EQ(gc.HasNextLevel("60"), std::nullopt);
  EXPECT_EQ(gc.HasNextLevel(-1), std::nullopt);
  EXPECT_EQ(gc.HasNextLevel("seven"), std::nullopt);

  EXPECT_EQ(gc.UpdateLevelCompletion("4", 7, 100).hiscore, "T");
  writes = 0;
  // Level 7 was just stored under the number with 100. If the text made a separate entry, this
  // would count as a first completion and give "T".
  EXPECT_EQ(gc.UpdateLevelCompletion("4", "7", 100).hiscore, "F") << "the same entry: a tie";
  EXPECT_EQ(writes, 0);
  EXPECT_EQ(onDisk()["4"]["7"]["score"], 100);
  EXPECT_EQ(onDisk()["4"]["8"]["unlocked"], "T");
}

TEST_F(Progress, AFailedWriteKeepsTheOldFile) {
  // The file has to exist before the save fails, or there would be no old content to compare with.
  gc.openLevelMenuStats();
  const std::string before = slurp(file);
  rt->files.beforeRenameHook = [] { return false; };
  EXPECT_EQ(gc.UpdateLevelCompletion("1", "1", 500).hiscore, "T");
  EXPECT_EQ(slurp(file), before);
  EXPECT_TRUE(rt->log.contains("cannot save the progress"));
  EXPECT_EQ(gc.openLevelMenuStats()["1"]["2"].unlocked, "T") << "kept for the session";
}

// [SECTION] damaged and older files

TEST_F(Progress, AnUndecodableFileIsKeptAsideAndRebuilt) {
  spit(file, "this is not a progress file {{{");
  const LevelProgress t = gc.openLevelMenuStats();
  EXPECT_EQ(t, progress::makeStarting(5, 60));
  EXPECT_EQ(slurp(dir.path() / "levels.json.broken-1"), "this is not a progress file {{{");
  // Decoding with an empty starting table leaves nothing to fill gaps from, so equality shows that
  // the file itself holds the full table.
  EXPECT_EQ(progress::decode(slurp(file), {}, nullptr), t) << "a clean file is back in place";
}

TEST_F(Progress, ATruncatedFileKeepsEveryEntryStillReadable) {
  LevelProgress played = progress::makeStarting(5, 60);
  for (int l = 1; l <= 10; ++l) played["1"][std::to_string(l)] = {100L * l, "T"};
  played["1"]["11"].unlocked = "T";
  played["3"]["5"] = {777, "T"};
  const std::string whole = progress::encode(played);
  // The inner search finds mode 3's level 5 by its unique score, and the outer one finds the next
  // "9" after it. If the inner search fails, the outer one starts at npos and fails too, so the
  // assertion below covers both.
  const size_t cut = whole.find("\"9\"", whole.find("\"5\": {\"score\": 777"));  // inside mode 3
  ASSERT_NE(cut, std::string::npos);
  // Eight characters from the key leave "9": {"s as the end of the file, so level 9 of mode 3 is
  // cut in the middle of its entry.
  spit(file, whole.substr(0, cut + 8));

  const LevelProgress t = gc.openLevelMenuStats();
  for (int l = 1; l <= 10; ++l) EXPECT_EQ(t.at("1").at(std::to_string(l)).score, 100L * l);
  EXPECT_EQ(t.at("1").at("11").unlocked, "T");
  EXPECT_EQ(t.at("3").at("5").score, 777);
  EXPECT_EQ(t.at("3").at("5").unlocked, "T");
  EXPECT_EQ(t.at("4").at("1").unlocked, "T") << "lost modes come from the starting copy";
  EXPECT_EQ(t.at("5").size(), 60u);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "levels.json.broken-1"));
  EXPECT_EQ(progress::decode(slurp(file), {}, nullptr), t);
  EXPECT_TRUE(rt->log.contains("levels.json.broken-1"));
}

TEST_F(Progress, AnOlderFileGetsItsMissingModesAndLevelsFromTheStartingCopy) {
  // Each member is judged on its own. Level 3 has a text for a score but a good unlocked; level 4
  // has a good score but a number for unlocked; mode 2 is not a table at all. The text is still
  // valid JSON, so no .broken-1 copy is made.
  spit(file, R"({"1": {"1": {"score": 50, "unlocked": "T"}, "2": {"score": 0, "unlocked": "T"},
                       "3": {"score": "lots", "unlocked": "T"}, "4": {"score": 9, "unlocked": 1}},
                 "2": "gone"})");
  writes = 0;
  const LevelProgress t = gc.openLevelMenuStats();
  EXPECT_EQ(writes, 0) << "reading alone writes nothing";
  EXPECT_EQ(t.at("1").at("1").score, 50);
  EXPECT_EQ(t.at("1").at("2").unlocked, "T");
  EXPECT_EQ(t.at("1").at("3").score, 0) << "a bad member takes the starting value";
  EXPECT_EQ(t.at("1").at("3").unlocked, "T");
  EXPECT_EQ(t.at("1").at("4").unlocked, "T") << "a level with a score was open";
  EXPECT_EQ(t.at("1").size(), 60u);
  EXPECT_EQ(t.at("2"), progress::makeStarting(5, 60).at("2"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "levels.json.broken-1"));

  EXPECT_EQ(gc.UpdateLevelCompletion("2", "1", 5).hiscore, "T");  // and it can be played on
  EXPECT_EQ(onDisk()["2"]["2"]["unlocked"], "T");
  // Saving mode 2 rewrites the whole file, and the score read from the older one must survive
  // that.
  EXPECT_EQ(onDisk()["1"]["1"]["score"], 50);
}

TEST(ProgressSalvage, EntriesAreNeverFiledUnderTheWrongMode) {
  LevelProgress t = progress::makeStarting(3, 4);
  t["1"]["2"] = {10, "T"};
  t["2"]["2"] = {20, "T"};
  t["3"]["3"] = {30, "T"};
  std::string text = progress::encode(t);
  // Mode 2's header is damaged: its entries cannot be told from mode 1's.
  const size_t header = text.find("\"2\": {\n");
  ASSERT_NE(header, std::string::npos);
  text.replace(header, 7, "\"2\" ?? \n");
  const LevelProgress found = progress::salvage(text);
  // Mode 2's own level 2 holds 20, so a 20 here would mean that its entry had been filed under
  // mode 1.
  EXPECT_EQ(found.at("1").at("2").score, 10);
  EXPECT_EQ(found.count("2"), 0u);
  EXPECT_EQ(found.at("3").at("3").score, 30);
  // Entries written in another order and spacing are read as well.
  const LevelProgress other =
      progress::salvage(R"({"5":{"12":{"unlocked":"T","score":1500.0} ,"13": {"score": 2,)");
  EXPECT_EQ(other.at("5").at("12").score, 1500);
  EXPECT_EQ(other.at("5").at("12").unlocked, "T");
  // Level 13 breaks off before its unlocked member, so it is dropped rather than half read, while
  // level 12 before it is kept.
  EXPECT_EQ(other.at("5").count("13"), 0u);
}

TEST(ProgressScores, BeyondWhatTheGameHoldsStayCompletedInsteadOfWrapping) {
  const LevelProgress starting = progress::makeStarting(5, 60);
  // The first is 2^63, one more than a 64-bit long can hold; the second is 2^64 - 1, which would
  // wrap to -1. Both must end at LONG_MAX, so that the level still counts as completed.
  for (const char* score : {"9223372036854775808", "18446744073709551615"}) {
    const std::string text =
        std::string(R"({"1": {"1": {"score": )") + score + R"(, "unlocked": "T"}}})";
    const auto t = progress::decode(text, starting, nullptr);
    ASSERT_TRUE(t) << score;
    EXPECT_EQ(t->at("1").at("1").score, LONG_MAX) << score;
  }
}

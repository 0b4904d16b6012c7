// The layer check the build runs first: the real table holds for the real tree, and refuses an
// include that runs upwards, a library where it does not belong, a file in no layer, a source
// file no target builds and an exception that is no longer needed — each with its file, line and
// rule.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/layers/layercheck.h"

namespace {

// Serves twice: as the path below the source folder and as the name parseTable puts into its
// messages.
const std::string kTable = "tools/layers/layers.txt";

layers::Table realTable() {
  std::ifstream in(std::string(MERIWEN_SOURCE_DIR) + "/" + kTable);
  layers::Table t;
  std::vector<std::string> errors;
  // An EXPECT doesn't stop the function, so a table that fails to parse is still returned, as far
  // as it was filled, and the test goes on with its failure recorded.
  EXPECT_TRUE(layers::parseTable(in, kTable, t, errors)) << ::testing::PrintToString(errors);
  return t;
}

// The real tree with `path` added (or its text replaced).
std::vector<layers::Source> treeWith(const std::string& path, const std::string& text) {
  // The change is made only to the list in memory and the files on disk stay as they are. A path
  // already in the tree gets its text swapped in place, so that no file is listed twice; a new
  // path is appended.
  auto files = layers::scanTree(MERIWEN_SOURCE_DIR);
  bool replaced = false;
  for (auto& f : files) {
    if (f.path == path) {
      f.text = text;
      replaced = true;
    }
  }
  if (!replaced) files.push_back({path, text});
  return files;
}

// Puts each message on its own line for the failure output. An empty list gives an empty string.
std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& l : v) s += l + "\n";
  return s;
}

}  // namespace

TEST(Layers, TheRealTreeKeepsToTheRealTable) {
  const auto problems = layers::check(realTable(), layers::scanTree(MERIWEN_SOURCE_DIR));
  EXPECT_TRUE(problems.empty()) << joined(problems);
}

// One file to lay over the real tree, with the answer the real table must give. A path that
// already exists is replaced by the text here.
struct Case {
  const char* name;
  const char* file;
  const char* text;
  const char* expected;  // a part of the one problem, or "" for none
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class LayerRules : public ::testing::TestWithParam<Case> {};

TEST_P(LayerRules, AreKeptOrRefusedWithTheFileLineAndRule) {
  const Case& c = GetParam();
  // No set of built files is passed, so a probe that no target compiles is not reported for that.
  // Several cases depend on this, as they expect no problem at all.
  const auto problems = layers::check(realTable(), treeWith(c.file, c.text));
  if (std::string(c.expected).empty()) {
    EXPECT_TRUE(problems.empty()) << joined(problems);
    return;
  }
  // Exactly one problem is allowed, so the real tree itself must be clean: a breach elsewhere in
  // it makes these cases fail as well.
  ASSERT_EQ(problems.size(), 1u) << joined(problems);
  EXPECT_NE(problems[0].find(c.expected), std::string::npos) << problems[0];
}

INSTANTIATE_TEST_SUITE_P(
    Includes, LayerRules,
    ::testing::Values(
        Case{"PlatformReachingTheGame", "platform/probe.cpp",
             "// a probe\n#include \"modules/game.h\"\n",
             "platform/probe.cpp:2: includes \"modules/game.h\" of layer modules, but layer "
             "platform "
             "(platform/) may include only its own files and random."},
        Case{"ShellReachingTheSoundBank", "app/probe.cpp", "#include \"sound/keysound.h\"\n",
             "app/probe.cpp:1: includes \"sound/keysound.h\" of layer sound, but layer shell"},
        Case{"GameReachingTheDriver", "game/wiring.cpp", "#include \"tools/scenario/driver.h\"\n",
             "game/wiring.cpp:1: includes \"tools/scenario/driver.h\" of layer driver"},
        Case{"ScreenKnowingItsMixer", "screens/probe.cpp",
             "#include <string>\n#include \"platform/headless/virtualmixer.h\"\n",
             "screens/probe.cpp:2: includes \"platform/headless/virtualmixer.h\" of layer "
             "headless"},
        Case{"RulesReachingTheDisplay", "engine/probe.cpp", "#include \"platform/display.h\"\n",
             "layer rules (engine/ content/) may include only its own files and random."},
        Case{"RulesTestsReachingTheGame", "tests/rules/probe.cpp", "#include \"modules/game.h\"\n",
             "tests/rules/probe.cpp:1: includes \"modules/game.h\""},
        Case{"BackendBesideAnother", "platform/sdl/probe.cpp",
             "#include \"platform/headless/headlesshost.h\"\n", "of layer headless, but layer sdl"},
        Case{"RelativeIncludeUpwards", "platform/probe.cpp", "#include \"../app/gameconfig.h\"\n",
             "platform/probe.cpp:1: includes \"app/gameconfig.h\" of layer shell"},
        Case{"SdlInThePlatformCore", "platform/probe.cpp", "#include <SDL.h>\n",
             "platform/probe.cpp:1: includes <SDL.h> of library sdl, but layer platform "
             "(platform/) may use only the libraries json"},
        Case{"CurlInTheGame", "screens/probe.cpp", "#include <curl/curl.h>\n", "library curl"},
        Case{"AFileInNoLayer", "newfolder/probe.cpp", "", "newfolder/probe.cpp: is in no layer"},
        Case{"ACommentedOutInclude", "platform/probe.cpp", "/*\n#include \"modules/game.h\"\n*/\n",
             ""},
        Case{"RulesUsingTheRandomGenerator", "engine/probe.cpp",
             "#include \"platform/random.h\"\n#include \"engine/linescan.h\"\n", ""},
        Case{"LevelReachingTheScreens", "levelui/probe.cpp", "#include \"screens/mainscreen.h\"\n",
             "levelui/probe.cpp:1: includes \"screens/mainscreen.h\" of layer screens, but layer "
             "levelui"},
        Case{"ScreensOpeningTheLevel", "screens/probe.cpp",
             "#include \"levelui/level.h\"\n#include \"effects/particles.h\"\n", ""},
        Case{"TestsReachingAnything", "tests/probe.cpp",
             "#include \"tools/soak/session.h\"\n#include <SDL.h>\n", ""}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(Layers, AnExceptionNoLongerNeededAndAnUnlistedSourceAreRefused) {
  // The exception for low/c.cpp is the fifth line of this table, which is where the t.txt:5 in the
  // expected message comes from. Layers stand lowest first, so low may not include high without an
  // exception.
  std::istringstream table(
      "layer low: low/\n"
      "layer high: high/\n"
      "  uses: low\n"
      "exception low/a.cpp: high/b.h\n"
      "exception low/c.cpp: high/b.h\n");
  layers::Table t;
  std::vector<std::string> errors;
  ASSERT_TRUE(layers::parseTable(table, "t.txt", t, errors)) << joined(errors);
  const std::vector<layers::Source> files = {
      {"low/a.cpp", "#include \"high/b.h\"\n"},  // excused
      {"low/c.cpp", "#include \"low/d.h\"\n"},   // fixed: its exception must go
      {"low/d.h", ""},
      {"high/b.h", "#include \"low/d.h\"\n"},
  };
  // Only low/a.cpp counts as built, so low/c.cpp is reported. The two headers are missing from the
  // set as well but raise no problem, as the total of two shows.
  const std::set<std::string> built = {"low/a.cpp"};
  const auto problems = layers::check(t, files, &built);
  ASSERT_EQ(problems.size(), 2u) << joined(problems);
  EXPECT_NE(problems[0].find("low/c.cpp: is compiled by no build target"), std::string::npos)
      << problems[0];
  // The whole message is compared, since it must name the line to delete. The exception for
  // low/a.cpp is still in use and so goes unmentioned.
  EXPECT_EQ(problems[1],
            "t.txt:5: the exception \"low/c.cpp: high/b.h\" is no longer needed (the file no "
            "longer includes it, or may): delete the line");
}

TEST(Layers, ATableThatPointsUpwardsIsRefused) {
  // In the first case high does exist, but it is declared after low: the order of the table
  // decides what lies below a layer. The last case has a field before the first layer line, so
  // there is no layer to give it to.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"layer low: low/\n  uses: high\nlayer high: high/\n",
       "t.txt:2: layer low uses \"high\", which is no layer below it"},
      {"layer a: a/\n  libraries: gl\n", "layer a uses unknown library gl"},
      {"layer a: a/\n  colour: red\n", "t.txt:2: unknown field \"colour\""},
      {"  uses: a\n", "t.txt:1: a field line (\"uses: …\") belongs under a layer line"},
  };
  for (const auto& [text, expected] : cases) {
    std::istringstream in(text);
    layers::Table t;
    std::vector<std::string> errors;
    EXPECT_FALSE(layers::parseTable(in, "t.txt", t, errors)) << text;
    // Looks for the expected text anywhere in the joined messages, so further errors from the same
    // table don't fail the case.
    EXPECT_NE(joined(errors).find(expected), std::string::npos) << joined(errors);
  }
}

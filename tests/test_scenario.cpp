// The scenario driver: bad scripts fail with their line and reason before anything runs, and
// a script drives the real program headless (the back key on the splash opens the exit dialog,
// its buttons answer taps, and the dump follows the splash into the main screen).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "run_binary.h"
#include "support.h"
#include "tools/scenario/driver.h"

namespace {

// Checks the scenario driver at two levels: in process, where a Driver runs scripts from string
// streams against a fresh runtime, and from outside, where the built program is launched and
// judged by its exit code and printed text. Rejected scripts and command lines are kept as tables
// of named cases, and one parameterised test per table runs each row. Both levels expect 2 for a
// refusal and 0 for success. No test shares state with another: each makes its own temporary
// directory, and its own runtime if it needs one.
struct BadScript {
  const char* name;
  std::string script;
  std::string expect;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as the
// struct. Without it a failing case would be shown as the raw bytes of the struct instead of its
// name.
void PrintTo(const BadScript& c, std::ostream* os) { *os << c.name; }

class DriverErrors : public ::testing::TestWithParam<BadScript> {};

TEST_P(DriverErrors, NameTheLineAndTheReason) {
  // Declared before the runtime, so it is destroyed after it and the directory object outlives
  // whatever was built on its path.
  testing_support::TempDir dir;
  auto rt = testing_support::makeRuntime(dir.path());
  std::ostringstream out;
  scenario::Driver d(*rt, nullptr, out);
  std::istringstream in(GetParam().script);
  std::string err;
  EXPECT_EQ(d.run(in, "s.txt", &err), 2);
  EXPECT_EQ(err, GetParam().expect);
  // In the case "wait 100" then "fly 3", a driver that ran lines as it read them would have moved
  // the clock to 100 before meeting the bad one.
  EXPECT_EQ(rt->now(), 0) << "nothing may run before the whole script is known good";
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, DriverErrors,
    ::testing::Values(
        BadScript{"UnknownCommand", "wait 100\nfly 3\n", "s.txt:2: unknown command \"fly\""},
        BadScript{"MissingArgument", "# comment\n\nwait\n",
                  "s.txt:3: wait takes 1 argument, got 0"},
        BadScript{"WaitNotANumber", "wait soon\n",
                  "s.txt:1: wait needs a number of milliseconds, not \"soon\""},
        BadScript{"WaitForDays", "wait 1e12\n",
                  "s.txt:1: wait takes at most 600000 ms (ten minutes), not \"1e12\"; split a "
                  "longer wait"},
        BadScript{"TapNotANumber", "wait 10\ntap 10 x\n", "s.txt:2: \"x\" is not a number"},
        BadScript{"TapFarOff", "tap 1e300 5\n",
                  "s.txt:1: \"1e300\" is no coordinate (at most 100000 either way)"},
        BadScript{"DragShort", "drag 1 2 3\n", "s.txt:1: drag takes 4 arguments, got 3"},
        BadScript{"AnswerThree", "answer 3\n", "s.txt:1: answer needs a button number 1 or 2"},
        BadScript{"AnswerBeyondLong", "answer 99999999999999999999999\n",
                  "s.txt:1: answer needs a button number 1 or 2"},
        BadScript{"ControlBytesEscaped", std::string("wait 1\nj\x1b[2J\x01\xff\"\n", 15),
                  "s.txt:2: unknown command \"j\\x1b[2J\\x01\\xff\\\"\""},
        BadScript{"LongTokenCut", "wait " + std::string(5000 / 2, '9') + "x\n",
                  "s.txt:1: wait needs a number of milliseconds, not \"" + std::string(40, '9') +
                      "...\" (2501 bytes)"},
        BadScript{"LineTooLong", "wait 1\n" + std::string(100000, 'a') + "\n",
                  "s.txt:2: the line is longer than 4096 characters"}),
    [](const ::testing::TestParamInfo<BadScript>& info) { return std::string(info.param.name); });

TEST(Driver, RunTimeFaultsStopWithTheirLine) {
  testing_support::TempDir dir;
  auto rt = testing_support::makeRuntime(dir.path());
  std::ostringstream out;
  scenario::Driver d(*rt, nullptr, out);
  // "answer 1" is well formed and passes the check made before running; it can fail only when its
  // turn comes, because no dialog is open then.
  std::istringstream in("wait 50\ndump\nanswer 1\ndump\n");
  std::string err;
  EXPECT_EQ(d.run(in, "s.txt", &err), 2);
  EXPECT_EQ(err, "s.txt:3: no alert is open");
  const std::string printed = out.str();
  // A dump prints one line, so a single newline shows that the first dump ran and the one after
  // the fault did not.
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1);
  EXPECT_NE(printed.find("\"time\":50"), std::string::npos);
}

TEST(Driver, BlockCommandsTakeTheirLines) {
  testing_support::TempDir dir;
  auto rt = testing_support::makeRuntime(dir.path());
  std::ostringstream out;
  scenario::Driver d(*rt, nullptr, out);
  std::vector<std::string> got;
  // The 2 is the number of block lines the command takes after its own line. The empty string
  // returned by the handler counts as success, as the 0 from run below shows.
  d.addCommand("grid", scenario::CommandSpec{0, 0, 2, nullptr, [&](const scenario::Command& c) {
                                               got = c.block;
                                               return std::string();
                                             }});
  // The comment inside the block is skipped and not counted as one of its two lines, and "wait 1"
  // after them is read as a command again.
  std::istringstream ok("grid\na b\n# between\nc d\nwait 1\n");
  std::string err;
  ASSERT_EQ(d.run(ok, "s", &err), 0) << err;
  EXPECT_EQ(got, (std::vector<std::string>{"a b", "c d"}));
  std::istringstream shortBlock("grid\na b\n");
  EXPECT_EQ(d.run(shortBlock, "s", &err), 2);
  EXPECT_EQ(err, "s:1: grid needs 2 more lines, got 1");
}

// A command's words are split at any white space, as a stream reads them: tabs, carriage
// returns, form feeds and vertical tabs as well as spaces, and runs of them count as one.
TEST(Driver, WordsAreSplitAtAnyWhiteSpace) {
  testing_support::TempDir dir;
  auto rt = testing_support::makeRuntime(dir.path());
  std::ostringstream out;
  scenario::Driver d(*rt, nullptr, out);
  std::vector<std::vector<std::string>> got;
  // 0 and 3 bound the number of arguments: the script calls it with two words and with none, and
  // both are accepted.
  d.addCommand("say", scenario::CommandSpec{0, 3, 0, nullptr, [&](const scenario::Command& c) {
                                              got.push_back(c.args);
                                              return std::string();
                                            }});
  // The octal escape stops after three digits, so \200 is one byte and the e stays a letter; a hex
  // escape would swallow the e. That byte is outside ASCII and must not be taken for white space.
  // The carriage return before the newline vanishes as white space, and the words after # are
  // dropped.
  std::istringstream in("say a\tb\r\n\t say \v\f c  d\200e # f g\nsay\n");
  std::string err;
  ASSERT_EQ(d.run(in, "s", &err), 0) << err;
  EXPECT_EQ(got, (std::vector<std::vector<std::string>>{{"a", "b"}, {"c", "d\200e"}, {}}));
}

TEST(Program, HeadlessScriptOpensTheExitDialogOnTheSplashAndQuits) {
  testing_support::TempDir dir;
  const auto script = dir.path() / "quit.txt";
  const auto shot = dir.path() / "shot.png";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the program reads it. The tap at 250 235 presses NO and the later one at 100 235
  // presses QUIT PLEASE.
  std::ofstream(script) << "wait 100\nkey back\ndump\nscreenshot " << shot.string()
                        << "\ntap 250 235\nwait 5000\ndump\nkey back\ntap 100 235\ndump\n";
  auto r = testing_support::runMeriwen("--headless --quiet --documents " + dir.path().string() +
                                       " --script " + script.string());
  ASSERT_EQ(r.exitCode, 0) << r.out;
  std::vector<nlohmann::json> dumps;
  std::istringstream lines(r.out);
  // Each printed line must be JSON, since parse throws on anything else; a stray message in the
  // captured output would fail the test.
  for (std::string line; std::getline(lines, line);) dumps.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(dumps.size(), 3u) << r.out;
  EXPECT_EQ(dumps[0]["screen"], "splash");
  EXPECT_EQ(dumps[0]["time"], 100);
  EXPECT_EQ(dumps[0]["modaled"], true);
  EXPECT_EQ(dumps[0]["modaledwindow"], "exitbox");
  EXPECT_NE(dumps[0]["exitdialog"]["question"], "");
  EXPECT_EQ(dumps[0]["settings"]["soundstate"], "on");
  EXPECT_TRUE(std::filesystem::file_size(shot) > 1000);
  // NO closed it; the splash handed over to the main screen with the music.
  EXPECT_EQ(dumps[1]["screen"], "mainscreen");
  EXPECT_EQ(dumps[1]["modaled"], false);
  const auto& sounds = dumps[1]["sounds"];
  ASSERT_EQ(sounds.size(), 2u) << sounds;
  EXPECT_EQ(sounds[0]["name"], "select.ogg");
  EXPECT_EQ(sounds[1]["name"], "ambience1.mp3");
  EXPECT_EQ(sounds[1]["channel"], 1);
  // Compared exactly: a gain held as a float and widened would print as about 0.80000001 and not
  // match.
  EXPECT_EQ(sounds[1]["gain"], 0.8);
  EXPECT_EQ(dumps[1]["numchannels"], 0);
  // On the main screen the back key opens the dialog again, and QUIT PLEASE ends the game.
  EXPECT_EQ(dumps[2]["quit"], true);
}

TEST(Program, BadCommandLinesAndScriptsSayWhy) {
  testing_support::TempDir dir;
  auto r = testing_support::runMeriwen("--headless");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.out.find("--headless needs a --script"), std::string::npos) << r.out;
  const auto script = dir.path() / "bad.txt";
  std::ofstream(script) << "wait 10\njump\n";
  r = testing_support::runMeriwen("--headless --quiet --documents " + dir.path().string() +
                                  " --script " + script.string());
  EXPECT_EQ(r.exitCode, 2);
  // Searched for as a substring because the script is given by its full path, which differs from
  // run to run.
  EXPECT_NE(r.out.find("bad.txt:2: unknown command \"jump\""), std::string::npos) << r.out;
}

TEST(Program, VersionAndHelpAnswerOnStandardOutputAndExitZero) {
  // Passing false leaves standard error out of the captured text; by default both streams are
  // captured, as the two runs with the wrong option below show.
  auto r = testing_support::runMeriwen("--version", false);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, std::string("meriwen ") + MERIWEN_VERSION + "\n");
  // The player's options come first; the script language has a page of its own.
  r = testing_support::runMeriwen("--help", false);
  EXPECT_EQ(r.exitCode, 0);
  const auto level = r.out.find("--level"), headless = r.out.find("--headless");
  // Both must be found before the positions are compared: npos is the largest value, so a missing
  // --headless would otherwise pass the less-than check.
  ASSERT_NE(level, std::string::npos) << r.out;
  ASSERT_NE(headless, std::string::npos) << r.out;
  EXPECT_LT(level, headless);
  // This script command serves as the marker for the script language page: absent from the plain
  // help, present once --headless is given too.
  EXPECT_EQ(r.out.find("setboard"), std::string::npos) << r.out;
  r = testing_support::runMeriwen("--headless --help", false);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("setboard"), std::string::npos) << r.out;
  // A wrong option says so in one line on standard error, nothing on standard output.
  r = testing_support::runMeriwen("--colour blue", false);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "");
  r = testing_support::runMeriwen("--colour blue");
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
}

struct BadRun {
  const char* name;
  std::string args;    // after --headless --quiet --documents DIR
  std::string script;  // written to DIR/s.txt and given as --script unless empty
  std::string expect;  // in what the program printed; it exits with 2
};
void PrintTo(const BadRun& c, std::ostream* os) { *os << c.name; }

class ProgramRefuses : public ::testing::TestWithParam<BadRun> {};

TEST_P(ProgramRefuses, WithAClearMessage) {
  testing_support::TempDir dir;
  const BadRun& p = GetParam();
  // The case's own arguments come after the defaults, so EmptyDocuments gives --documents a second
  // time, with an empty value.
  std::string args = "--headless --quiet --documents " + dir.path().string() + " " + p.args;
  if (!p.script.empty()) {
    std::ofstream(dir.path() / "s.txt") << p.script;
    args += " --script " + (dir.path() / "s.txt").string();
  }
  const auto r = testing_support::runMeriwen(args);
  EXPECT_EQ(r.exitCode, 2) << r.out;
  EXPECT_NE(r.out.find(p.expect), std::string::npos) << r.out;
  // The C++ runtime commonly prints this word when an exception goes uncaught, so a number
  // conversion that throws cannot pass as a clear refusal.
  EXPECT_EQ(r.out.find("terminate"), std::string::npos) << r.out;
}

// 99999999999 exceeds the 32-bit maximum of 2147483647, and the message must quote the text as
// written, not a wrapped number. 18446744073709551616 is 2 to the 64th, one more than an unsigned
// 64-bit integer holds. NaN compares false with both bounds, so a check for "below 0.25 or above
// 4" alone would let it through. ScriptIsAFolder leaves the script empty because it passes its own
// --script.
INSTANTIATE_TEST_SUITE_P(
    BadNumbers, ProgramRefuses,
    ::testing::Values(
        BadRun{"LevelBeyondInt", "", "start 1 99999999999\n",
               "s.txt:1: there is no level \"99999999999\" (the catalogue has 60)"},
        BadRun{"CellBeyondInt", "", "start 1 1\nswipe 99999999999 up\n",
               "s.txt:2: there is no cell \"99999999999\""},
        BadRun{"ScaleNaN", "--scale nan", "wait 1\n", "--scale needs a number from 0.25 to 4"},
        BadRun{"SeedNegative", "--seed -1", "wait 1\n", "--seed needs a whole number"},
        BadRun{"SeedTooLarge", "--seed 18446744073709551616", "wait 1\n",
               "--seed needs a whole number"},
        BadRun{"ScriptIsAFolder", "--script /", "", "the script / is a folder, not a file"},
        BadRun{"EmptyDocuments", "--documents ''", "wait 1\n",
               "--documents needs a value, not an empty text"}),
    [](const ::testing::TestParamInfo<BadRun>& info) { return std::string(info.param.name); });

TEST(Program, SameSeedSameRun) {
  testing_support::TempDir dir;
  const auto script = dir.path() / "s.txt";
  std::ofstream(script) << "wait 1234\ndump\n";
  // Both runs use the same documents directory, so the second starts with whatever the first left
  // there and must still print exactly the same text.
  const std::string args = "--headless --quiet --seed 7 --documents " + dir.path().string() +
                           " --script " + script.string();
  auto a = testing_support::runMeriwen(args);
  auto b = testing_support::runMeriwen(args);
  ASSERT_EQ(a.exitCode, 0) << a.out;
  EXPECT_EQ(a.out, b.out);
}

}  // namespace

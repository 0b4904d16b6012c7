// The scenario driver: bad scripts fail with their line and reason before anything runs, and
// a script drives the real program headless (a tap on the built-in scene's button shows in
// the dump that follows).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "run_binary.h"
#include "support.h"
#include "tools/scenario/driver.h"

namespace {

struct BadScript {
  const char* script;
  const char* expect;
};

class DriverErrors : public ::testing::TestWithParam<BadScript> {};

TEST_P(DriverErrors, NameTheLineAndTheReason) {
  testing_support::TempDir dir;
  auto rt = testing_support::makeRuntime(dir.path());
  std::ostringstream out;
  scenario::Driver d(*rt, nullptr, out);
  std::istringstream in(GetParam().script);
  std::string err;
  EXPECT_EQ(d.run(in, "s.txt", &err), 2);
  EXPECT_EQ(err, GetParam().expect);
  EXPECT_EQ(rt->now(), 0) << "nothing may run before the whole script is known good";
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, DriverErrors,
    ::testing::Values(BadScript{"wait 100\nfly 3\n", "s.txt:2: unknown command \"fly\""},
                      BadScript{"# comment\n\nwait\n", "s.txt:3: wait takes 1 argument, got 0"},
                      BadScript{"wait soon\n",
                                "s.txt:1: wait needs a number of milliseconds, not \"soon\""},
                      BadScript{"wait 10\ntap 10 x\n", "s.txt:2: \"x\" is not a number"},
                      BadScript{"drag 1 2 3\n", "s.txt:1: drag takes 4 arguments, got 3"},
                      BadScript{"answer 3\n", "s.txt:1: answer needs a button number 1 or 2"}));

TEST(Driver, RunTimeFaultsStopWithTheirLine) {
  testing_support::TempDir dir;
  auto rt = testing_support::makeRuntime(dir.path());
  std::ostringstream out;
  scenario::Driver d(*rt, nullptr, out);
  std::istringstream in("wait 50\ndump\nanswer 1\ndump\n");
  std::string err;
  EXPECT_EQ(d.run(in, "s.txt", &err), 2);
  EXPECT_EQ(err, "s.txt:3: no alert is open");
  const std::string printed = out.str();
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1);
  EXPECT_NE(printed.find("\"time\":50"), std::string::npos);
}

TEST(Driver, BlockCommandsTakeTheirLines) {
  testing_support::TempDir dir;
  auto rt = testing_support::makeRuntime(dir.path());
  std::ostringstream out;
  scenario::Driver d(*rt, nullptr, out);
  std::vector<std::string> got;
  d.addCommand("grid", scenario::CommandSpec{0, 0, 2, nullptr, [&](const scenario::Command& c) {
                                               got = c.block;
                                               return std::string();
                                             }});
  std::istringstream ok("grid\na b\n# between\nc d\nwait 1\n");
  std::string err;
  ASSERT_EQ(d.run(ok, "s", &err), 0) << err;
  EXPECT_EQ(got, (std::vector<std::string>{"a b", "c d"}));
  std::istringstream shortBlock("grid\na b\n");
  EXPECT_EQ(d.run(shortBlock, "s", &err), 2);
  EXPECT_EQ(err, "s:1: grid needs 2 more lines, got 1");
}

TEST(Program, HeadlessScriptTapsTheButtonAndDumpsTheReaction) {
  testing_support::TempDir dir;
  const auto script = dir.path() / "tap.txt";
  const auto shot = dir.path() / "shot.png";
  std::ofstream(script) << "wait 100\ntap 160 400\nwait 100\ndump\nscreenshot " << shot.string()
                        << "\n";
  auto r = testing_support::runMeriwen("--headless --quiet --documents " + dir.path().string() +
                                       " --script " + script.string());
  ASSERT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find("\"taps\":1"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"time\":200"), std::string::npos) << r.out;
  EXPECT_TRUE(std::filesystem::file_size(shot) > 1000);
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
  EXPECT_NE(r.out.find("bad.txt:2: unknown command \"jump\""), std::string::npos) << r.out;
}

TEST(Program, SameSeedSameRun) {
  testing_support::TempDir dir;
  const auto script = dir.path() / "s.txt";
  std::ofstream(script) << "wait 1234\ndump\n";
  const std::string args = "--headless --quiet --seed 7 --documents " + dir.path().string() +
                           " --script " + script.string();
  auto a = testing_support::runMeriwen(args);
  auto b = testing_support::runMeriwen(args);
  ASSERT_EQ(a.exitCode, 0) << a.out;
  EXPECT_EQ(a.out, b.out);
}

}  // namespace

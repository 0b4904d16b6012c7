// The documents directory: atomic writes, refused unsafe names, first-run copies and moving a
// damaged file aside.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/files.h"
#include "platform/system.h"
#include "support.h"

using namespace plat;

// Files keeps a read-only resource directory apart from a documents directory, and each test gives
// it two temporary ones and judges it by what can be read back. A write becomes visible only
// through the final rename, so a hook that answers false just before it leaves the previous
// content in place. With the hook removed, the same write must succeed whatever the broken attempt
// left behind. The last test covers a different part, the desktop opener for links, and uses a
// real child process.
TEST(Files, AnInterruptedWriteLeavesTheOldFileWhole) {
  testing_support::TempDir res, docs;
  Files f(res.path(), docs.path());
  ASSERT_TRUE(f.write("settings.json", "{\"old\":true}"));
  f.beforeRenameHook = [] { return false; };  // the process "dies" before the rename
  std::string err;
  EXPECT_FALSE(f.write("settings.json", "{\"new\":tr"));
  EXPECT_EQ(*f.read("settings.json", BaseDir::documents), "{\"old\":true}");
  f.beforeRenameHook = nullptr;
  ASSERT_TRUE(f.write("settings.json", "{\"new\":true}", &err)) << err;
  EXPECT_EQ(*f.read("settings.json", BaseDir::documents), "{\"new\":true}");
}

TEST(Files, NamesThatLeaveTheirDirectoryAreRefused) {
  testing_support::TempDir res, docs;
  Files f(res.path(), docs.path());
  // The third name climbs out only after its parts are resolved: a/../../b comes to ../b. The last
  // one would stay inside its directory but is refused all the same.
  for (const char* bad : {"../x", "/etc/passwd", "a/../../b", "", "./x"}) {
    EXPECT_FALSE(Files::isSafeName(bad)) << bad;
    EXPECT_FALSE(f.write(bad, "x")) << bad;
  }
  EXPECT_TRUE(Files::isSafeName("voices/hophop.ogg"));
}

TEST(Files, CopyToDocumentsOnlyWhenMissingAndMoveAsideKeepsTheFile) {
  testing_support::TempDir res, docs;
  // The temporary stream is closed at the end of this statement, so the content is on disk before
  // the copy reads it.
  std::ofstream(res.path() / "levels.json") << "start";
  Files f(res.path(), docs.path());
  ASSERT_TRUE(f.copyToDocuments("levels.json"));
  ASSERT_TRUE(f.write("levels.json", "played"));
  // A second copy reports success but must leave the played file alone; otherwise every start
  // would wipe the progress.
  ASSERT_TRUE(f.copyToDocuments("levels.json"));
  EXPECT_EQ(*f.read("levels.json", BaseDir::documents), "played");
  // The result is the new name of the file, and it is empty when there was nothing to move, as the
  // last check shows.
  auto aside = f.moveAside("levels.json", "broken");
  ASSERT_TRUE(aside);
  EXPECT_EQ(*f.read(*aside, BaseDir::documents), "played");
  EXPECT_FALSE(f.exists("levels.json", BaseDir::documents));
  EXPECT_FALSE(f.moveAside("nothing", "x"));
}

// [SECTION] opening links

TEST(DesktopLinks, TheOpenerStartsDetachedAndIsReapedWithoutWaiting) {
  testing_support::TempDir dir;
  // A stand-in for xdg-open that notes its pid and waits (up to 20 s) to be let go.
  const auto opener = dir.path() / "opener";
  const auto release = dir.path() / "release";
  // The script writes its pid first, then the link, and then checks 400 times at 0.05 s intervals
  // for the release file, which makes the 20 seconds.
  std::ofstream(opener) << "#!/bin/sh\necho $$ > " << (dir.path() / "pid").string()
                        << "\necho \"$1\" > " << (dir.path() / "link").string()
                        << "\nfor i in $(seq 400); do [ -e " << release.string()
                        << " ] && exit 0; sleep 0.05; done\n";
  // The opener is started as a program of its own, so the file needs the execute permission.
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  auto sys = plat::makeDesktopSystem(opener.string());
  EXPECT_FALSE(sys->openURL("javascript:alert(1)"));
  ASSERT_TRUE(sys->openURL("https://example.com/page?a=1"));
  EXPECT_FALSE(std::filesystem::exists(release)) << "the game did not wait for the opener";
  std::string pid;
  // Waits up to 200 x 50 ms = 10 s. While the file is missing or still blank the read fails and
  // pid stays empty, which keeps the loop going.
  for (int i = 0; i < 200 && pid.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream(dir.path() / "pid") >> pid;
  }
  ASSERT_FALSE(pid.empty()) << "the opener never ran";
  std::ofstream(release) << "go";
  // Once it ends it is reaped: no zombie is left under the game.
  const auto proc = std::filesystem::path("/proc") / pid;
  // A process that has ended but was not waited for keeps its entry under /proc, so only a reaped
  // one makes this path disappear.
  for (int i = 0; i < 200 && std::filesystem::exists(proc); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_FALSE(std::filesystem::exists(proc)) << "the opener was not reaped";
  std::string link;
  std::ifstream(dir.path() / "link") >> link;
  // The question mark and the equals sign must reach the opener unchanged, as one argument.
  EXPECT_EQ(link, "https://example.com/page?a=1");
}

// The documents directory: atomic writes, refused unsafe names, first-run copies and moving a
// damaged file aside.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/files.h"
#include "support.h"

using namespace plat;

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
  for (const char* bad : {"../x", "/etc/passwd", "a/../../b", "", "./x"}) {
    EXPECT_FALSE(Files::isSafeName(bad)) << bad;
    EXPECT_FALSE(f.write(bad, "x")) << bad;
  }
  EXPECT_TRUE(Files::isSafeName("voices/hophop.ogg"));
}

TEST(Files, CopyToDocumentsOnlyWhenMissingAndMoveAsideKeepsTheFile) {
  testing_support::TempDir res, docs;
  std::ofstream(res.path() / "levels.json") << "start";
  Files f(res.path(), docs.path());
  ASSERT_TRUE(f.copyToDocuments("levels.json"));
  ASSERT_TRUE(f.write("levels.json", "played"));
  ASSERT_TRUE(f.copyToDocuments("levels.json"));
  EXPECT_EQ(*f.read("levels.json", BaseDir::documents), "played");
  auto aside = f.moveAside("levels.json", "broken");
  ASSERT_TRUE(aside);
  EXPECT_EQ(*f.read(*aside, BaseDir::documents), "played");
  EXPECT_FALSE(f.exists("levels.json", BaseDir::documents));
  EXPECT_FALSE(f.moveAside("nothing", "x"));
}

// The build itself: the test binary links the core library and finds the assets folder.
#include <gtest/gtest.h>

#include <filesystem>

TEST(Build, AssetsFolderIsKnown) { EXPECT_TRUE(std::filesystem::exists(MERIWEN_ASSETS_DIR)); }

// The dump's `layout` lays the same board again on every level of the catalogue in every mode:
// the dump that follows is the dump before, on a fresh board and on one in play.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "levelui/level.h"
#include "tools/soak/session.h"

namespace {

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

// Each dump of a fresh level, laid again from its own layout, dumps the same.
class LayoutOfEveryLevel : public ::testing::TestWithParam<int> {};

TEST_P(LayoutOfEveryLevel, LaysTheSameBoardAgain) {
  soak::ScratchDir docs;
  soak::Session s(11, docs.path());
  const int mode = GetParam();
  for (int level = 1; level <= 60; ++level) {
    SCOPED_TRACE("mode " + std::to_string(mode) + ", level " + std::to_string(level));
    ASSERT_EQ(s.run("start " + std::to_string(mode) + " " + std::to_string(level) + "\ndump"), "");
    const json before = lastDump(s);
    ASSERT_EQ(before["layout"].size(), 11u);
    ASSERT_EQ(s.run(setboard(before["layout"].get<std::vector<std::string>>()) + "dump"), "");
    const json after = lastDump(s);
    for (auto& [key, value] : before.items()) {
      EXPECT_EQ(after[key], value) << key;
    }
    // On the board in play too, after its first moves have been counted.
    if (level % 12 == 0) {
      ASSERT_EQ(s.run("play\ncheck"), "");
      for (int move = 0; move < 3; ++move) {
        const auto swipe = s.level().board.findswipe();
        if (swipe.cell == 0) break;
        ASSERT_EQ(s.run("swipe " + std::to_string(swipe.cell) + " " +
                        std::string(meriwen::text(swipe.dir)) + "\nsettle"),
                  "");
      }
      ASSERT_EQ(s.run("dump"), "");
      const json played = lastDump(s);
      ASSERT_EQ(s.run(setboard(played["layout"].get<std::vector<std::string>>()) + "dump"), "");
      const json again = lastDump(s);
      for (const char* key : {"layout", "board", "specials", "hud", "jellynumber", "jellycount",
                              "netcount", "wormnumber", "wormcount", "bearnumber", "bearcount",
                              "eggcount", "keycount", "keyholecount", "ingdone", "scorebuffer"}) {
        EXPECT_EQ(again[key], played[key]) << key;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, LayoutOfEveryLevel, ::testing::Values(1, 2, 3, 4, 5),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "mode" + std::to_string(info.param);
                         });

}  // namespace

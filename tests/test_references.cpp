// The reference renders: scripted moments of the game (tests/references/NAME.txt: each screen,
// panel and dialog, a board holding every piece and item, a cascade and each blast and
// combination) rendered headless at scale 1 and 2 and compared with the stored pictures
// (tests/references/NAME@1x.png, NAME@2x.png) within a small tolerance, so that a change of the
// look is always a deliberate one. A failing case writes what it drew and a difference picture
// to reference-failures/ in the test's working folder. When a change of look is meant, record
// them again with one command:
//
//     make references
//
// A script's "# seed N" line gives its seed (1 when it has none); it is played exactly as the
// program plays `--headless --script`, and the picture is taken after its last command.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "modules/game.h"
#include "platform/headless/headlesshost.h"
#include "platform/sdl/imageio.h"
#include "scriptfile.h"
#include "support.h"
#include "tools/scenario/driver.h"
#include "tools/scenario/gamecommands.h"

namespace {

namespace fs = std::filesystem;

const fs::path kReferenceDir = fs::path(MERIWEN_SOURCE_DIR) / "tests" / "references";

// Two pictures agree when no more than this share of their pixels differ by more than
// `kChannelTolerance` in some channel: room for a library's rounding, none for a moved or
// recoloured object.
constexpr int kChannelTolerance = 24;
constexpr double kDifferingShare = 0.002;

struct Render {
  std::string error;
  plat::Pixmap picture;
};

Render play(const fs::path& script, int scale) {
  Render result;
  const testing_support::ScriptFile file = testing_support::readScript(script);
  testing_support::TempDir docs;
  plat::HeadlessHost host(testing_support::scriptConfig(docs.path(), file.seed, scale));
  std::ostringstream out;
  meriwen::Game game(host.runtime(), meriwen::GameOptions{});
  scenario::Driver driver(host.runtime(), nullptr, out);
  scenario::addGameCommands(game, driver, host.virtualMixer());
  game.main();
  std::istringstream in(file.text);
  if (driver.run(in, script.filename().string(), &result.error) != 0) return result;
  result.picture = host.render();
  return result;
}

struct Comparison {
  long differing = 0;
  int worst = 0;  // the largest difference of one channel
  plat::Pixmap difference;
};

// Pixels that differ are drawn red over a faded copy of the reference.
Comparison compare(const plat::Pixmap& want, const plat::Pixmap& got) {
  Comparison c;
  c.difference = plat::Pixmap(want.width, want.height);
  for (int y = 0; y < want.height; ++y) {
    for (int x = 0; x < want.width; ++x) {
      const uint8_t* a = want.at(x, y);
      const uint8_t* b = got.at(x, y);
      int most = 0;
      for (int k = 0; k < 4; ++k) most = std::max(most, std::abs(int{a[k]} - int{b[k]}));
      c.worst = std::max(c.worst, most);
      uint8_t* d = c.difference.at(x, y);
      if (most > kChannelTolerance) {
        ++c.differing;
        d[0] = 255, d[1] = 0, d[2] = 0, d[3] = 255;
      } else {
        d[0] = a[0] / 4, d[1] = a[1] / 4, d[2] = a[2] / 4, d[3] = 255;
      }
    }
  }
  return c;
}

std::vector<std::tuple<std::string, int>> cases() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(kReferenceDir)) {
    if (e.path().extension() == ".txt") names.push_back(e.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  std::vector<std::tuple<std::string, int>> all;
  for (const std::string& n : names) {
    for (int scale : {1, 2}) all.emplace_back(n, scale);
  }
  return all;
}

class Reference : public ::testing::TestWithParam<std::tuple<std::string, int>> {};

TEST_P(Reference, LooksAsRecorded) {
  const auto& [name, scale] = GetParam();
  const std::string picture = name + "@" + std::to_string(scale) + "x.png";
  const Render run = play(kReferenceDir / (name + ".txt"), scale);
  ASSERT_EQ(run.error, "");
  ASSERT_GT(run.picture.width, 0);
  const fs::path stored = kReferenceDir / picture;
  const char* rec = std::getenv("MERIWEN_REFERENCE_RECORD");
  if (rec && std::string(rec) == "1") {
    std::string why;
    ASSERT_TRUE(plat::sdl::savePng(run.picture, stored.string(), &why)) << why;
    GTEST_SKIP() << "recorded " << stored;
  }
  ASSERT_TRUE(fs::exists(stored)) << "no reference " << stored << " (record with make references)";
  std::string why;
  const plat::Pixmap want = plat::sdl::makeImageDecoder()->decode(stored.string(), &why);
  ASSERT_GT(want.width, 0) << why;
  ASSERT_EQ(want.width, run.picture.width) << picture << " has another size";
  ASSERT_EQ(want.height, run.picture.height) << picture << " has another size";
  const Comparison c = compare(want, run.picture);
  const long allowed = static_cast<long>(kDifferingShare * want.width * want.height);
  if (c.differing > allowed) {
    const fs::path out = fs::current_path() / "reference-failures";
    fs::create_directories(out);
    plat::sdl::savePng(run.picture, (out / picture).string());
    plat::sdl::savePng(c.difference, (out / ("diff-" + picture)).string());
    ADD_FAILURE() << picture << ": " << c.differing << " pixels differ (at most " << allowed
                  << " may), by up to " << c.worst << "; see " << out.string()
                  << " (record with make references when the change is meant)";
  }
}

INSTANTIATE_TEST_SUITE_P(Renders, Reference, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<std::tuple<std::string, int>>& p) {
                           return std::get<0>(p.param) + "_x" +
                                  std::to_string(std::get<1>(p.param));
                         });

// The comparison itself: the same picture agrees, a moved square does not, a faint change of
// shade everywhere does.
TEST(ReferenceCompare, ToleratesRoundingButNotAMovedObject) {
  plat::Pixmap a(40, 40);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) {
      uint8_t* p = a.at(x, y);
      p[0] = 100, p[1] = 150, p[2] = 200, p[3] = 255;
    }
  }
  EXPECT_EQ(compare(a, a).differing, 0);
  plat::Pixmap shaded = a;
  for (size_t i = 0; i < shaded.rgba.size(); i += 4) shaded.rgba[i] += 10;
  EXPECT_EQ(compare(a, shaded).differing, 0);
  EXPECT_EQ(compare(a, shaded).worst, 10);
  plat::Pixmap moved = a;
  for (int y = 10; y < 20; ++y) {
    for (int x = 10; x < 20; ++x) moved.at(x, y)[1] = 0;
  }
  EXPECT_EQ(compare(a, moved).differing, 100);
}

}  // namespace

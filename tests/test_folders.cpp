// Where the game keeps the player's files: the XDG folders (settings in config, progress in
// data, downloads in cache), the one-time move of settings kept beside the progress by earlier
// versions, and headless runs that never touch the player's own folders.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "app/gameconfig.h"
#include "modules/game.h"
#include "platform/files.h"
#include "run_binary.h"
#include "support.h"

using namespace meriwen;
namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void spit(const fs::path& p, const std::string& s) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << s;
}

// Every file under `root`, relative to it.
std::vector<std::string> filesUnder(const fs::path& root) {
  std::vector<std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_directory()) out.push_back(fs::relative(it->path(), root).string());
  }
  return out;
}

struct FolderCase {
  const char* name;
  std::map<std::string, std::string> env;
  std::string passwdHome;
  std::string data, config, cache;
};
void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class DefaultFolders : public ::testing::TestWithParam<FolderCase> {};

}  // namespace

TEST_P(DefaultFolders, FollowTheXdgRules) {
  const FolderCase& c = GetParam();
  const plat::Folders f = plat::defaultFolders(
      [&](const char* var) -> const char* {
        const auto it = c.env.find(var);
        return it == c.env.end() ? nullptr : it->second.c_str();
      },
      [&] { return c.passwdHome; });
  EXPECT_EQ(f.data, c.data);
  EXPECT_EQ(f.config, c.config);
  EXPECT_EQ(f.cache, c.cache);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultFolders,
    ::testing::Values(FolderCase{"HomeOnly",
                                 {{"HOME", "/home/ada"}},
                                 "/home/pw",
                                 "/home/ada/.local/share/meriwen",
                                 "/home/ada/.config/meriwen",
                                 "/home/ada/.cache/meriwen"},
                      FolderCase{"XdgValues",
                                 {{"HOME", "/home/ada"},
                                  {"XDG_DATA_HOME", "/d"},
                                  {"XDG_CONFIG_HOME", "/c"},
                                  {"XDG_CACHE_HOME", "/k"}},
                                 "",
                                 "/d/meriwen",
                                 "/c/meriwen",
                                 "/k/meriwen"},
                      // A relative or empty value is ignored, as the standard asks.
                      FolderCase{"RelativeAndEmptyXdgValuesIgnored",
                                 {{"HOME", "/home/ada"},
                                  {"XDG_DATA_HOME", "data"},
                                  {"XDG_CONFIG_HOME", ""},
                                  {"XDG_CACHE_HOME", "./cache"}},
                                 "",
                                 "/home/ada/.local/share/meriwen",
                                 "/home/ada/.config/meriwen",
                                 "/home/ada/.cache/meriwen"},
                      FolderCase{"NoHomeTakesThePasswdEntry",
                                 {},
                                 "/home/pw",
                                 "/home/pw/.local/share/meriwen",
                                 "/home/pw/.config/meriwen",
                                 "/home/pw/.cache/meriwen"},
                      FolderCase{"RelativeHomeTakesThePasswdEntry",
                                 {{"HOME", "ada"}, {"XDG_CONFIG_HOME", "/c"}},
                                 "/home/pw",
                                 "/home/pw/.local/share/meriwen",
                                 "/c/meriwen",
                                 "/home/pw/.cache/meriwen"}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

class Folders : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  fs::path data = dir.path() / "data", config = dir.path() / "config", cache = dir.path() / "cache";

  std::unique_ptr<plat::Runtime> runtime() {
    plat::RuntimeConfig cfg;
    cfg.resources = MERIWEN_ASSETS_DIR;
    cfg.documents = data;
    cfg.config = config;
    cfg.cache = cache;
    cfg.quietLog = true;
    cfg.networkAllowed = false;
    return std::make_unique<plat::Runtime>(cfg, plat::Services{});
  }
};

TEST_F(Folders, SettingsGoToConfigProgressToDataDownloadsToCache) {
  auto rt = runtime();
  Game game(*rt, GameOptions{});
  game.gameconfig->openSettings();
  game.gameconfig->getAppConfig().musicstate = meriwen::Switch::off;
  game.gameconfig->saveSettings();
  game.gameconfig->UpdateLevelCompletion("1", 1, 500);
  ASSERT_TRUE(rt->files.write(plat::BaseDir::cache, "card.png", "x"));
  EXPECT_EQ(filesUnder(config), std::vector<std::string>{"settings.json"});
  EXPECT_EQ(filesUnder(data), std::vector<std::string>{"levels.json"});
  EXPECT_EQ(filesUnder(cache), std::vector<std::string>{"card.png"});
  EXPECT_TRUE(rt->files.exists("card.png", plat::BaseDir::cache));
  EXPECT_FALSE(rt->files.exists("card.png", plat::BaseDir::documents));
  EXPECT_FALSE(rt->files.write(plat::BaseDir::resource, "x.txt", "x")) << "assets are read-only";
}

TEST_F(Folders, StaleTemporaryFilesGoFromEveryWritableFolder) {
  auto rt = runtime();
  for (const fs::path& d : {data, config, cache}) {
    const fs::path tmp = d / ".settings.json.a1B2c3.tmp";
    spit(tmp, "{");
    fs::last_write_time(tmp, fs::file_time_type::clock::now() - std::chrono::hours(1));
  }
  EXPECT_EQ(rt->files.removeStaleTemporaries(60), 3);
  EXPECT_TRUE(filesUnder(dir.path()).empty());
}

TEST_F(Folders, SettingsBesideTheProgressMoveToConfigOnceWithEverythingInThem) {
  const std::string old = R"({"soundstate": "off", "musicstate": "on", "bannerstate": "off",)"
                          R"( "hintstate": "on", "volume": 7})";
  spit(data / "settings.json", old);
  {
    auto rt = runtime();
    Game game(*rt, GameOptions{});
    game.gameconfig->openSettings();
    const AppConfig& c = game.gameconfig->getAppConfig();
    EXPECT_EQ(c.soundstate, meriwen::Switch::off);
    EXPECT_EQ(c.bannerstate, meriwen::Switch::off);
  }
  EXPECT_FALSE(fs::exists(data / "settings.json"));
  EXPECT_EQ(slurp(config / "settings.json"), old) << "moved as it was, byte for byte";

  // Once only: a file that turns up beside the progress later is left alone, and the
  // player's settings in the config folder win.
  spit(data / "settings.json", R"({"soundstate": "on"})");
  auto rt = runtime();
  Game game(*rt, GameOptions{});
  game.gameconfig->openSettings();
  EXPECT_EQ(game.gameconfig->getAppConfig().soundstate, meriwen::Switch::off);
  game.gameconfig->getAppConfig().hintstate = meriwen::Switch::off;
  game.gameconfig->saveSettings();
  const auto saved = nlohmann::json::parse(slurp(config / "settings.json"));
  EXPECT_EQ(saved["volume"], 7);
  EXPECT_EQ(saved["hintstate"], "off");
  EXPECT_EQ(slurp(data / "settings.json"), R"({"soundstate": "on"})");
}

TEST_F(Folders, ASettingsFileThatCannotMoveIsReadWhereItIs) {
  spit(data / "settings.json", R"({"soundstate": "off"})");
  // A folder where the config folder should be: nothing can be written there.
  spit(dir.path() / "config", "not a folder");
  auto rt = runtime();
  Game game(*rt, GameOptions{});
  game.gameconfig->openSettings();
  EXPECT_EQ(game.gameconfig->getAppConfig().soundstate, meriwen::Switch::off);
  EXPECT_EQ(slurp(data / "settings.json"), R"({"soundstate": "off"})") << "nothing lost";
  EXPECT_TRUE(rt->log.contains("could not move settings.json")) << "said in the log";
}

TEST(HeadlessFolders, ARunWithoutDocumentsLeavesThePlayersFoldersAlone) {
  testing_support::TempDir home;
  const fs::path script = home.path() / "s.txt";
  // Past the splash, where the settings are read (and written on a first run), then a
  // finished level writes the progress.
  spit(script, "wait 6000\nstart 1 1\nplay\ndump\n");
  const auto before = filesUnder(home.path());
  const std::string env = "HOME=" + home.path().string() + " XDG_DATA_HOME= XDG_CONFIG_HOME= " +
                          "XDG_CACHE_HOME= TMPDIR=" + (home.path() / "tmp").string() + " ";
  fs::create_directories(home.path() / "tmp");
  // runMeriwen puts its own settings before the binary; these go through `env`.
  const auto r =
      testing_support::runMeriwen("--headless --quiet --script " + script.string(), true, env);
  ASSERT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(filesUnder(home.path()), before) << "the temporary folder is gone too";
}

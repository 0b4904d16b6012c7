// The store's own links on the desktop: mapped to the software centre's appstream:// link or
// the store's web page, everything else kept to web links, and a link that cannot be opened
// told to the player with the game's own alert.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/buildsettings.h"
#include "app/gameconfig.h"
#include "loopback_listener.h"
#include "modules/game.h"
#include "platform/system.h"
#include "scenario_fixture.h"
#include "support.h"

namespace {

// Both mapping suites build their expected links on these prefixes: a package id or the encoded
// search words go straight after the final "=".
const plat::StoreLinks kStore{
    "market", "https://store.example/details?id=", "https://store.example/search?q="};

struct MapCase {
  const char* name;
  std::string link;
  bool appstream;
  std::string opens;  // "" when it is not a store link we map
};
// GoogleTest finds this by argument-dependent lookup, so a failing case is shown by its name and
// not as raw bytes.
void PrintTo(const MapCase& c, std::ostream* os) { *os << c.name; }

class StoreLinkMapping : public ::testing::TestWithParam<MapCase> {};

}  // namespace

TEST_P(StoreLinkMapping, GivesTheDesktopsOwnLink) {
  const MapCase& c = GetParam();
  EXPECT_EQ(plat::desktopStoreLink(c.link, kStore, c.appstream), c.opens);
}

// The names become test name suffixes, so they must be unique and alphanumeric. In
// SearchWordsDecodedOnce, "two%20words+more" is decoded to "two words more" and encoded again as
// "two%20words%20more"; encoding without decoding first would give "%2520".
INSTANTIATE_TEST_SUITE_P(
    Cases, StoreLinkMapping,
    ::testing::Values(
        MapCase{"DetailsToTheWebPage", "market://details?id=com.kestrano.meriwen", false,
                "https://store.example/details?id=com.kestrano.meriwen"},
        MapCase{"DetailsToTheSoftwareCentre", "market://details?id=com.kestrano.meriwen", true,
                "appstream://com.kestrano.meriwen"},
        MapCase{"OtherMembersDropped", "MARKET://details?referrer=x&id=com.a.b&hl=en", false,
                "https://store.example/details?id=com.a.b"},
        // A search has no software-centre form: always the web search, its words encoded.
        MapCase{"SearchToTheWebSearch", "market://search?q=pub:Kestrano", true,
                "https://store.example/search?q=pub%3AKestrano"},
        MapCase{"SearchWordsDecodedOnce", "market://search?q=two%20words+more", false,
                "https://store.example/search?q=two%20words%20more"},
        MapCase{"IdThatIsNoPackageId", "market://details?id=a/../../b", false, ""},
        MapCase{"NoId", "market://details?x=1", false, ""},
        MapCase{"UnknownForm", "market://launch?id=com.a.b", false, ""},
        MapCase{"NotAStoreLink", "https://store.example/details?id=x", false, ""}),
    [](const ::testing::TestParamInfo<MapCase>& info) { return std::string(info.param.name); });

namespace {

// A stand-in for xdg-open: writes its link to `link` and exits with `code`.
std::filesystem::path opener(const std::filesystem::path& dir, int code) {
  // The exit code is part of the file name, so openers with different codes can share a folder.
  const auto p = dir / ("opener" + std::to_string(code));
  // The unnamed stream closes at the end of this statement, so the script is complete before
  // anything runs it. The script appends, so a second opening adds a line and keeps the first.
  std::ofstream(p) << "#!/bin/sh\necho \"$1\" >> " << (dir / "link").string() << "\nexit " << code
                   << "\n";
  // A file made by ofstream has no execute permission, and the script could not be started without
  // it.
  std::filesystem::permissions(p, std::filesystem::perms::owner_all);
  return p;
}

// The opener runs as a separate process, so its output is polled for: 200 tries of 25 ms, about 5
// seconds. On a timeout the result is empty and the caller's comparison fails. Reading stops at
// whitespace, which the encoded links never contain.
std::string waitForLine(const std::filesystem::path& file) {
  std::string line;
  for (int i = 0; i < 200 && line.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    std::ifstream(file) >> line;
  }
  return line;
}

}  // namespace

TEST(DesktopStoreLinks, OpenTheSoftwareCentreOnlyWhereOneHandlesThemElseTheWebPage) {
  for (const bool centre : {true, false}) {
    SCOPED_TRACE(centre ? "with a software centre" : "without");
    testing_support::TempDir dir;
    int asked = 0;
    // A new system for each pass, so an answer remembered from the first pass cannot reach the
    // second.
    auto sys =
        plat::makeDesktopSystem(opener(dir.path(), 0).string(), [&](const std::string& scheme) {
          ++asked;
          return scheme == "appstream" && centre;
        });
    sys->setStoreLinks(kStore);
    ASSERT_TRUE(sys->openURL("market://details?id=com.kestrano.meriwen"));
    EXPECT_EQ(waitForLine(dir.path() / "link"),
              centre ? "appstream://com.kestrano.meriwen"
                     : "https://store.example/details?id=com.kestrano.meriwen");
    ASSERT_TRUE(sys->openURL("market://details?id=com.kestrano.other"));
    // Two store links have been opened by now, so a count of 1 shows that the first answer was
    // kept.
    EXPECT_EQ(asked, 1) << "the desktop is asked once";
    // Only the store's links are mapped: the software centre's own scheme and any other
    // stay refused.
    for (const char* refused :
         {"appstream://com.kestrano.meriwen", "market://launch?id=x", "file:///etc/passwd"}) {
      EXPECT_FALSE(sys->openURL(refused)) << refused;
    }
  }
}

TEST(DesktopStoreLinks, AnOpenerThatFailsOrIsMissingIsReported) {
  testing_support::TempDir dir;
  // Two ways to fail: a program that starts and exits with 3, and a path where no program exists.
  for (const std::string& prog :
       {opener(dir.path(), 3).string(), (dir.path() / "no-such-opener").string()}) {
    SCOPED_TRACE(prog);
    auto sys = plat::makeDesktopSystem(prog, [](const std::string&) { return false; });
    // Guards `failed`, so the callback may run on another thread while the test polls.
    std::mutex m;
    std::string failed;
    sys->setOpenFailed([&](const std::string& url) {
      const std::lock_guard<std::mutex> lock(m);
      failed = url;
    });
    sys->openURL("https://example.com/a");
    for (int i = 0; i < 200; ++i) {
      {
        // The inner scope releases the lock before the sleep; otherwise the callback would be held
        // up for the whole pause.
        const std::lock_guard<std::mutex> lock(m);
        if (!failed.empty()) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    const std::lock_guard<std::mutex> lock(m);
    EXPECT_EQ(failed, "https://example.com/a");
  }
}

namespace {

class GameStoreLinks : public testing_support::ScenarioTest {};

}  // namespace

TEST_F(GameStoreLinks, TheShippedStoreLinksOpenTheirWebPages) {
  testing_support::LoopbackListener online;
  ASSERT_GT(online.port, 0);
  toMainScreen();
  // Set before the links are tapped, so the connectivity probe reaches the local listener and
  // needs no outside network.
  cfg().probehost = "127.0.0.1";
  cfg().probeport = online.port;
  tap("about");
  run("wait 600");
  tap("rate");
  tap("otherapp");
  // The links are listed in the order of the taps: the rating page, then the search, with its ":"
  // encoded as "%3A".
  EXPECT_EQ(dump()["links"],
            nlohmann::json::array(
                {std::string(meriwen::build::kStoreWebDetails) + meriwen::build::kStorePackage,
                 std::string(meriwen::build::kStoreWebSearch) + "pub%3AKestrano"}));
  EXPECT_FALSE(rt->alerts.isOpen());
}

TEST(GameLinks, ALinkTheDesktopCouldNotOpenIsToldWithTheGamesAlert) {
  testing_support::TempDir dir;
  plat::RuntimeConfig cfg;
  cfg.resources = MERIWEN_ASSETS_DIR;
  cfg.documents = dir.path();
  cfg.quietLog = true;
  cfg.networkAllowed = false;
  plat::Services s;
  s.system = plat::makeDesktopSystem(opener(dir.path(), 4).string(),
                                     [](const std::string&) { return false; });
  plat::Runtime rt(cfg, std::move(s));
  meriwen::Game game(rt, meriwen::GameOptions{});
  // True although the opener will exit with 4: the result covers only the start, and the failure
  // arrives later.
  ASSERT_TRUE(rt.system().openURL(game.gameconfig->getAppConfig().rateurl));
  const std::string web =
      std::string(meriwen::build::kStoreWebDetails) + meriwen::build::kStorePackage;
  EXPECT_EQ(waitForLine(dir.path() / "link"), web);
  for (int i = 0; i < 200 && !rt.alerts.isOpen(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    // The sleep gives the real process time to end; the runtime's own clock moves only when
    // advanced, here by one frame a pass.
    rt.advance(plat::Runtime::kFrameMs);
  }
  ASSERT_TRUE(rt.alerts.isOpen());
  EXPECT_EQ(rt.alerts.title(), "Notification");
  // The message must hold the mapped web link, which is what the opener was given, and not the
  // store link passed to openURL.
  EXPECT_NE(rt.alerts.message().find(web), std::string::npos) << rt.alerts.message();
  EXPECT_EQ(rt.alerts.buttons(), (std::vector<std::string>{"OK"}));
}

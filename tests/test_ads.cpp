// The advertising front end on the desktop's stand-in network, through the scenario driver:
// the shipped settings and "off" show nothing, an interstitial loaded ahead is shown at the
// level start and closed by the player, a late one waits for the next level start, a failed
// load is asked for again, the banner, and events that change nothing.
#include <gtest/gtest.h>

#include <fstream>

#include "app/gameconfig.h"
#include "modules/game.h"
#include "outreach/adlib.h"
#include "outreach/xad.h"
#include "platform/localads.h"
#include "scenario_fixture.h"

using nlohmann::json;

namespace {

class Ads : public testing_support::ScenarioTest {
 protected:
  // The program started again with a --config overlay.
  void startWith(const json& overlay) {
    const auto file = dir.path() / "ads-config.json";
    std::ofstream(file) << overlay.dump();
    meriwen::GameOptions o;
    o.configFile = file.string();
    restart(o);
  }
  static json withApp(json more = json::object()) {
    json o = {{"adkeys", {{"appid", "kestrano-meriwen-test"}, {"testmode", true}}},
              {"adplugin", {{"loaddelayms", 1000}}}};
    o.merge_patch(more);
    return o;
  }
  json keys() { return dump()["adkeys"]; }
  plat::LocalAdPlugin* plugin() {
    return dynamic_cast<plat::LocalAdPlugin*>(game->xad->ReturnAdProviderClient());
  }
};

TEST_F(Ads, TheShippedSettingsAndOffShowNoAdsAndTouchNoState) {
  const json untouched = keys();
  EXPECT_EQ(untouched["appid"], "") << "this build has no ad application id";
  EXPECT_EQ(untouched["state"], "not-active");
  for (const json& overlay :
       {json::object(), json{{"adprovider", "off"}, {"adkeys", {{"appid", "kestrano-test"}}}}}) {
    SCOPED_TRACE(overlay.dump());
    startWith(overlay);
    const json before = keys();
    toMainScreen();
    run("start 1 1\nwait 3000\nstart 1 2\nwait 3000");
    const json d = dump();
    EXPECT_EQ(d["adkeys"], before);
    EXPECT_EQ(d["adkeys"]["state"], "not-active");
    EXPECT_EQ(d["adkeys"]["interstitial_state"], "closed");
    if (plugin()) {
      EXPECT_FALSE(plugin()->initialised()) << "no plug-in is initialised without an app id";
      EXPECT_EQ(d["adshown"]["fullscreen"], "");
    } else {
      EXPECT_EQ(overlay.value("adprovider", ""), "off");
      EXPECT_TRUE(d["adshown"].is_null());
    }
  }
}

TEST_F(Ads, AnInterstitialLoadedAheadIsShownAtTheLevelStartAndClosedByThePlayer) {
  startWith(withApp());
  run("wait 100");
  EXPECT_EQ(keys()["state"], "active") << "the plug-in answered init";
  run("wait 5200");  // the main screen prepared an ad at 5 s; it takes 1 s to load
  EXPECT_EQ(keys()["interstitial_state"], "closed") << "a load alone leaves the state";
  run("wait 1000");
  EXPECT_EQ(keys()["interstitial_state"], "loaded");

  run("start 1 1");
  json d = dump();
  EXPECT_EQ(d["adkeys"]["interstitial_state"], "visible");
  EXPECT_EQ(d["adshown"]["fullscreen"], "interstitial");
  ASSERT_EQ(d["controls"].size(), 1u) << "the ad covers the level: " << d["controls"];
  EXPECT_EQ(d["controls"][0]["id"], "adclose");
  tapAt(160, 300);  // on the ad, not its close button
  EXPECT_EQ(dump()["adkeys"]["interstitial_state"], "visible");

  tap("adclose");
  d = dump();
  EXPECT_EQ(d["adkeys"]["interstitial_state"], "closed");
  EXPECT_EQ(d["adshown"]["fullscreen"], "");
  EXPECT_FALSE(find(d, "objective_close").is_null()) << "the level's panel is back in reach";
  run("play");
}

TEST_F(Ads, TheKeysReachOnlyTheAdsCloseButtonWhileItIsUp) {
  startWith(withApp());
  run("wait 6300\nstart 1 1");
  ASSERT_EQ(dump()["adshown"]["fullscreen"], "interstitial");
  // The first key shows the ring on the close button, not on the panel beneath; Enter closes.
  run("key down");
  json d = dump();
  EXPECT_EQ(d["focus"]["id"], "adclose");
  run("key enter");
  d = dump();
  EXPECT_EQ(d["adshown"]["fullscreen"], "");
  EXPECT_FALSE(find(d, "objective_close").is_null()) << "the panel beneath was not pressed";
  run("wait 20");
  EXPECT_EQ(dump()["focus"]["id"], "objective_close");
}

TEST_F(Ads, ALateInterstitialIsNotShownThenButAtOnceAtTheNextLevelStart) {
  startWith(withApp({{"adplugin", {{"loaddelayms", 3000}}}}));
  run("wait 100\nstart 1 1");
  EXPECT_EQ(keys()["interstitial_state"], "loading");
  run("wait 2600");  // the one check at 2.5 s found nothing
  EXPECT_EQ(keys()["interstitial_state"], "loading");
  run("wait 600");  // it arrived at 3 s
  json d = dump();
  EXPECT_EQ(d["adkeys"]["interstitial_state"], "loaded");
  EXPECT_EQ(d["adshown"]["fullscreen"], "") << "too late for this level";
  run("wait 5000");
  EXPECT_EQ(dump()["adshown"]["fullscreen"], "");

  run("start 1 2");
  d = dump();
  EXPECT_EQ(d["adkeys"]["interstitial_state"], "visible");
  EXPECT_EQ(d["adshown"]["fullscreen"], "interstitial");
  // The device's back key closes it, and goes no further (no options panel).
  run("key back");
  d = dump();
  EXPECT_EQ(d["adkeys"]["interstitial_state"], "closed");
  EXPECT_EQ(d["status"], "playing");
  EXPECT_TRUE(find(d, "resume").is_null());
}

TEST_F(Ads, AFailedLoadIsAskedForAgainByTheNextPrepareOrShow) {
  startWith(withApp({{"adplugin", {{"failing", {"interstitial"}}}}}));
  toMainScreen();
  EXPECT_EQ(keys()["interstitial_state"], "failed");
  run("start 1 1\nwait 1100");
  EXPECT_EQ(keys()["interstitial_state"], "failed");
  plugin()->setSettings(plat::LocalAdSettings{1000, {}});
  game->xad->Prepare();
  run("wait 1100");
  EXPECT_EQ(keys()["interstitial_state"], "loaded");
}

TEST_F(Ads, ABannerIsLoadedAndShownAtTheTopAndHiddenAgain) {
  startWith(withApp({{"adkeys", {{"adtoshow", "banner"}}}}));
  toMainScreen();  // the main screen's Prepare loads and shows a banner
  EXPECT_EQ(keys()["banner_state"], "loaded");
  EXPECT_EQ(keys()["interstitial_state"], "closed") << "no interstitial was asked for";
  run("wait 1100");  // the check 2.5 s after the request
  json d = dump();
  EXPECT_EQ(d["adkeys"]["banner_state"], "visible");
  EXPECT_TRUE(d["adshown"]["banner"]);
  run("start 1 1\nwait 3000");
  EXPECT_EQ(keys()["banner_state"], "visible") << "a visible banner is not asked for again";
  game->xad->HideBanner();
  d = dump();
  EXPECT_EQ(d["adkeys"]["banner_state"], "closed");
  EXPECT_FALSE(d["adshown"]["banner"]);
}

TEST_F(Ads, EventsOfOtherPhasesAndTypesChangeNothing) {
  startWith(withApp());
  run("wait 100");
  const json before = keys();
  meriwen::AdLib& lib = *game->adlib;
  for (const plat::AdEvent& e : std::vector<plat::AdEvent>{{"clicked", "interstitial"},
                                                           {"opened", "interstitial"},
                                                           {"loaded", "video"},
                                                           {"failed", ""},
                                                           {"", "banner"}}) {
    lib.onEvent(e);
  }
  EXPECT_EQ(keys(), before);
  lib.onEvent({"failed", "appOpen"});
  EXPECT_EQ(keys()["appOpen_state"], "failed");
}

}  // namespace

// The "admob" provider: requests to the plug-in and the per-type states its events set.
#include "outreach/adlib.h"

#include "app/gameconfig.h"
#include "modules/game.h"
#include "platform/runtime.h"

namespace meriwen {

AdLib::AdLib(Game& g) : game(g), checks_(g.rt.timers) {}

AdKeys& AdLib::keys() { return game.gameconfig->getAppConfig().adkeys; }

std::string* AdLib::stateOf(const std::string& type) {
  AdKeys& k = keys();
  if (type == "banner") return &k.banner_state;
  if (type == "interstitial") return &k.interstitial_state;
  if (type == "rewardedVideo") return &k.rewardedVideo_state;
  if (type == "rewardedInterstitial") return &k.rewardedInterstitial_state;
  if (type == "appOpen") return &k.appOpen_state;
  return nullptr;
}

std::string AdLib::unitOf(const std::string& type) {
  const AdKeys& k = keys();
  if (type == "banner") return k.banner_id;
  if (type == "interstitial") return k.interstitial_id;
  if (type == "rewardedVideo") return k.rewardedVideo_id;
  if (type == "rewardedInterstitial") return k.rewardedInterstitial_id;
  if (type == "appOpen") return k.appOpen_id;
  return "";
}

void AdLib::init() {
  AdKeys& k = keys();
  if (k.appid.empty()) {
    k.state = "not-active";
    return;
  }
  plat::AdPlugin* plugin = game.xad->ReturnAdProviderClient();
  if (!plugin) return;
  plugin->init(k.appid, k.testmode, [this](const plat::AdEvent& e) { onEvent(e); });
  plugin_ = plugin;
}

void AdLib::LoadAd(const std::string& type) {
  const std::string unit = unitOf(type);
  if (unit.empty() || !plugin_) return;
  plugin_->load(type, unit);
}

void AdLib::ShowAd(const std::string& type) {
  std::string* state = stateOf(type);
  if (!state || *state != "loaded" || !plugin_) return;
  plugin_->show(type);
  *state = "visible";
}

void AdLib::HideBanner() {
  AdKeys& k = keys();
  if (k.banner_state != "visible" || !plugin_) return;
  plugin_->hide();
  k.banner_state = "closed";
}

void AdLib::LoadAndShow(const std::string& type) {
  if (keys().state == "not-active") return;
  std::string* state = stateOf(type);
  if (!state) return;
  *state = "loading";
  LoadAd(type);
  // Once only: an ad that arrives later waits, loaded, for the next chance to be shown.
  checks_.add(game.rt.timers.performWithDelay(kShowCheckMs, [this, type] {
    const std::string* s = stateOf(type);
    if (s && *s == "loaded" && plugin_ && plugin_->isLoaded(type)) ShowAd(type);
  }));
}

void AdLib::onEvent(const plat::AdEvent& e) {
  if (e.phase == "init") {
    keys().state = "active";
    return;
  }
  std::string* state = stateOf(e.type);
  if (!state) return;
  if (e.phase == "loaded" || e.phase == "closed" || e.phase == "failed") *state = e.phase;
}

}  // namespace meriwen

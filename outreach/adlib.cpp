// The "admob" provider: requests to the plug-in and the per-type states its events set.
#include "outreach/adlib.h"

#include <optional>
#include <string_view>

#include "app/gameconfig.h"
#include "modules/game.h"
#include "platform/runtime.h"

namespace meriwen {

namespace {
constexpr std::string_view kInitPhase = "init";
}  // namespace

// Requests leave through the plug-in pointer and answers come back as events; the two meet in the
// state strings of the app config, so this object keeps no ad state of its own. `init` has to come
// first, because loading, showing and hiding do nothing while the plug-in pointer is null.
// `LoadAndShow` joins the steps: it requests an ad, then a timer looks once at what the events
// left behind.
AdLib::AdLib(Game& g) : game(g), checks_(g.rt.timers) {}

AdKeys& AdLib::keys() { return game.gameconfig->getAppConfig().adkeys; }

AdState* AdLib::stateOf(AdType type) {
  AdKeys& k = keys();
  switch (type) {
    case AdType::banner:
      return &k.banner_state;
    case AdType::interstitial:
      return &k.interstitial_state;
    case AdType::rewardedVideo:
      return &k.rewardedVideo_state;
    case AdType::rewardedInterstitial:
      return &k.rewardedInterstitial_state;
    case AdType::appOpen:
      return &k.appOpen_state;
  }
  return nullptr;
}

std::string AdLib::unitOf(AdType type) {
  const AdKeys& k = keys();
  switch (type) {
    case AdType::banner:
      return k.banner_id;
    case AdType::interstitial:
      return k.interstitial_id;
    case AdType::rewardedVideo:
      return k.rewardedVideo_id;
    case AdType::rewardedInterstitial:
      return k.rewardedInterstitial_id;
    case AdType::appOpen:
      return k.appOpen_id;
  }
  return "";
}

void AdLib::init() {
  AdKeys& k = keys();
  if (k.appid.empty()) {
    k.state = AdNetwork::notactive;
    return;
  }
  plat::AdPlugin* plugin = game.xad->ReturnAdProviderClient();
  if (!plugin) return;
  plugin->init(k.appid, k.testmode, [this](const plat::AdEvent& e) { onEvent(e); });
  plugin_ = plugin;
}

void AdLib::LoadAd(AdType type) {
  const std::string unit = unitOf(type);
  if (unit.empty() || !plugin_) return;
  plugin_->load(std::string(textof(type)), unit);
}

void AdLib::ShowAd(AdType type) {
  AdState* state = stateOf(type);
  if (!state || *state != AdState::loaded || !plugin_) return;
  plugin_->show(std::string(textof(type)));
  *state = AdState::visible;
}

void AdLib::HideBanner() {
  AdKeys& k = keys();
  if (k.banner_state != AdState::visible || !plugin_) return;
  plugin_->hide();
  k.banner_state = AdState::closed;
}

void AdLib::LoadAndShow(AdType type) {
  if (keys().state == AdNetwork::notactive) return;
  AdState* state = stateOf(type);
  if (!state) return;
  *state = AdState::loading;
  LoadAd(type);
  // Once only: an ad that arrives later waits, loaded, for the next chance to be shown.
  checks_.add(game.rt.timers.performWithDelay(kShowCheckMs, [this, type] {
    const AdState* s = stateOf(type);
    if (s && *s == AdState::loaded && plugin_ && plugin_->isLoaded(std::string(textof(type)))) {
      ShowAd(type);
    }
  }));
}

void AdLib::onEvent(const plat::AdEvent& e) {
  // The plug-in's words: its phases, and the types it was told.
  if (e.phase == kInitPhase) {
    keys().state = AdNetwork::active;
    return;
  }
  const std::optional<AdType> type = fromtext<AdType>(e.type);
  if (!type) return;
  AdState* state = stateOf(*type);
  // "loaded", "closed" and "failed" are states of their own; "clicked" and the rest change
  // nothing.
  const std::optional<AdState> now = fromtext<AdState>(e.phase);
  if (now && (*now == AdState::loaded || *now == AdState::closed || *now == AdState::failed)) {
    *state = *now;
  }
}

}  // namespace meriwen

// The advertising front end: the provider table, and which ads `Show` and `Prepare` ask for.
#include "outreach/xad.h"

#include <string_view>

#include "app/gameconfig.h"
#include "modules/game.h"
#include "outreach/adlib.h"
#include "platform/localads.h"
#include "platform/runtime.h"

namespace meriwen {

namespace {
// The configuration's names of the providers: the one this game has, and none at all.
constexpr std::string_view kAdmob = "admob", kNoProvider = "off";

bool shows(AdsShown shown, AdType type) {
  return shown == AdsShown::all ||
         (shown == AdsShown::interstitial && type == AdType::interstitial) ||
         (shown == AdsShown::banner && type == AdType::banner);
}
}  // namespace

Xad::Xad(Game& g) : game(g) {}
Xad::~Xad() = default;

void Xad::init() {
  if (provider_) return;
  AppConfig& cfg = game.gameconfig->getAppConfig();
  // The provider table: only "admob" has its module and key record in this game. The other
  // networks the table names ("vungle", "chartboost", "applovin") are not part of it.
  if (cfg.adprovider == kNoProvider) return;
  if (cfg.adprovider != kAdmob) {
    game.rt.log.warn("no ad provider \"" + cfg.adprovider + "\" in this game: advertising is off");
    return;
  }
  keys_ = &cfg.adkeys;
  // The desktop has no ad network: its plug-in is the local stand-in.
  plat::LocalAdSettings s;
  s.loadDelayMs = cfg.adplugin.loaddelayms;
  s.failing = cfg.adplugin.failing;
  plugin_ = std::make_unique<plat::LocalAdPlugin>(game.rt, std::move(s));
  provider_ = game.adlib.get();
  provider_->init();
}

void Xad::Show() {
  if (!provider_) return;
  const AdKeys& k = *keys_;
  if (shows(k.adtoshow, AdType::interstitial)) {
    if (k.interstitial_state == AdState::loaded) {
      ShowAd(AdType::interstitial);
    } else {
      LoadAndShow(AdType::interstitial);
    }
  }
  if (shows(k.adtoshow, AdType::banner) && k.banner_state != AdState::visible) {
    LoadAndShow(AdType::banner);
  }
}

void Xad::Prepare() {
  if (!provider_) return;
  const AdKeys& k = *keys_;
  if (shows(k.adtoshow, AdType::interstitial) && k.interstitial_state != AdState::loaded) {
    LoadAd(AdType::interstitial);
  }
  if (shows(k.adtoshow, AdType::banner) && k.banner_state != AdState::visible) {
    LoadAndShow(AdType::banner);
  }
}

void Xad::LoadAd(AdType type) {
  if (provider_) provider_->LoadAd(type);
}
void Xad::ShowAd(AdType type) {
  if (provider_) provider_->ShowAd(type);
}
void Xad::LoadAndShow(AdType type) {
  if (provider_) provider_->LoadAndShow(type);
}
void Xad::HideBanner() {
  if (provider_) provider_->HideBanner();
}

}  // namespace meriwen

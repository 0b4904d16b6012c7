// The advertising front end: the provider table, and which ads `Show` and `Prepare` ask for.
#include "outreach/xad.h"

#include "app/gameconfig.h"
#include "modules/game.h"
#include "outreach/adlib.h"
#include "platform/localads.h"
#include "platform/runtime.h"

namespace meriwen {

Xad::Xad(Game& g) : game(g) {}
Xad::~Xad() = default;

void Xad::init() {
  if (provider_) return;
  AppConfig& cfg = game.gameconfig->getAppConfig();
  // The provider table: only "admob" has its module and key record in this game. The other
  // networks the table names ("vungle", "chartboost", "applovin") are not part of it.
  if (cfg.adprovider == "off") return;
  if (cfg.adprovider != "admob") {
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
  if (k.adtoshow == "all" || k.adtoshow == "interstitial") {
    if (k.interstitial_state == "loaded") {
      ShowAd("interstitial");
    } else {
      LoadAndShow("interstitial");
    }
  }
  if ((k.adtoshow == "all" || k.adtoshow == "banner") && k.banner_state != "visible") {
    LoadAndShow("banner");
  }
}

void Xad::Prepare() {
  if (!provider_) return;
  const AdKeys& k = *keys_;
  if ((k.adtoshow == "all" || k.adtoshow == "interstitial") && k.interstitial_state != "loaded") {
    LoadAd("interstitial");
  }
  if ((k.adtoshow == "all" || k.adtoshow == "banner") && k.banner_state != "visible") {
    LoadAndShow("banner");
  }
}

void Xad::LoadAd(const std::string& type) {
  if (provider_) provider_->LoadAd(type);
}
void Xad::ShowAd(const std::string& type) {
  if (provider_) provider_->ShowAd(type);
}
void Xad::LoadAndShow(const std::string& type) {
  if (provider_) provider_->LoadAndShow(type);
}
void Xad::HideBanner() {
  if (provider_) provider_->HideBanner();
}

}  // namespace meriwen

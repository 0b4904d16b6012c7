// The module `adlib`: the provider for the ad network "admob". It drives the network's plug-in
// and keeps every ad type's state in `AppConfig.adkeys`: "closed" → "loading" (`LoadAndShow`) →
// "loaded" (the plug-in's event) → "visible" (`ShowAd`) → "closed" (the player closed it, or
// `HideBanner`); "failed" may follow any request. The provider as a whole is "not-active" until
// the plug-in reports "init", and stays so when the build has no application id.
#pragma once

#include <string>

#include "outreach/xad.h"
#include "platform/ads.h"
#include "platform/timer.h"

namespace meriwen {

class AdLib : public AdProvider {
 public:
  explicit AdLib(Game& game);
  Game& game;

  void init() override;
  void LoadAd(AdType type) override;
  void ShowAd(AdType type) override;
  void LoadAndShow(AdType type) override;
  void HideBanner() override;

  // The plug-in's events: "init", "loaded", "closed", "failed" ("clicked" and the rest change
  // nothing).
  void onEvent(const plat::AdEvent& e);
  // The check after `LoadAndShow`.
  static constexpr double kShowCheckMs = 2500;

 private:
  AdKeys& keys();
  // The state field of an ad type.
  AdState* stateOf(AdType type);
  std::string unitOf(AdType type);

  plat::AdPlugin* plugin_ = nullptr;  // set by `init`: the plug-in was initialised
  plat::TimerList checks_;            // the 2.5 s checks; not cancelled when a screen changes
};

}  // namespace meriwen

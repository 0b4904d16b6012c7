// An ad network's plug-in as the game drives it: initialise with the game's application id,
// load an ad of a type for an ad unit, show it (a banner at the top of the screen, every other
// type full screen), hide the banner, ask whether one is loaded. What happens arrives later as
// events on the game's thread: "init", "loaded", "failed", "closed" and "clicked", each with the
// ad type it concerns.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {

struct AdEvent {
  std::string phase;  // "init", "loaded", "failed", "closed", "clicked"
  std::string type;  // "banner", "interstitial", "rewardedVideo", "rewardedInterstitial", "appOpen"
};
using AdListener = std::function<void(const AdEvent&)>;

class AdPlugin {
 public:
  virtual ~AdPlugin() = default;
  virtual void init(const std::string& appId, bool testMode, AdListener listener) = 0;
  virtual void load(const std::string& type, const std::string& adUnitId) = 0;
  virtual void show(const std::string& type) = 0;
  virtual void hide() = 0;
  virtual bool isLoaded(const std::string& type) const = 0;
};

}  // namespace plat

// The desktop has no ad network: a local stand-in for one, behaving like a network's test mode.
// It answers "init" in the next frame; a load answers "loaded" (or "failed" for a failing type)
// a set time later; a full-screen ad (an interstitial or any type but the banner) covers the
// screen with a test card and a close button, whose release (or the back key, or Enter on it
// with the keys' focus) closes it with "closed"; a banner is a strip across the top. What it shows
// lies on the engine's overlay root, above the game, and goes with the plug-in.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ads.h"
#include "platform/display.h"
#include "platform/focus.h"
#include "platform/timer.h"

namespace plat {

class Runtime;

struct LocalAdSettings {
  int loadDelayMs = 1500;            // how long a load takes
  std::vector<std::string> failing;  // types whose loads fail ("all": every type)
};

class LocalAdPlugin : public AdPlugin {
 public:
  LocalAdPlugin(Runtime& rt, LocalAdSettings settings);
  ~LocalAdPlugin() override;
  LocalAdPlugin(const LocalAdPlugin&) = delete;
  LocalAdPlugin& operator=(const LocalAdPlugin&) = delete;

  void init(const std::string& appId, bool testMode, AdListener listener) override;
  void load(const std::string& type, const std::string& adUnitId) override;
  void show(const std::string& type) override;
  void hide() override;
  bool isLoaded(const std::string& type) const override;

  // For tools and tests.
  void setSettings(LocalAdSettings s) { settings_ = std::move(s); }
  bool initialised() const { return initialised_; }
  // The type of the full-screen ad on screen, or "".
  const std::string& fullScreen() const { return fullScreenType_; }
  bool bannerShown() const { return banner_ != nullptr; }
  // The full-screen ad's group (its close button has the id "adclose"), or null.
  const GroupRef& fullScreenGroup() const { return fullScreen_; }
  const std::vector<std::string>& loadedTypes() const { return loaded_; }

 private:
  void emitLater(double delayMs, AdEvent ev);
  void close();
  void showFullScreen(const std::string& type);
  void showBanner();

  Runtime& rt_;
  LocalAdSettings settings_;
  AdListener listener_;
  bool initialised_ = false;
  bool testMode_ = false;
  std::vector<std::string> loaded_;
  std::string fullScreenType_;
  GroupRef fullScreen_, banner_;
  TimerList events_;
  uint64_t keyListener_ = 0;
  // The keys' focus on the full-screen ad's close button, above every scope of the game.
  std::optional<FocusScope> focus_;
};

}  // namespace plat

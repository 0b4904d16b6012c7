// The module `xad`: the advertising front end the rest of the game calls — `init` at start,
// `Show` when a level starts, `Prepare` on the screens before the next level start. It picks the
// ad network from `AppConfig.adprovider` ("off" switches advertising off), remembers that
// network's plug-in and key record, and passes the rest on to the network's provider module.
#pragma once

#include <memory>
#include <string>

#include "app/names.h"

namespace plat {
class AdPlugin;
}

namespace meriwen {

class Game;
struct AdKeys;

// What a provider module offers the front end.
class AdProvider {
 public:
  virtual ~AdProvider() = default;
  virtual void init() = 0;
  virtual void LoadAd(AdType type) = 0;
  virtual void ShowAd(AdType type) = 0;
  virtual void LoadAndShow(AdType type) = 0;
  virtual void HideBanner() = 0;
};

class Xad {
 public:
  explicit Xad(Game& game);
  ~Xad();
  Xad(const Xad&) = delete;
  Xad& operator=(const Xad&) = delete;
  Game& game;

  void init();
  void Show();
  void Prepare();
  void LoadAd(AdType type);
  void ShowAd(AdType type);
  void LoadAndShow(AdType type);
  void HideBanner();
  // The network's plug-in, for the provider module (null with advertising off).
  plat::AdPlugin* ReturnAdProviderClient() const { return plugin_.get(); }

 private:
  AdProvider* provider_ = nullptr;  // null: every call returns at once
  AdKeys* keys_ = nullptr;
  std::unique_ptr<plat::AdPlugin> plugin_;
};

}  // namespace meriwen

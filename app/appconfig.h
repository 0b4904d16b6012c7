// The one mutable application configuration record, shared by reference by every module
// (`gameconfig.getAppConfig()`). Only the four settings are stored (in "settings.json"); the
// rest lives for the run. Addresses, identifiers and hosts come from the build settings.
#pragma once

#include <string>
#include <vector>

#include "app/names.h"

// Set by the build from the project's version.
#ifndef MERIWEN_VERSION
#error "MERIWEN_VERSION is defined by the build (CMakeLists.txt)"
#endif

namespace meriwen {

struct StoreOptions {
  std::string iOSAppId;
  std::string nookAppEAN;
  std::vector<std::string> supportedAndroidStores{"nook"};
};

struct PromotionSettings {
  std::string url;            // folder of the promotion server, ending in "/promote/"
  std::string key;            // this game's entry in the promotion file
  bool gotpromotion = false;  // a promotion is held
  bool initiating = false;    // an attempt is under way
  std::string promotefile = "prquellbrook_google";
  bool promotionerror = false;  // the last attempt failed (its error is logged once)
  bool logerror = false;        // failed attempts are logged to `log_error`
  std::string log_pr;           // view log address, ending in "?"
  std::string log_error;        // error log address, ending in "?"
};

struct AdKeys {
  std::string appid;
  bool testmode = false;
  AdNetwork state = AdNetwork::notactive;
  std::string banner_id;
  std::string interstitial_id;
  std::string rewardedVideo_id, rewardedInterstitial_id, appOpen_id;
  AdState banner_state = AdState::closed, interstitial_state = AdState::closed,
          rewardedVideo_state = AdState::closed, rewardedInterstitial_state = AdState::closed,
          appOpen_state = AdState::closed;
  AdsShown adtoshow = AdsShown::interstitial;
};

// The desktop's stand-in for the ad network (there is none on the desktop): how long a load
// takes, and which ad types fail to load ("all" for every type).
struct AdPluginSettings {
  int loaddelayms = 1500;
  std::vector<std::string> failing;
};

struct AppConfig {
  std::string appversion = MERIWEN_VERSION;  // the build's version (CMake's project())
  std::string title = "MERIWEN";
  std::string url;
  std::string company;  // the maker's name as the about screen shows it
  std::string email;
  std::string fbpage;
  std::string fbpagebrowser;
  std::string tpage;
  std::string rateurl;
  std::string otherappurl;
  bool showratelink = true;
  bool showotherapp = true;
  int nagevery = 3;
  Switch soundstate = Switch::on;
  Switch musicstate = Switch::on;
  Switch bannerstate = Switch::on;
  Switch hintstate = Switch::on;
  bool modaled = false;
  Overlay modaledwindow = Overlay::none;
  int levelstarts = 0;
  bool runningasNook = false;
  StoreOptions options;
  int maxchannels = 20;
  int numchannels = 0;
  int hintdelay = 5000;
  PromotionSettings promotions;
  std::string adprovider = "admob";
  AdKeys adkeys;
  AdPluginSettings adplugin;

  // Where the network probe connects (a build setting; tests point it at a local stand-in).
  std::string probehost;
  int probeport = 80;
  int probetimeoutms = 3000;
  // Every web request's limits: the connection, and the whole exchange (build settings).
  int httpconnecttimeoutms = 5000;
  int httptimeoutms = 15000;

  // The splash's credit line (the maker's web domain, a build setting).
  std::string creditline;
};

}  // namespace meriwen

// The game's scenario commands and its dump.
#include "tools/scenario/gamecommands.h"

#include <nlohmann/json.hpp>

#include "app/gameconfig.h"
#include "game/splash.h"
#include "levelui/level.h"
#include "modules/game.h"
#include "outreach/xad.h"
#include "platform/headless/virtualmixer.h"
#include "platform/localads.h"
#include "platform/runtime.h"
#include "screens/exitdialog.h"
#include "screens/mainscreen.h"
#include "sound/keysound.h"
#include "tools/scenario/controls.h"
#include "tools/scenario/driver.h"
#include "tools/scenario/levelcommands.h"

namespace scenario {

namespace {

// How many of the latest plays `dump` lists.
constexpr size_t kDumpedSounds = 20;

// The shell's part of `dump`: the modal state, the settings, the effect budget, the exit
// dialog, the splash and the latest sounds (heard only through the headless mixer's history).
void dumpShell(const meriwen::Game& game, const plat::VirtualMixer* mixer, nlohmann::json& out) {
  const meriwen::AppConfig& cfg = game.gameconfig->getAppConfig();
  out["modaled"] = cfg.modaled;
  out["modaledwindow"] = meriwen::textof(cfg.modaledwindow);
  out["numchannels"] = cfg.numchannels;
  out["maxchannels"] = cfg.maxchannels;
  out["settings"] = {{"soundstate", meriwen::textof(cfg.soundstate)},
                     {"musicstate", meriwen::textof(cfg.musicstate)},
                     {"bannerstate", meriwen::textof(cfg.bannerstate)},
                     {"hintstate", meriwen::textof(cfg.hintstate)}};
  out["quit"] = game.rt.system().quitRequested();
  out["links"] = game.rt.system().openedLinks();
  // The double braces matter: a list of name and value pairs becomes a JSON object, while a single
  // pair of braces here would make the two-element array ["question", ...]. The exit dialog, like
  // the splash and the main screen below, is dereferenced without a test, so a dump needs a game
  // whose screens have been built.
  out["exitdialog"] = {{"question", game.exitdialog->question()}};
  const meriwen::Splash& sp = *game.splash;
  // The logo belongs to the main screen but is listed with the splash. The object is built locally
  // because its next two keys are optional.
  nlohmann::json splash = {{"logovisible", game.mainscreen->getLogoGroup()->isVisible},
                           {"logoy", game.mainscreen->getLogoGroup()->y}};
  // A backdrop or text group that doesn't exist leaves its key out, so a reader can tell "not
  // there" from "there with alpha 0".
  if (sp.backdrop()) splash["backdropalpha"] = sp.backdrop()->alpha;
  if (sp.textGroup()) splash["textalpha"] = sp.textGroup()->alpha;
  out["splash"] = splash;
  // Made an array explicitly: a default json value is null, and without a mixer or any plays
  // "sounds" must still print as [].
  nlohmann::json sounds = nlohmann::json::array();
  if (mixer) {
    const auto& h = mixer->history();
    // The sizes are unsigned, so the comparison has to come before the subtraction, or a short
    // history would wrap round to a huge start index. With 26 plays, from is 6 and entries 6 to 25
    // are listed, oldest first; with 12 plays it is 0 and all are listed.
    const size_t from = h.size() > kDumpedSounds ? h.size() - kDumpedSounds : 0;
    for (size_t i = from; i < h.size(); ++i) {
      const plat::PlayRecord& r = h[i];
      const std::string file = game.keysound->fileOf(r.sound);
      // A sound for which the key sound table gives no file is listed under the name it was played
      // by, so no entry has its name blanked by the lookup. The gain below is the product of
      // channel and master gain: 0.5 on a channel under a master of 0.5 reads 0.25.
      sounds.push_back({{"name", file.empty() ? r.sound : file},
                        {"channel", r.channel},
                        {"pitch", r.pitch},
                        {"gain", r.channelGain * r.masterGain}});
    }
  }
  out["sounds"] = sounds;
  // One snapshot supplies the six counts, so they belong to the same moment; the frame numbers
  // come straight from the runtime.
  const plat::RuntimeStats st = game.rt.stats();
  out["runtime"] = {{"displayobjects", st.displayObjects},
                    {"touchlisteners", st.touchListeners},
                    {"tweens", st.tweens},
                    {"timers", st.timers},
                    {"framelisteners", st.frameListeners},
                    {"keylisteners", st.keyListeners},
                    {"frame", game.rt.clock.frame()},
                    {"skippedframes", game.rt.skippedFrames()}};
}

// The state of the promotion attempt and of the ads (every state of the ad record, and what the
// desktop's stand-in network shows).
void dumpOutreach(const meriwen::Game& game, nlohmann::json& out) {
  const meriwen::AppConfig& cfg = game.gameconfig->getAppConfig();
  const meriwen::PromotionSettings& p = cfg.promotions;
  out["promotions"] = {{"url", p.url},
                       {"key", p.key},
                       {"gotpromotion", meriwen::flagtext(p.gotpromotion)},
                       {"initiating", meriwen::flagtext(p.initiating)},
                       {"promotefile", p.promotefile},
                       {"promotionerror", meriwen::flagtext(p.promotionerror)},
                       {"logerror", meriwen::flagtext(p.logerror)},
                       {"log_pr", p.log_pr},
                       {"log_error", p.log_error}};
  const meriwen::AdKeys& k = cfg.adkeys;
  out["adprovider"] = cfg.adprovider;
  out["adkeys"] = {{"appid", k.appid},
                   {"testmode", k.testmode},
                   {"state", meriwen::textof(k.state)},
                   {"banner_id", k.banner_id},
                   {"interstitial_id", k.interstitial_id},
                   {"rewardedVideo_id", k.rewardedVideo_id},
                   {"rewardedInterstitial_id", k.rewardedInterstitial_id},
                   {"appOpen_id", k.appOpen_id},
                   {"banner_state", meriwen::textof(k.banner_state)},
                   {"interstitial_state", meriwen::textof(k.interstitial_state)},
                   {"rewardedVideo_state", meriwen::textof(k.rewardedVideo_state)},
                   {"rewardedInterstitial_state", meriwen::textof(k.rewardedInterstitial_state)},
                   {"appOpen_state", meriwen::textof(k.appOpen_state)},
                   {"adtoshow", meriwen::textof(k.adtoshow)}};
  nlohmann::json shown = nullptr;
  if (auto* local = dynamic_cast<const plat::LocalAdPlugin*>(game.xad->ReturnAdProviderClient())) {
    shown = {{"fullscreen", local->fullScreen()}, {"banner", local->bannerShown()}};
  }
  out["adshown"] = shown;
}

}  // namespace

std::shared_ptr<Invariants> addGameCommands(meriwen::Game& game, Driver& driver,
                                            const plat::VirtualMixer* mixer) {
  auto checks = addLevelCommands(game, driver);
  // The lambda keeps a reference to the game and the bare mixer pointer, so both must outlive the
  // driver's use of it. State is read anew at each dump, not when the commands are added.
  driver.setDump([&game, mixer](nlohmann::json& j) { dumpGame(game, mixer, j); });
  return checks;
}

void dumpGame(const meriwen::Game& game, const plat::VirtualMixer* mixer, nlohmann::json& out) {
  out["screen"] = game.screen();
  dumpShell(game, mixer, out);
  out["texts"] = visibleTexts(game.rt.stage());
  // Lists the stage's controls first, as the answer for when no full-screen ad is up; the block
  // below may replace it.
  out["controls"] = listControls(game.rt.stage(), game.touchableGroups());
  // A full-screen ad covers everything: only its own controls can be touched then.
  if (auto* ad = dynamic_cast<const plat::LocalAdPlugin*>(game.xad->ReturnAdProviderClient())) {
    if (ad->fullScreenGroup()) {
      // Assignment replaces the stage's list instead of adding to it, and the search starts from
      // the overlay with the ad's group as the only touchable one.
      out["controls"] = listControls(game.rt.display.overlay(), {ad->fullScreenGroup()});
    }
  }
  dumpOutreach(game, out);
  // The level writes into the same top-level object as the parts before it, so a key it shares
  // with them would overwrite theirs.
  dumpLevel(*game.level, out);
}

}  // namespace scenario

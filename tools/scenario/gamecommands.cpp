// The game's scenario commands and its dump.
#include "tools/scenario/gamecommands.h"

#include <nlohmann/json.hpp>

#include "app/game.h"
#include "app/gameconfig.h"
#include "app/splash.h"
#include "engine/level.h"
#include "platform/headless/virtualmixer.h"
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
  out["modaledwindow"] = cfg.modaledwindow;
  out["numchannels"] = cfg.numchannels;
  out["maxchannels"] = cfg.maxchannels;
  out["settings"] = {{"soundstate", cfg.soundstate},
                     {"musicstate", cfg.musicstate},
                     {"bannerstate", cfg.bannerstate},
                     {"hintstate", cfg.hintstate}};
  out["quit"] = game.rt.system().quitRequested();
  out["links"] = game.rt.system().openedLinks();
  out["exitdialog"] = {{"question", game.exitdialog->question()}};
  const meriwen::Splash& sp = *game.splash;
  nlohmann::json splash = {{"logovisible", game.mainscreen->getLogoGroup()->isVisible},
                           {"logoy", game.mainscreen->getLogoGroup()->y}};
  if (sp.backdrop()) splash["backdropalpha"] = sp.backdrop()->alpha;
  if (sp.textGroup()) splash["textalpha"] = sp.textGroup()->alpha;
  out["splash"] = splash;
  nlohmann::json sounds = nlohmann::json::array();
  if (mixer) {
    const auto& h = mixer->history();
    const size_t from = h.size() > kDumpedSounds ? h.size() - kDumpedSounds : 0;
    for (size_t i = from; i < h.size(); ++i) {
      const plat::PlayRecord& r = h[i];
      const std::string file = game.keysound->fileOf(r.sound);
      sounds.push_back({{"name", file.empty() ? r.sound : file},
                        {"channel", r.channel},
                        {"pitch", r.pitch},
                        {"gain", r.channelGain * r.masterGain}});
    }
  }
  out["sounds"] = sounds;
  const plat::RuntimeStats st = game.rt.stats();
  out["runtime"] = {{"displayobjects", st.displayObjects},
                    {"touchlisteners", st.touchListeners},
                    {"tweens", st.tweens},
                    {"timers", st.timers},
                    {"framelisteners", st.frameListeners},
                    {"keylisteners", st.keyListeners}};
}

}  // namespace

std::shared_ptr<Invariants> addGameCommands(meriwen::Game& game, Driver& driver,
                                            const plat::VirtualMixer* mixer) {
  auto checks = addLevelCommands(game, driver);
  driver.setDump([&game, mixer](nlohmann::json& j) { dumpGame(game, mixer, j); });
  return checks;
}

void dumpGame(const meriwen::Game& game, const plat::VirtualMixer* mixer, nlohmann::json& out) {
  out["screen"] = game.screen();
  dumpShell(game, mixer, out);
  out["texts"] = visibleTexts(game.rt.stage());
  out["controls"] = listControls(game.rt.stage(), game.touchableGroups());
  dumpLevel(*game.level, out);
}

}  // namespace scenario

// Game construction and the start sequence.
#include "app/game.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "app/gameconfig.h"
#include "app/splash.h"
#include "effects/particles.h"
#include "engine/level.h"
#include "engine/levels.h"
#include "outreach/promotions.h"
#include "outreach/xad.h"
#include "platform/headless/virtualmixer.h"
#include "platform/runtime.h"
#include "screens/about.h"
#include "screens/choosemain.h"
#include "screens/exitdialog.h"
#include "screens/howto.h"
#include "screens/levelchoose.h"
#include "screens/leveloptions.h"
#include "screens/mainscreen.h"
#include "sound/keysound.h"
#include "tools/scenario/controls.h"
#include "tools/scenario/driver.h"
#include "tools/scenario/levelcommands.h"

namespace meriwen {

namespace {

// How many of the latest plays `dump` lists.
constexpr size_t kDumpedSounds = 20;

// The shell's part of `dump`: the modal state, the settings, the effect budget, the exit
// dialog, the splash and the latest sounds (heard only through the headless mixer's history).
void dumpShell(const Game& game, nlohmann::json& out) {
  const AppConfig& cfg = game.gameconfig->getAppConfig();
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
  const Splash& sp = *game.splash;
  nlohmann::json splash = {{"logovisible", game.mainscreen->getLogoGroup()->isVisible},
                           {"logoy", game.mainscreen->getLogoGroup()->y}};
  if (sp.backdrop()) splash["backdropalpha"] = sp.backdrop()->alpha;
  if (sp.textGroup()) splash["textalpha"] = sp.textGroup()->alpha;
  out["splash"] = splash;
  nlohmann::json sounds = nlohmann::json::array();
  if (auto* vm = dynamic_cast<const plat::VirtualMixer*>(&game.rt.mixer())) {
    const auto& h = vm->history();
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

Game::Game(plat::Runtime& runtime, GameOptions opts) : rt(runtime), options(std::move(opts)) {
  gameconfig = std::make_unique<GameConfig>(*this);
  if (!options.configFile.empty()) {
    std::string why;
    if (!gameconfig->loadOverlayFile(options.configFile, &why)) {
      rt.log.error("configuration file \"" + options.configFile +
                   "\" not used, keeping the built-in settings: " + why);
    }
  }
  levels = std::make_unique<Levels>(rt);
  keysound = std::make_unique<KeySound>(*this);
  particles = std::make_unique<Particles>(*this);
  promotions = std::make_unique<Promotions>(*this);
  xad = std::make_unique<Xad>(*this);
  mainscreen = std::make_unique<MainScreen>(*this);
  exitdialog = std::make_unique<ExitDialog>(*this);
  choosemain = std::make_unique<ChooseMain>(*this);
  levelchoose = std::make_unique<LevelChoose>(*this);
  about = std::make_unique<About>(*this);
  howto = std::make_unique<HowTo>(*this);
  leveloptions = std::make_unique<LevelOptions>(*this);
  level = std::make_unique<Level>(*this);
  splash = std::make_unique<Splash>(*this);
}

Game::~Game() = default;

void Game::main() {
  if (!options.levelMode.empty()) {
    // Straight into a level: the loading steps without the splash, then the level.
    int id = 0;
    try {
      id = std::stoi(options.levelId);
    } catch (...) {
    }
    if (levels->get(id)) {
      splash->load();
      gameconfig->openSettings();
      keysound->ambience();
      // The level opens on its objectives panel; the player starts it with the play button.
      level->jumpstart(options.levelMode, id);
      return;
    }
    rt.log.error("there is no level \"" + options.levelId + "\"; the game starts as usual");
  }
  splash->start();
}

void Game::skipSplash() {
  splash->skip();
  // No menu stays beneath a level started straight from a script: its controls would take the
  // touches that miss the board.
  AppConfig& cfg = gameconfig->getAppConfig();
  if (cfg.modaledwindow == "exitbox") exitdialog->out();
  about->free();
  howto->free();
  cfg.modaled = false;
  cfg.modaledwindow = "";
  mainscreen->free();
  choosemain->free();
  levelchoose->free();
  leveloptions->free();
  // It also leaves the title screen's logo behind, as the title screen's play button would.
  mainscreen->getLogoGroup()->isVisible = false;
}

namespace {

// The objectives panel's play button, or null when none is showing (play has started, or the
// button was already used).
plat::DisplayRef findPlayButton(const plat::DisplayRef& o) {
  if (!o || o->isRemoved()) return nullptr;
  if (o->id == "objective_close" && o->touchListener) return o;
  if (!o->isGroup()) return nullptr;
  for (const auto& c : std::static_pointer_cast<plat::Group>(o)->children()) {
    if (auto found = findPlayButton(c)) return found;
  }
  return nullptr;
}

// Play has started: the board rests in place, the HUD is fully shown and the level is live.
bool playStarted(const Level& lv) {
  const double rest = lv.rt.config().contentHeight / 2 + lv.layout.ytopindent;
  return lv.levelstatus.status == "playing" && lv.hudGroup->alpha >= 1 &&
         std::abs(lv.boardContainer->y - rest) < 1e-6 && lv.panelTweens.size() == 0;
}

}  // namespace

std::string Game::playLevel() {
  if (!level->loaded) return "no level is running";
  // An alert owns every touch while it is open, so the button could not be pressed.
  auto openAlert = [this] {
    return "an alert is open (" + scenario::Driver::quoted(rt.alerts.title(), 200) + ": " +
           scenario::Driver::quoted(rt.alerts.message(), 200) + "); answer it first with answer N";
  };
  if (rt.alerts.isOpen()) return "cannot press play: " + openAlert();
  const plat::DisplayRef button = findPlayButton(level->objectivesGroup);
  if (!button) return "there is no play button to press (has play already started?)";
  // A tap on the button where it is drawn, through the real touch dispatch.
  const plat::Point at = button->localToContent(0, 0);
  rt.injectTouch(plat::TouchPhase::began, at.x, at.y);
  rt.injectTouch(plat::TouchPhase::ended, at.x, at.y);
  // The panel leaves, the board drops in and the HUD fades in: a little over a second.
  constexpr int kMaxFrames = 600;
  for (int i = 0; i < kMaxFrames && !playStarted(*level); ++i) rt.advance(plat::Runtime::kFrameMs);
  if (!playStarted(*level)) {
    return "the play button was pressed but play did not start within 10 s" +
           (rt.alerts.isOpen() ? "; " + openAlert() : std::string());
  }
  return "";
}

std::string Game::screen() const {
  if (level && level->loaded) return "level";
  if (splash->running()) return "splash";
  if (levelchoose->shown()) return "levelchoose";
  if (choosemain->shown()) return "choosemain";
  if (mainscreen->shown()) return "mainscreen";
  return "none";
}

std::vector<plat::GroupRef> Game::touchableGroups() const {
  const AppConfig& cfg = gameconfig->getAppConfig();
  if (cfg.modaled) {
    if (cfg.modaledwindow == "exitbox") return {exitdialog->group()};
    if (cfg.modaledwindow == "about") return {about->group()};
    if (cfg.modaledwindow == "howto") return {howto->group()};
  }
  const std::string s = screen();
  if (s == "level") {
    if (leveloptions->open()) return {leveloptions->group()};
    return level->getlevelgroups();
  }
  if (s == "levelchoose") return {levelchoose->slideGroup(), levelchoose->headerGroup()};
  if (s == "choosemain") return {choosemain->group()};
  if (s == "mainscreen") return {mainscreen->group(), mainscreen->socialGroup()};
  return {};
}

std::shared_ptr<scenario::Invariants> Game::addScenarioCommands(scenario::Driver& driver) {
  auto checks = scenario::addLevelCommands(*this, driver);
  driver.setDump([this](nlohmann::json& j) { dump(j); });
  return checks;
}

void Game::dump(nlohmann::json& out) const {
  out["screen"] = screen();
  dumpShell(*this, out);
  out["texts"] = scenario::visibleTexts(rt.stage());
  out["controls"] = scenario::listControls(rt.stage(), touchableGroups());
  scenario::dumpLevel(*level, out);
}

}  // namespace meriwen

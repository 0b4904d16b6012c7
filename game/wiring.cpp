// How the game is wired: every module made and handed what it needs of the others, the start
// sequence, and where a destination a screen names is shown.
#include "modules/game.h"

#include <cmath>

#include "app/buildsettings.h"
#include "app/gameconfig.h"
#include "app/levels.h"
#include "effects/particles.h"
#include "game/splash.h"
#include "levelui/level.h"
#include "outreach/adlib.h"
#include "outreach/promotions.h"
#include "outreach/xad.h"
#include "platform/jsontext.h"
#include "platform/runtime.h"
#include "screens/about.h"
#include "screens/choosemain.h"
#include "screens/exitdialog.h"
#include "screens/howto.h"
#include "screens/levelchoose.h"
#include "screens/leveloptions.h"
#include "screens/mainscreen.h"
#include "sound/keysound.h"

namespace meriwen {

Game::Game(plat::Runtime& runtime, GameOptions opts) : rt(runtime), options(std::move(opts)) {
  gameconfig = std::make_unique<GameConfig>(*this);
  // The platform's alerts in the game's own look: the dialog box and the pink buttons.
  plat::AlertLook look;
  look.panel = "bigwhitebox3.png";
  look.button = "game_button.png";
  look.title = plat::Color{1, 1, 0, 1};
  look.message = look.label = plat::Color{1, 1, 1, 1};
  look.borderX = 12.0 / 320;  // the box's dashed border, as drawn
  look.borderY = 12.0 / 150;
  rt.alerts.setLook(std::move(look));
  if (!options.configFile.empty()) {
    std::string why;
    if (!gameconfig->loadOverlayFile(options.configFile, &why)) {
      rt.log.error("configuration file \"" + options.configFile +
                   "\" not used, keeping the built-in settings: " + why);
    }
  }
  wireLinks();
  levels = std::make_unique<Levels>(rt, options.catalogueText, options.catalogueName);
  keysound = std::make_unique<KeySound>(*this);
  gameconfig->onSettingsApplied([this] { keysound->checksound(); });
  particles = std::make_unique<Particles>(*this);
  promotions = std::make_unique<Promotions>(*this);
  xad = std::make_unique<Xad>(*this);
  adlib = std::make_unique<AdLib>(*this);
  mainscreen = std::make_unique<MainScreen>(*this);
  exitdialog = std::make_unique<ExitDialog>(*this);
  choosemain = std::make_unique<ChooseMain>(*this);
  levelchoose = std::make_unique<LevelChoose>(*this);
  about = std::make_unique<About>(*this);
  howto = std::make_unique<HowTo>(*this);
  leveloptions = std::make_unique<LevelOptions>(*this);
  level = std::make_unique<Level>(*this);
  level->onLevelStart = [this] { xad->Show(); };
  level->onPlayStart = [this] { promotions->initiateWhenIdle(); };
  splash = std::make_unique<Splash>(*this);
  // Away from the window, a level being played waits in its options panel.
  rt.onSuspend = [this] { leveloptions->pauseLevel(); };
}

Game::~Game() {
  rt.onSuspend = nullptr;
  rt.system().setOpenFailed(nullptr);
}

void Game::wireLinks() {
  rt.system().setStoreLinks({build::kStoreScheme, build::kStoreWebDetails, build::kStoreWebSearch});
  // The desktop may tell of a failed opener from another thread, after the tap: the alert is
  // shown on the game's thread, in the next frame.
  plat::Runtime& r = rt;
  rt.system().setOpenFailed([&r](const std::string& url) {
    r.post([&r, url] {
      r.alerts.show("Notification", "This computer could not open the link " + url, {"OK"},
                    nullptr);
    });
  });
}

void Game::main() {
  // What interrupted saves of an earlier session left behind.
  if (const int stale = rt.files.removeStaleTemporaries(); stale > 0) {
    rt.log.info("removed " + std::to_string(stale) + " temporary file" + (stale == 1 ? "" : "s") +
                " left by an interrupted save");
  }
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
  if (cfg.modaledwindow == Overlay::exitbox) exitdialog->out();
  about->free();
  howto->free();
  cfg.modaled = false;
  cfg.modaledwindow = Overlay::none;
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
  const double rest = lv.rt.config().contentHeight / 2 + lv.board.layout.ytopindent;
  return lv.board.levelstatus.status == Status::playing && lv.hud.group()->alpha >= 1 &&
         std::abs(lv.boardContainer->y - rest) < 1e-6 && !lv.hud.moving();
}

}  // namespace

std::string Game::playLevel() {
  if (!level->loaded) return "no level is running";
  // An alert owns every touch while it is open, so the button could not be pressed.
  auto openAlert = [this] {
    return "an alert is open (" + plat::quoted(rt.alerts.title(), 200) + ": " +
           plat::quoted(rt.alerts.message(), 200) + "); answer it first with answer N";
  };
  if (rt.alerts.isOpen()) return "cannot press play: " + openAlert();
  const plat::DisplayRef button = findPlayButton(level->hud.objectives());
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

void Game::go(Destination to, const std::shared_ptr<plat::DisplayObject>& from) {
  switch (to) {
    case Destination::mainscreen:
      mainscreen->show();
      return;
    case Destination::modechooser:
      choosemain->show();
      return;
    case Destination::leveloptions:
      leveloptions->show(from);
      return;
  }
}

bool Game::beforePlay() const {
  return level->loaded && findPlayButton(level->hud.objectives()) != nullptr;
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
    if (cfg.modaledwindow == Overlay::exitbox) return {exitdialog->group()};
    if (cfg.modaledwindow == Overlay::about) return {about->group()};
    if (cfg.modaledwindow == Overlay::howto) return {howto->group()};
  }
  // In the order `screen` names them.
  if (level && level->loaded) {
    if (leveloptions->open()) return {leveloptions->group()};
    return level->getlevelgroups();
  }
  if (splash->running()) return {};
  if (levelchoose->shown()) return {levelchoose->slideGroup(), levelchoose->headerGroup()};
  if (choosemain->shown()) return {choosemain->group()};
  if (mainscreen->shown()) return {mainscreen->group(), mainscreen->socialGroup()};
  return {};
}

}  // namespace meriwen

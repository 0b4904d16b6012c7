// Game construction and the start sequence.
#include "app/game.h"

#include <nlohmann/json.hpp>

#include "app/demoscene.h"
#include "app/gameconfig.h"
#include "effects/particles.h"
#include "engine/level.h"
#include "engine/levels.h"
#include "platform/runtime.h"
#include "screens/exitdialog.h"
#include "screens/mainscreen.h"
#include "sound/keysound.h"
#include "tools/scenario/driver.h"
#include "tools/scenario/levelcommands.h"

namespace meriwen {

Game::Game(plat::Runtime& runtime, GameOptions opts) : rt(runtime), options(std::move(opts)) {
  gameconfig = std::make_unique<GameConfig>(*this);
  levels = std::make_unique<Levels>(rt);
  keysound = std::make_unique<KeySound>(*this);
  particles = std::make_unique<Particles>(*this);
  mainscreen = std::make_unique<MainScreen>(*this);
  exitdialog = std::make_unique<ExitDialog>(*this);
  level = std::make_unique<Level>(*this);
}

Game::~Game() = default;

void Game::main() {
  if (!options.levelMode.empty()) {
    // Straight into a level: no splash, no menus.
    int id = 0;
    try {
      id = std::stoi(options.levelId);
    } catch (...) {
    }
    if (!levels->get(id)) {
      rt.log.error("there is no level \"" + options.levelId + "\"");
    } else {
      level->jumpstart(options.levelMode, id);
      const std::string why = playLevel();
      if (!why.empty()) rt.log.error(why);
      return;
    }
  }
  demo_ = std::make_unique<DemoScene>(rt);
}

void Game::closeDemo() { demo_.reset(); }

std::string Game::playLevel() {
  if (!level->loaded) return "no level is running";
  level->startplay();
  return "";
}

std::string Game::screen() const {
  if (level && level->loaded) return "level";
  return demo_ ? "demo" : "none";
}

void Game::addScenarioCommands(scenario::Driver& driver) {
  scenario::addLevelCommands(*this, driver);
  driver.setDump([this](nlohmann::json& j) { dump(j); });
}

void Game::dump(nlohmann::json& out) const {
  out["screen"] = screen();
  if (demo_ && screen() == "demo") demo_->dump(out);
  scenario::dumpLevel(*level, out);
}

}  // namespace meriwen

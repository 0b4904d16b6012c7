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

void Game::main() { demo_ = std::make_unique<DemoScene>(rt); }

std::string Game::screen() const { return demo_ ? "demo" : "none"; }

void Game::addScenarioCommands(scenario::Driver& driver) {
  driver.setDump([this](nlohmann::json& j) { dump(j); });
}

void Game::dump(nlohmann::json& out) const {
  out["screen"] = screen();
  if (demo_) demo_->dump(out);
}

}  // namespace meriwen

// Game construction and the start sequence.
#include "app/game.h"

#include <nlohmann/json.hpp>

#include "app/demoscene.h"
#include "platform/runtime.h"
#include "tools/scenario/driver.h"

namespace meriwen {

Game::Game(plat::Runtime& runtime, GameOptions opts) : rt(runtime), options(std::move(opts)) {}

Game::~Game() = default;

void Game::main() { demo_ = std::make_unique<DemoScene>(rt); }

void Game::addScenarioCommands(scenario::Driver& driver) {
  driver.setDump([this](nlohmann::json& j) { dump(j); });
}

void Game::dump(nlohmann::json& out) const {
  out["screen"] = "none";
  if (demo_) demo_->dump(out);
}

}  // namespace meriwen

// The game: one object that owns every module of MERIWEN and the runtime it plays on. There
// are no globals, so two games can run side by side in one process.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace plat {
class Runtime;
}
namespace scenario {
class Driver;
}

namespace meriwen {

class DemoScene;

struct GameOptions {
  std::string configFile;  // JSON overlay of the application configuration ("" for none)
  // Open straight into a level, skipping the splash and the menus ("" for the normal start).
  std::string levelMode, levelId;
};

class Game {
 public:
  Game(plat::Runtime& rt, GameOptions opts);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  plat::Runtime& rt;
  const GameOptions options;

  // The start sequence, run once before the first frame.
  void main();
  // Adds the game's own scenario commands and its part of `dump`.
  void addScenarioCommands(scenario::Driver& driver);
  void dump(nlohmann::json& out) const;

 private:
  std::unique_ptr<DemoScene> demo_;
};

}  // namespace meriwen

// Fuzz target: scenario scripts, checked and run against one whole headless game. Any text is
// refused with its line and reason, or runs to its end or to a fault with its line. To keep
// each input quick, waits are cut to a few frames and the commands that run for seconds of
// game time (settle, play) or write files (screenshot) are checked but not run.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include "fuzz/fuzz.h"
#include "modules/game.h"
#include "platform/headless/headlesshost.h"
#include "tools/scenario/driver.h"
#include "tools/scenario/gamecommands.h"

namespace {

struct World {
  std::unique_ptr<plat::HeadlessHost> host;
  std::unique_ptr<meriwen::Game> game;
  std::unique_ptr<scenario::Driver> driver;
  std::ostringstream out;
};

World* world = nullptr;

std::string joined(const scenario::Command& c) {
  std::string line = c.name;
  for (const auto& a : c.args) line += " " + a;
  line += "\n";
  for (const auto& b : c.block) line += b + "\n";
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char docs[] = "/tmp/meriwen-fuzz-XXXXXX";
  if (!mkdtemp(docs)) return 0;
  plat::RuntimeConfig cfg;
  cfg.resources = MERIWEN_ASSETS_DIR;
  cfg.documents = docs;
  cfg.quietLog = true;
  cfg.networkAllowed = false;
  world = new World();
  world->host = std::make_unique<plat::HeadlessHost>(cfg);
  world->game = std::make_unique<meriwen::Game>(world->host->runtime(), meriwen::GameOptions{});
  world->driver = std::make_unique<scenario::Driver>(world->host->runtime(), nullptr, world->out);
  scenario::addGameCommands(*world->game, *world->driver, world->host->virtualMixer());
  world->game->main();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!world) LLVMFuzzerInitialize(nullptr, nullptr);
  std::istringstream in(fuzz::text(data, size));
  std::vector<scenario::Command> commands;
  std::string error;
  if (!world->driver->parse(in, commands, &error)) {
    fuzz::require(!error.empty() && error.size() < 400, "a refused script says why, briefly");
    return 0;
  }
  std::string runnable;
  for (auto c : commands) {
    if (c.name == "settle" || c.name == "play" || c.name == "screenshot") continue;
    if (c.name == "wait") c.args = {"50"};
    runnable += joined(c);
  }
  std::istringstream script(runnable);
  world->driver->run(script, "fuzz", &error);
  fuzz::require(error.size() < 400, "a fault says why, briefly");
  world->out.str("");
  return 0;
}

// A headless game as the program runs it.
#include "tools/soak/session.h"

#include <unistd.h>

#include <random>

#include "levelui/level.h"
#include "tools/scenario/gamecommands.h"

namespace soak {

plat::RuntimeConfig Session::config(uint64_t seed, const std::filesystem::path& documents) {
  // The program's headless settings (main/program.cpp): assets, documents, the seed, scale 1,
  // no network, and a quiet log as with --quiet.
  plat::RuntimeConfig cfg;
  // The environment variable wins over the folder built in.
  const char* env = std::getenv("MERIWEN_ASSETS");
  cfg.resources = env ? std::filesystem::path(env) : std::filesystem::path(MERIWEN_ASSETS_DIR);
  cfg.documents = documents;
  cfg.quietLog = true;
  cfg.seed = seed;
  cfg.contentScale = 1;
  cfg.networkAllowed = false;
  cfg.skipIdleFrames = true;
  return cfg;
}

// Built in the order the parts need each other: the game on the host's runtime, the driver with
// `out_` for its output, then the game's commands on both. main() comes last, so the commands are
// in place before the game's start sequence runs.
Session::Session(uint64_t seed, const std::filesystem::path& documents)
    : host_(config(seed, documents)) {
  game_ = std::make_unique<meriwen::Game>(host_.runtime(), meriwen::GameOptions{});
  driver_ = std::make_unique<scenario::Driver>(
      host_.runtime(),
      [this](const std::string& path, std::string* e) { return host_.screenshot(path, e); }, out_);
  checks_ = scenario::addGameCommands(*game_, *driver_, host_.virtualMixer());
  game_->main();
}

meriwen::Level& Session::level() { return *game_->level; }

std::string Session::run(const std::string& lines) {
  std::istringstream in(lines);
  std::string error;
  if (driver_->run(in, "script", &error) != 0) return error;
  return "";
}

ScratchDir::ScratchDir(const std::string& prefix) {
  std::random_device rd;
  // The process id and a random number keep runs side by side apart, as in
  // meriwen-soak-4321-98765.
  path_ = std::filesystem::temp_directory_path() /
          (prefix + std::to_string(getpid()) + "-" + std::to_string(rd()));
  std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  // With an error_code a failed removal is reported instead of thrown; an exception leaving a
  // destructor would end the program.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace soak

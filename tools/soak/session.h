// One headless game set up exactly as `meriwen --headless --seed N --script FILE` sets it up
// (the headless host, the game, the scenario driver with the game's commands, the start
// sequence), so that a script the soak writes plays the same in the program. Commands run
// through the driver as script text; the game and its level stay reachable for checks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "modules/game.h"
#include "platform/headless/headlesshost.h"
#include "tools/scenario/driver.h"
#include "tools/scenario/invariants.h"

namespace soak {

class Session {
 public:
  // `documents` is the game's writable folder (the program's --documents); it must exist.
  Session(uint64_t seed, const std::filesystem::path& documents);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Runs one or more script lines; "" or the driver's reason ("script:LINE: …").
  std::string run(const std::string& lines);
  // What `dump` commands printed so far (one JSON line each).
  std::string printed() const { return out_.str(); }

  plat::Runtime& rt() { return host_.runtime(); }
  meriwen::Game& game() { return *game_; }
  meriwen::Level& level();
  // What the `check` command checks, and what the settles have shown.
  scenario::Invariants& invariants() { return *checks_; }

 private:
  static plat::RuntimeConfig config(uint64_t seed, const std::filesystem::path& documents);
  plat::HeadlessHost host_;
  std::ostringstream out_;
  std::unique_ptr<meriwen::Game> game_;
  std::unique_ptr<scenario::Driver> driver_;
  std::shared_ptr<scenario::Invariants> checks_;
};

// A scratch documents folder that is removed with the object.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& prefix = "meriwen-soak-");
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace soak

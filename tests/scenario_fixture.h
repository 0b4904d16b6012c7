// A whole game driven as a player would, through the scenario driver: script lines, `dump`
// read back as JSON, and taps on the controls the dump lists.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "shell_fixture.h"
#include "tools/scenario/driver.h"
#include "tools/scenario/gamecommands.h"

namespace testing_support {

class ScenarioTest : public ShellTest {
 protected:
  explicit ScenarioTest(bool decodeImages = false) : ShellTest({}, decodeImages) { attach(); }

  // Starts the program again on the same documents (and drives the new game).
  void restart(meriwen::GameOptions opts = {}) {
    driver_.reset();
    boot(std::move(opts));
    attach();
  }

  // Runs script lines; a failing line fails the test.
  void run(const std::string& script) {
    std::istringstream in(script);
    std::string error;
    out_.str("");
    ASSERT_EQ(driver_->run(in, "test", &error), 0) << error;
  }
  nlohmann::json dump() {
    run("dump");
    return nlohmann::json::parse(out_.str());
  }
  // From the first frame through the splash to the main screen with its entrance done.
  void toMainScreen() {
    run("wait 6500");
    ASSERT_EQ(dump()["screen"], "mainscreen");
  }

  // The listed control with this id (and label, when given); null JSON when there is none.
  static nlohmann::json find(const nlohmann::json& d, const std::string& id,
                             const std::string& label = "") {
    for (const auto& c : d["controls"]) {
      if (c["id"] == id && (label.empty() || c["label"] == label)) return c;
    }
    return nullptr;
  }
  nlohmann::json control(const std::string& id, const std::string& label = "") {
    return find(dump(), id, label);
  }
  // Taps the middle of a listed control, as a player would.
  void tap(const std::string& id, const std::string& label = "") {
    const nlohmann::json c = control(id, label);
    ASSERT_FALSE(c.is_null()) << "no control " << id << " " << label << " in "
                              << dump()["controls"];
    tapAt(c["x"].get<double>(), c["y"].get<double>());
  }
  void tapAt(double x, double y) {
    std::ostringstream line;
    line << "tap " << x << " " << y;
    run(line.str());
  }
  void wait(int ms) { run("wait " + std::to_string(ms)); }

  std::ostringstream out_;
  std::unique_ptr<scenario::Driver> driver_;

 private:
  void attach() {
    driver_ = std::make_unique<scenario::Driver>(*rt, nullptr, out_);
    scenario::addGameCommands(*game, *driver_, mixer);
    game->main();
  }
};

}  // namespace testing_support

// The application configuration, the settings file, the network probe and the number
// formatters of `gameconfig`.
#include "app/gameconfig.h"

#include <nlohmann/json.hpp>

#include "app/game.h"
#include "platform/runtime.h"

namespace meriwen {

GameConfig::GameConfig(Game& g)
    : game(g), promotion_(std::make_shared<nlohmann::json>(nlohmann::json::object())) {
  settings_.whole = std::make_shared<nlohmann::json>(nlohmann::json::object());
}

SettingsRecord GameConfig::openSettings() { return settings_; }
SettingsRecord GameConfig::loadSettings() { return settings_; }
void GameConfig::saveSettings() {}
void GameConfig::CopyToDocuments(const std::string& name) { game.rt.files.copyToDocuments(name); }
bool GameConfig::testNetworkConnection() { return false; }
std::vector<std::string> GameConfig::getfont() const {
  return {"Rockwell", "Architects Daughter", "Gill Sans MT Condensed"};
}
void GameConfig::assignPromotion(const nlohmann::json& table) { *promotion_ = table; }
const nlohmann::json& GameConfig::returnPromotion() const { return *promotion_; }
bool GameConfig::applyOverlay(const nlohmann::json&, std::string*) { return true; }

LevelProgress GameConfig::openLevelMenuStats() { return {}; }
std::optional<int> GameConfig::HasNextLevel(int) const { return std::nullopt; }
std::optional<int> GameConfig::HasNextLevel(const std::string&) const { return std::nullopt; }
CompletionResult GameConfig::UpdateLevelCompletion(const std::string&, const std::string&, long) {
  return {};
}

void GameConfig::popdot(plat::TweenList&, const plat::DisplayRef&) {}
void GameConfig::popdown(plat::TweenList&, const plat::DisplayRef&) {}
void GameConfig::togglejumpers(const std::string&) {}
std::string GameConfig::comma_value(double v) { return std::to_string(v); }
std::string GameConfig::comma_value(const std::string& s) { return s; }
std::string GameConfig::FormatTime(long s) { return std::to_string(s); }

}  // namespace meriwen

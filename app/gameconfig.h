// The module `gameconfig`: the shared application configuration record, the settings file
// ("settings.json"), the player's level progress ("levels.json"), the network probe, and the
// small display toolkit every screen uses (bitmap texts, the clean-up routine, the stock
// pop-in and drop-in animations, the jumpers' pause switch, number formatting).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/appconfig.h"
#include "platform/bitmapfont.h"
#include "platform/display.h"
#include "platform/tween.h"

namespace meriwen {

class Game;

// The decoded "settings.json": the four settings, and every other member the file holds
// (kept so that a save writes them back).
struct SettingsRecord {
  std::string soundstate = "on", musicstate = "on", bannerstate = "on", hintstate = "on";
  std::shared_ptr<nlohmann::json> whole;  // the file's whole object
};

struct ProgressEntry {
  long score = 0;
  std::string unlocked = "F";
  bool operator==(const ProgressEntry&) const = default;
};
// Mode key "1"…"5" → level number as text → entry.
using LevelProgress = std::map<std::string, std::map<std::string, ProgressEntry>>;

struct CompletionResult {
  std::string hiscore = "F";
};

class GameConfig {
 public:
  explicit GameConfig(Game& game);
  Game& game;

  // [configuration and settings]
  AppConfig& getAppConfig() { return config_; }
  const AppConfig& getAppConfig() const { return config_; }
  SettingsRecord openSettings();
  SettingsRecord loadSettings();
  void saveSettings();
  void CopyToDocuments(const std::string& name);
  bool testNetworkConnection();
  std::vector<std::string> getfont() const;
  void assignPromotion(const nlohmann::json& table);
  const nlohmann::json& returnPromotion() const;
  // Applies a JSON overlay of configuration fields (the program's --config file).
  bool applyOverlay(const nlohmann::json& overlay, std::string* error);
  // Reads, decodes and applies an overlay file; on failure nothing changes and `error` says why.
  bool loadOverlayFile(const std::string& path, std::string* error);

  // [level progress]
  LevelProgress openLevelMenuStats();
  LevelProgress getGamelevels() { return openLevelMenuStats(); }
  std::optional<int> HasNextLevel(int levelid) const;
  std::optional<int> HasNextLevel(const std::string& levelid) const;
  CompletionResult UpdateLevelCompletion(const std::string& mode, const std::string& levelid,
                                         long score);
  CompletionResult UpdateLevelCompletion(const std::string& mode, int levelid, long score) {
    return UpdateLevelCompletion(mode, std::to_string(levelid), score);
  }

  // [display helpers]
  std::shared_ptr<plat::BitmapText> bitmapText(const plat::GroupRef& parent,
                                               const std::string& charset, const std::string& text,
                                               double x, double y, double scale);
  std::shared_ptr<plat::BitmapText> bitmapTextColor(const plat::GroupRef& parent,
                                                    const std::string& charset,
                                                    const std::string& text, double x, double y,
                                                    double scale, plat::Color color,
                                                    const std::string& align = "CENTER");
  void groupClean(const plat::DisplayRef& obj);
  void popdot(plat::TweenList& list, const plat::DisplayRef& obj);
  void popdown(plat::TweenList& list, const plat::DisplayRef& obj);
  void setjumpers(std::vector<plat::GroupRef> jumpers) { jumpers_ = std::move(jumpers); }
  void togglejumpers(const std::string& state);
  static std::string comma_value(double value);
  static std::string comma_value(const std::string& decimalText);
  static std::string FormatTime(long seconds);

 private:
  void writeSettingsFile();
  LevelProgress startingProgress();
  LevelProgress mendProgress(const std::string& damaged, const LevelProgress& starting);

  AppConfig config_;
  SettingsRecord settings_;
  bool settingsLoaded_ = false;  // `settings_` holds the file's record
  std::shared_ptr<nlohmann::json> promotion_;
  std::vector<plat::GroupRef> jumpers_;
};

}  // namespace meriwen

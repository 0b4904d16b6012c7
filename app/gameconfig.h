// The module `gameconfig`: the shared application configuration record, the settings file
// ("settings.json"), the player's level progress ("levels.json"), the network probe, and the
// small display toolkit every screen uses (bitmap texts, the clean-up routine, the stock
// pop-in and drop-in animations, the jumpers' pause switch, number formatting).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/appconfig.h"
#include "app/typecast.h"
#include "platform/bitmapfont.h"
#include "platform/display.h"
#include "platform/tween.h"

namespace meriwen {

class Disposable;
class Game;

// The decoded "settings.json": the four settings, and every other member the file holds
// (kept so that a save writes them back).
struct SettingsRecord {
  Switch soundstate = Switch::on, musicstate = Switch::on, bannerstate = Switch::on,
         hintstate = Switch::on;
  std::shared_ptr<nlohmann::json> whole;  // the file's whole object
};

// The text of "settings.json" as plain data. Decoding answers nothing when the text is not a
// JSON object (or nests deeper than a settings file can), with the reason in `error`; a bad
// setting falls back to "on" with a line in `problems`. Encoding writes the whole object.
std::optional<SettingsRecord> decodeSettings(const std::string& text,
                                             std::vector<std::string>* problems,
                                             std::string* error);
std::string encodeSettings(const SettingsRecord& record);

// Replaces configuration fields by name from a JSON overlay; on failure `config` is left as it
// was and `error` says what is wrong.
bool applyConfigOverlay(AppConfig& config, const nlohmann::json& overlay, std::string* error);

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
  // Reads the settings into AppConfig, then has them applied (`checksound` of the sound bank,
  // which the game hands in with `onSettingsApplied`).
  SettingsRecord openSettings();
  void onSettingsApplied(std::function<void()> apply) { settingsApplied_ = std::move(apply); }
  SettingsRecord loadSettings();
  void saveSettings();
  void CopyToDocuments(const std::string& name);
  // The network probe, waited for (it holds the thread for up to its 3 s).
  bool testNetworkConnection();
  // The network probe without holding a frame: `then(online)` runs on the main thread when it
  // answers, in the order asked. A run that awaits the network (headless, on its virtual clock)
  // and a probe that needs no network answer at once, inside the call.
  void whenOnline(std::function<void(bool online)> then);
  std::vector<std::string> getfont() const;
  void assignPromotion(const nlohmann::json& table);
  const nlohmann::json& returnPromotion() const;
  // Applies a JSON overlay of configuration fields (the program's --config file).
  bool applyOverlay(const nlohmann::json& overlay, std::string* error);
  // Reads, decodes and applies an overlay file; on failure nothing changes and `error` says why.
  bool loadOverlayFile(const std::string& path, std::string* error);
  // The largest `--config` file read: a larger one is refused unread.
  static constexpr uintmax_t kMaxOverlayBytes = 1 << 20;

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
  void togglejumpers(Switch state);
  static std::string comma_value(double value);
  static std::string comma_value(const std::string& decimalText);
  // `comma_value` of a whole number (the score ticker's 35 a move), without going through a
  // floating-point number: the same text for every value.
  static std::string comma_whole(long long value);
  static std::string FormatTime(long seconds);

  // Whether the player's progress or settings are held for this session only, because their
  // files cannot be read or written (the player has been told once).
  bool progressInMemoryOnly() const { return progressMemory_.has_value(); }
  bool settingsInMemoryOnly() const { return !settingsWritable_ || settingsSaveFailed_; }

 private:
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // for work that outlives it
  void writeSettingsFile();
  LevelProgress startingProgress();
  LevelProgress mendProgress(const std::string& damaged, const LevelProgress& starting);
  // From now on the session works from `table` in memory. `writeBack` says whether saving may
  // still be tried (the file was read, only writing failed); it never is for a file that is
  // there but could not be read, which would lose what it holds.
  LevelProgress keepProgressInMemory(const LevelProgress& table, bool writeBack,
                                     const std::string& why);
  // Logs why once a session, and tells the player what cannot be saved: once a session, but a
  // progress that cannot be saved is always said, also after a notice about the settings.
  enum class SavedFile : uint8_t { progress, settings };
  void cannotSave(SavedFile what, const std::string& why);

  AppConfig config_;
  SettingsRecord settings_;
  bool settingsLoaded_ = false;   // `settings_` holds the file's record
  bool settingsWritable_ = true;  // false when the file is there but could not be read
  bool settingsSaveFailed_ = false;
  std::optional<LevelProgress> progressMemory_;
  bool progressWriteBack_ = true;
  bool cannotSaveShown_ = false;      // a notice was shown
  bool progressNoticeShown_ = false;  // … and it named the progress
  bool settingsUnsaved_ = false;      // the settings could not be saved this session
  std::shared_ptr<nlohmann::json> promotion_;
  std::vector<plat::GroupRef> jumpers_;
  std::function<void()> settingsApplied_;

  // What `groupClean` looks for in the objects it frees.
  TypeCast<Disposable> disposables_;
  TypeCast<plat::BitmapText> texts_;
  void cleanOne(plat::DisplayObject& obj);
  void cleanBelow(const plat::Group& g);
};

}  // namespace meriwen

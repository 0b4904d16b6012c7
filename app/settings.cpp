// The settings file of `gameconfig`, "settings.json" in the config folder: the four
// settings (sound, music, praise captions, hints), each "on" or "off", and whatever else the
// file holds, which a save writes back untouched.
//
// A damaged file never stops the game: a file that cannot be decoded is moved aside (kept for
// a look later), the game starts with the defaults and writes a fresh file; a single bad
// member falls back to its default and the others are kept. A file that is there but cannot
// be read (permissions, an I/O error) is left alone and never written over: the session goes
// on with the defaults in memory. A save that fails leaves the old file whole (writes are
// atomic); the game goes on with its settings. Both are logged once and told to the player
// once.
#include <nlohmann/json.hpp>

#include "app/gameconfig.h"
#include "modules/game.h"
#include "platform/jsontext.h"
#include "platform/runtime.h"

namespace meriwen {

namespace {

constexpr const char* kSettingsFile = "settings.json";
constexpr plat::BaseDir kSettingsDir = plat::BaseDir::config;
constexpr Switch kDefault = Switch::on;

// The four settings by name, in the record and in the application configuration.
struct SettingSlot {
  const char* name;
  Switch SettingsRecord::*inRecord;
  Switch AppConfig::*inConfig;
};
constexpr SettingSlot kSlots[] = {
    {"soundstate", &SettingsRecord::soundstate, &AppConfig::soundstate},
    {"musicstate", &SettingsRecord::musicstate, &AppConfig::musicstate},
    {"bannerstate", &SettingsRecord::bannerstate, &AppConfig::bannerstate},
    {"hintstate", &SettingsRecord::hintstate, &AppConfig::hintstate},
};

SettingsRecord defaults() {
  SettingsRecord r;
  r.whole = std::make_shared<nlohmann::json>(nlohmann::json::object());
  for (const auto& s : kSlots) (*r.whole)[s.name] = std::string(textof(r.*s.inRecord));
  return r;
}

}  // namespace

// Puts the starting copy in place only where the player has no file yet: a player's own file
// is never replaced by it.
void GameConfig::CopyToDocuments(const std::string& name) {
  std::string why;
  if (!game.rt.files.copyToDocuments(name, &why)) {
    game.rt.log.error("could not put a first copy of " + name + " in place: " + why);
  }
}

std::optional<SettingsRecord> decodeSettings(const std::string& text,
                                             std::vector<std::string>* problems,
                                             std::string* error) {
  std::string why;
  nlohmann::json j = plat::parseJson(text, &why);
  if (j.is_discarded()) {
    if (error) *error = why;
    return std::nullopt;
  }
  if (!j.is_object()) {
    if (error) *error = "it is " + std::string(j.type_name()) + ", not an object";
    return std::nullopt;
  }
  SettingsRecord rec;
  for (const auto& s : kSlots) {
    const auto it = j.find(s.name);
    const std::optional<Switch> value =
        it != j.end() && it->is_string() ? fromtext<Switch>(it->get<std::string>()) : std::nullopt;
    if (value) {
      rec.*s.inRecord = *value;
    } else {
      rec.*s.inRecord = kDefault;
      if (problems) {
        problems->push_back(std::string(s.name) +
                            (it == j.end()
                                 ? " is missing"
                                 : " is " + plat::shortDump(*it) + ", not " + choices<Switch>()) +
                            "; using \"" + std::string(textof(kDefault)) + "\"");
      }
    }
  }
  rec.whole = std::make_shared<nlohmann::json>(std::move(j));
  return rec;
}

std::string encodeSettings(const SettingsRecord& record) {
  return (record.whole ? *record.whole : nlohmann::json::object()).dump(2) + "\n";
}

SettingsRecord GameConfig::loadSettings() {
  plat::Files& files = game.rt.files;
  plat::Log& log = game.rt.log;
  // Settings kept beside the progress by earlier versions move to the config folder, once.
  std::string moveWhy;
  if (files.moveOver(kSettingsFile, plat::BaseDir::documents, kSettingsDir, &moveWhy)) {
    log.info(std::string(kSettingsFile) + " moved to " + files.dir(kSettingsDir).string() +
             (moveWhy.empty() ? "" : " (" + moveWhy + ")"));
  } else if (!moveWhy.empty()) {
    // Not moved: this session reads the old one where it is, and the move is tried again.
    log.warn("could not move " + std::string(kSettingsFile) + " to the config folder: " + moveWhy);
  }
  const plat::BaseDir dir = !files.exists(kSettingsFile, kSettingsDir) &&
                                    files.exists(kSettingsFile, plat::BaseDir::documents)
                                ? plat::BaseDir::documents
                                : kSettingsDir;
  plat::ReadResult file = files.readFile(kSettingsFile, dir);
  if (file.status == plat::ReadResult::Status::missing) {
    std::string why;
    if (!files.copyToDocuments(kSettingsFile, &why, kSettingsDir)) {
      settingsSaveFailed_ = true;
      cannotSave(SavedFile::settings, "could not put a first copy in place: " + why);
      return defaults();
    }
    file = files.readFile(kSettingsFile, kSettingsDir);
  }
  if (file.status != plat::ReadResult::Status::ok) {
    // There, but not readable: what it holds is unknown, so it is neither replaced nor moved.
    settingsWritable_ = false;
    cannotSave(SavedFile::settings, file.status == plat::ReadResult::Status::missing
                                        ? std::string("the file vanished")
                                        : file.error + "; the file is left as it is");
    return defaults();
  }

  std::vector<std::string> problems;
  std::string why;
  if (auto rec = decodeSettings(file.text, &problems, &why)) {
    for (const auto& p : problems) log.warn(std::string(kSettingsFile) + ": " + p);
    return *rec;
  }

  // No usable content: start from the defaults and put a fresh file in place, keeping the
  // damaged one under another name.
  SettingsRecord rec = defaults();
  const auto aside = files.moveAside(kSettingsFile, "broken", dir);
  if (!aside) {
    settingsWritable_ = false;
    cannotSave(SavedFile::settings, std::string(kSettingsFile) + " cannot be decoded (" + why +
                                        ") and cannot be moved aside; the file is left as it is");
    return rec;
  }
  log.error(std::string(kSettingsFile) + " cannot be decoded (" + why + "); kept it as " + *aside +
            " and started with the default settings");
  std::string werr;
  if (!files.write(kSettingsDir, kSettingsFile, encodeSettings(rec), &werr)) {
    settingsSaveFailed_ = true;
    cannotSave(SavedFile::settings,
               "could not write a fresh " + std::string(kSettingsFile) + ": " + werr);
  }
  return rec;
}

SettingsRecord GameConfig::openSettings() {
  settings_ = loadSettings();
  settingsLoaded_ = true;
  for (const auto& s : kSlots) config_.*s.inConfig = settings_.*s.inRecord;
  if (settingsApplied_) settingsApplied_();
  return settings_;
}

void GameConfig::saveSettings() {
  // A save before the file was read first takes the file's other members, so none is lost.
  if (!settingsLoaded_) {
    settings_ = loadSettings();
    settingsLoaded_ = true;
  }
  for (const auto& s : kSlots) {
    settings_.*s.inRecord = config_.*s.inConfig;
    (*settings_.whole)[s.name] = std::string(textof(config_.*s.inConfig));
  }
  writeSettingsFile();
}

void GameConfig::writeSettingsFile() {
  // A file that could not be read is never written over: it may hold more than we know.
  if (!settingsWritable_) return;
  std::string why;
  if (!game.rt.files.write(kSettingsDir, kSettingsFile, encodeSettings(settings_), &why)) {
    settingsSaveFailed_ = true;
    cannotSave(SavedFile::settings, why + " (the previous file is kept)");
  } else {
    settingsSaveFailed_ = false;
  }
}

}  // namespace meriwen

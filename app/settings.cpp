// The settings file of `gameconfig`, "settings.json" in the documents directory: the four
// settings (sound, music, praise captions, hints), each "on" or "off", and whatever else the
// file holds, which a save writes back untouched.
//
// A damaged file never stops the game: a file that cannot be read or decoded is moved aside
// (kept for a look later), the game starts with the defaults and writes a fresh file; a single
// bad member falls back to its default and the others are kept. A save that fails leaves the
// old file whole (writes are atomic) and is logged; the game goes on with its settings.
#include <nlohmann/json.hpp>

#include "app/game.h"
#include "app/gameconfig.h"
#include "platform/runtime.h"
#include "sound/keysound.h"

namespace meriwen {

namespace {

constexpr const char* kSettingsFile = "settings.json";
constexpr const char* kDefault = "on";

// The four settings by name, in the record and in the application configuration.
struct SettingSlot {
  const char* name;
  std::string SettingsRecord::*inRecord;
  std::string AppConfig::*inConfig;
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
  for (const auto& s : kSlots) (*r.whole)[s.name] = r.*s.inRecord;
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

SettingsRecord GameConfig::loadSettings() {
  plat::Files& files = game.rt.files;
  plat::Log& log = game.rt.log;
  if (!files.exists(kSettingsFile, plat::BaseDir::documents)) CopyToDocuments(kSettingsFile);
  const bool present = files.exists(kSettingsFile, plat::BaseDir::documents);
  const auto text = files.read(kSettingsFile, plat::BaseDir::documents);

  nlohmann::json j = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
  if (text && !j.is_discarded() && j.is_object()) {
    SettingsRecord rec;
    for (const auto& s : kSlots) {
      const auto it = j.find(s.name);
      if (it != j.end() && it->is_string() && (*it == "on" || *it == "off")) {
        rec.*s.inRecord = it->get<std::string>();
      } else {
        rec.*s.inRecord = kDefault;
        log.warn(std::string(kSettingsFile) + ": " + s.name +
                 (it == j.end() ? " is missing" : " is " + it->dump() + ", not \"on\" or \"off\"") +
                 "; using \"" + kDefault + "\"");
      }
    }
    rec.whole = std::make_shared<nlohmann::json>(std::move(j));
    return rec;
  }

  // No usable file: start from the defaults and put a fresh file in place, keeping any
  // damaged one under another name.
  SettingsRecord rec = defaults();
  if (present) {
    const auto aside = files.moveAside(kSettingsFile, "broken");
    if (!aside) {
      log.error(std::string(kSettingsFile) +
                " cannot be read and cannot be moved aside; using the default settings and "
                "leaving the file as it is");
      return rec;
    }
    log.error(std::string(kSettingsFile) + " cannot be read; kept it as " + *aside +
              " and started with the default settings");
  } else {
    log.warn(std::string("no ") + kSettingsFile + " to read; using the default settings");
  }
  std::string why;
  if (!files.write(kSettingsFile, rec.whole->dump(2) + "\n", &why)) {
    log.error("could not write a fresh " + std::string(kSettingsFile) + ": " + why);
  }
  return rec;
}

SettingsRecord GameConfig::openSettings() {
  settings_ = loadSettings();
  settingsLoaded_ = true;
  for (const auto& s : kSlots) config_.*s.inConfig = settings_.*s.inRecord;
  game.keysound->checksound();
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
    (*settings_.whole)[s.name] = config_.*s.inConfig;
  }
  writeSettingsFile();
}

void GameConfig::writeSettingsFile() {
  std::string why;
  if (!game.rt.files.write(kSettingsFile, settings_.whole->dump(2) + "\n", &why)) {
    game.rt.log.error("could not save the settings (the previous file is kept): " + why);
  }
}

}  // namespace meriwen

// The player's level progress of `gameconfig`: "levels.json" in the documents directory, read
// afresh for every question and written whole, atomically, after every change.
//
// Progress is never lost to a damaged file: a file that cannot be read or decoded is moved
// aside (kept), rebuilt from the starting copy, and every entry that can still be read from it
// is put back; a mode or level the file lacks (an older or damaged file) comes from the
// starting copy.
#include <algorithm>
#include <nlohmann/json.hpp>

#include "app/game.h"
#include "app/gameconfig.h"
#include "app/progressfile.h"
#include "engine/levels.h"
#include "platform/runtime.h"

namespace meriwen {

namespace {
constexpr int kChooserLevels = 60;  // levels the level chooser shows in every mode
}

// The shipped starting copy, or, when that is damaged too, the same table built here.
LevelProgress GameConfig::startingProgress() {
  const int levels = std::max<int>(kChooserLevels, static_cast<int>(game.levels->size()));
  const LevelProgress built = progress::makeStarting(progress::kModes, levels);
  const auto text = game.rt.files.read(progress::kFileName, plat::BaseDir::resource);
  auto decoded = text ? progress::decode(*text, built, nullptr) : std::nullopt;
  if (!decoded) {
    game.rt.log.once("progress-start", std::string("the starting copy of ") + progress::kFileName +
                                           " cannot be read; using a fresh table");
    return built;
  }
  return *decoded;
}

LevelProgress GameConfig::mendProgress(const std::string& damaged, const LevelProgress& starting) {
  plat::Files& files = game.rt.files;
  plat::Log& log = game.rt.log;
  LevelProgress table = starting;
  const int saved = progress::overlay(table, progress::salvage(damaged));
  const auto aside = files.moveAside(progress::kFileName, "broken");
  if (!aside) {
    log.error(std::string(progress::kFileName) + " cannot be read and cannot be moved aside; " +
              std::to_string(saved) + " entries recovered for now, the file is left as it is");
    return table;
  }
  std::string why;
  if (!files.write(progress::kFileName, progress::encode(table), &why)) {
    log.error(std::string("could not write a rebuilt ") + progress::kFileName + ": " + why);
  }
  log.error(std::string(progress::kFileName) + " cannot be read; kept it as " + *aside +
            " and rebuilt it from the starting copy with the " + std::to_string(saved) +
            " entries still readable");
  return table;
}

LevelProgress GameConfig::openLevelMenuStats() {
  plat::Files& files = game.rt.files;
  const LevelProgress starting = startingProgress();
  if (!files.exists(progress::kFileName, plat::BaseDir::documents)) {
    CopyToDocuments(progress::kFileName);
    if (!files.exists(progress::kFileName, plat::BaseDir::documents)) return starting;
  }
  const auto text = files.read(progress::kFileName, plat::BaseDir::documents);
  if (!text) return mendProgress("", starting);
  std::vector<std::string> problems;
  auto table = progress::decode(*text, starting, &problems);
  if (!table) return mendProgress(*text, starting);
  for (const auto& p : problems) game.rt.log.warn(std::string(progress::kFileName) + ": " + p);
  return *table;
}

std::optional<int> GameConfig::HasNextLevel(int levelid) const {
  if (levelid < 0) return std::nullopt;
  const long next = static_cast<long>(levelid) + 1;
  if (next > static_cast<long>(game.levels->size())) return std::nullopt;
  return static_cast<int>(next);
}

std::optional<int> GameConfig::HasNextLevel(const std::string& levelid) const {
  const auto n = progress::parseLevelNumber(levelid);
  if (!n) return std::nullopt;
  return HasNextLevel(*n);
}

CompletionResult GameConfig::UpdateLevelCompletion(const std::string& mode,
                                                   const std::string& levelid, long score) {
  const auto number = progress::parseLevelNumber(levelid);
  if (!number) {
    game.rt.log.error("no level \"" + levelid + "\" to record a completion for");
    return {};
  }
  const std::string level = std::to_string(*number);
  LevelProgress table = openLevelMenuStats();
  const auto change = progress::applyCompletion(table, mode, level, HasNextLevel(level), score);
  if (!change.found) {
    game.rt.log.error("no progress entry for level " + level + " of mode \"" + mode + "\"");
  }
  if (change.changed) {
    std::string why;
    if (!game.rt.files.write(progress::kFileName, progress::encode(table), &why)) {
      game.rt.log.error("could not save the progress (the previous file is kept): " + why);
    }
  }
  return change.result;
}

}  // namespace meriwen

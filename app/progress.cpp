// The player's level progress of `gameconfig`: "levels.json" in the documents directory, read
// afresh for every question and written whole, atomically, after every change.
//
// Progress is never lost to a damaged file: a file whose content cannot be decoded is moved
// aside (kept), rebuilt from the starting copy, and every entry that can still be read from it
// is put back; a mode or level the file lacks (an older or damaged file) comes from the
// starting copy.
//
// A file that is there but cannot be read (permissions, an I/O error) is not damaged: it is
// left where it is, never written over, and the session keeps its progress in memory. So does
// a session whose saves fail (a read-only or full folder), which tries again at each change.
// Either way the reason is logged once and the player is told once that progress cannot be
// saved.
#include <algorithm>
#include <nlohmann/json.hpp>

#include "app/gameconfig.h"
#include "app/levels.h"
#include "app/progressfile.h"
#include "modules/game.h"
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

LevelProgress GameConfig::keepProgressInMemory(const LevelProgress& table, bool writeBack,
                                               const std::string& why) {
  progressMemory_ = table;
  progressWriteBack_ = progressWriteBack_ && writeBack;
  cannotSave(SavedFile::progress, why);
  return table;
}

LevelProgress GameConfig::mendProgress(const std::string& damaged, const LevelProgress& starting) {
  plat::Files& files = game.rt.files;
  plat::Log& log = game.rt.log;
  LevelProgress table = starting;
  const int saved = progress::overlay(table, progress::salvage(damaged));
  const auto aside = files.moveAside(progress::kFileName, "broken");
  if (!aside) {
    // The damaged file stays the only copy of what it holds: it is not written over.
    return keepProgressInMemory(table, false,
                                std::string(progress::kFileName) +
                                    " cannot be decoded and cannot be moved aside (too many "
                                    "damaged copies, or the folder is read-only); " +
                                    std::to_string(saved) + " entries recovered for now");
  }
  log.error(std::string(progress::kFileName) + " cannot be decoded; kept it as " + *aside +
            " and rebuilt it from the starting copy with the " + std::to_string(saved) +
            " entries still readable");
  std::string why;
  if (!files.write(progress::kFileName, progress::encode(table), &why)) {
    return keepProgressInMemory(table, true, "could not write a rebuilt file: " + why);
  }
  return table;
}

LevelProgress GameConfig::openLevelMenuStats() {
  if (progressMemory_) return *progressMemory_;
  plat::Files& files = game.rt.files;
  const LevelProgress starting = startingProgress();
  plat::ReadResult file = files.readFile(progress::kFileName, plat::BaseDir::documents);
  if (file.status == plat::ReadResult::Status::missing) {
    std::string why;
    if (!files.copyToDocuments(progress::kFileName, &why)) {
      return keepProgressInMemory(starting, true, "could not put a first copy in place: " + why);
    }
    file = files.readFile(progress::kFileName, plat::BaseDir::documents);
  }
  if (file.status != plat::ReadResult::Status::ok) {
    // There, but not readable: its content is unknown, so it must be neither replaced nor
    // moved aside.
    return keepProgressInMemory(
        starting, false,
        file.status == plat::ReadResult::Status::missing ? "the file vanished" : file.error);
  }
  std::vector<std::string> problems;
  auto table = progress::decode(file.text, starting, &problems);
  if (!table) return mendProgress(file.text, starting);
  // A few repairs are worth a line each; a file with thousands of them gets a count.
  constexpr size_t kShown = 10;
  for (size_t i = 0; i < problems.size() && i < kShown; ++i) {
    game.rt.log.warn(std::string(progress::kFileName) + ": " + problems[i]);
  }
  if (problems.size() > kShown) {
    game.rt.log.warn(std::string(progress::kFileName) + ": and " +
                     std::to_string(problems.size() - kShown) + " more repairs");
  }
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
  if (!change.changed) return change.result;
  if (progressMemory_) {
    *progressMemory_ = table;
    if (!progressWriteBack_) return change.result;
  }
  std::string why;
  if (!game.rt.files.write(progress::kFileName, progress::encode(table), &why)) {
    keepProgressInMemory(table, true, why + " (the previous file is kept)");
  } else if (progressMemory_) {
    // Saving works again (space was freed, the folder came back): the file holds it all.
    progressMemory_.reset();
    game.rt.log.info(std::string(progress::kFileName) + " is saved again");
  }
  return change.result;
}

}  // namespace meriwen

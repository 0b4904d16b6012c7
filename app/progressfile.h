// The player's progress file "levels.json" as plain data: decoding (with every gap filled from
// the starting copy), salvaging what can still be read from a damaged file, encoding, and the
// rule that records a completed level. No files and no game here: `GameConfig` does the I/O.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/gameconfig.h"

namespace meriwen::progress {

constexpr const char* kFileName = "levels.json";
constexpr int kModes = 5;

// The starting progress: modes "1"…"modes", levels "1"…"levels", score 0, level 1 unlocked.
LevelProgress makeStarting(int modes, int levels);

// Decodes a progress file. Answers nothing when the text is not a JSON object at all. Otherwise
// every mode and level of `starting` that the file lacks is filled in from it, and a member of
// the wrong type is taken from `starting` as well (an "unlocked" that is not "T"/"F" on a level
// with a score counts as "T": the level was played). Each repair adds a line to `problems`.
std::optional<LevelProgress> decode(const std::string& text, const LevelProgress& starting,
                                    std::vector<std::string>* problems);

// Every well-formed entry `"N": {"score": S, "unlocked": "T"}` that can be read from damaged
// text, under the mode whose `"M": {` opened it. Entries whose mode is uncertain (after a
// damaged mode header) are left out rather than guessed.
LevelProgress salvage(const std::string& text);

// Copies every entry of `found` over `table`; answers how many entries it copied.
int overlay(LevelProgress& table, const LevelProgress& found);

// The file's text: one entry a line, modes and levels in numeric order.
std::string encode(const LevelProgress& table);

// The level number a text gives ("7", "07", " 7" → 7), or nothing when it is not a number.
std::optional<int> parseLevelNumber(const std::string& text);

struct CompletionChange {
  CompletionResult result;
  bool found = false;    // the mode and the level have an entry
  bool changed = false;  // the table differs from before and must be written
};

// Records a completed level: the first completion (stored score 0) always stores the score, a
// later one only when it beats the stored score; the next level `next` of the same mode is
// unlocked. Nothing else changes.
CompletionChange applyCompletion(LevelProgress& table, const std::string& mode,
                                 const std::string& level, std::optional<int> next, long score);

}  // namespace meriwen::progress

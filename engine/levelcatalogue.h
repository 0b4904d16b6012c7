// The level catalogue: reading the sixty LevelDef records from the catalogue file's JSON text
// and checking them before anybody plays them. Every message names the file, the level (its
// position and its `id`) and the field, e.g.
//   catalogue.json: level 7 ("7"): jelly[2]: layers 4 outside 1…3
// Errors make the load fail (no level is handed out); warnings are reported and the load
// succeeds. Nothing here throws: a damaged file comes back as one error with its line and column.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/LevelDef.h"

namespace meriwen {

inline constexpr int kCatalogueLevels = 60;

struct CatalogueResult {
  std::vector<LevelDef> levels;       // all sixty when `ok`, empty otherwise
  std::vector<std::string> errors;    // why the load failed
  std::vector<std::string> warnings;  // odd but playable data
  bool ok = false;
};

// Parses and checks a whole catalogue. `fileName` only labels the messages.
CatalogueResult loadCatalogue(std::string_view jsonText, std::string fileName);

// What the checks found in records that are already parsed.
struct CatalogueReport {
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
};

// Checks one record; `position` is its place in the catalogue, from 1.
CatalogueReport checkLevel(const LevelDef& def, int position, const std::string& fileName);

// Checks a whole list: every record, the count of sixty and the captions.
CatalogueReport checkCatalogue(const std::vector<LevelDef>& levels, const std::string& fileName);

// Why a record may not be winnable as far as its data can tell, judged in the given mode
// (its holes, its bombs and its scaled limits): items no line can ever reach, carrots that
// cannot sink, blockers with no neighbour to hit them, limits too tight for the work the
// objectives ask. Plain sentences without the file and level prefix; empty when all is well.
// `checkLevel` reports these as warnings for the hardest mode, "5".
std::vector<std::string> winnabilityProblems(const LevelDef& def, std::string_view mode);

// How many swaps the objectives of a record ask for at the least, roughly: the yardstick the
// move and time limits are measured against.
double estimatedSwaps(const LevelDef& def);

}  // namespace meriwen

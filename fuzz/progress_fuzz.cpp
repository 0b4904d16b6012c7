// Fuzz target: the progress file "levels.json". Any text decodes to a table (with every gap
// filled from the starting copy) or is salvaged entry by entry; a table writes back and reads
// again as the same table; recording a completion keeps the rules.
#include "app/progressfile.h"
#include "fuzz/fuzz.h"

namespace {
const meriwen::LevelProgress& starting() {
  static const meriwen::LevelProgress t = meriwen::progress::makeStarting(5, 60);
  return t;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace progress = meriwen::progress;
  const std::string input = fuzz::text(data, size);
  std::vector<std::string> problems;
  auto table = progress::decode(input, starting(), &problems);
  for (const auto& p : problems) fuzz::require(p.size() < 400, "each repair is said briefly");
  if (!table) {
    // What a damaged file still holds is put back over the starting table.
    table = starting();
    progress::overlay(*table, progress::salvage(input));
  }
  const std::string written = progress::encode(*table);
  const auto back = progress::decode(written, starting(), nullptr);
  fuzz::require(back.has_value(), "a written progress file reads back");
  fuzz::require(*back == *table, "a written progress file reads back unchanged");

  const long before = (*table)["1"]["1"].score;
  const auto change = progress::applyCompletion(*table, "1", "1", 2, 1234);
  fuzz::require(change.found, "level 1 of mode 1 always has an entry");
  fuzz::require((*table)["1"]["2"].unlocked == "T", "a completion unlocks the next level");
  fuzz::require((change.result.hiscore == "T") == (before < 1234 || before == 0),
                "a new best is reported as one");
  progress::parseLevelNumber(input);
  return 0;
}

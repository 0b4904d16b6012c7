// Fuzz target: the level catalogue. Any text loads as sixty checked levels or fails with
// messages; a loaded catalogue scales in every mode.
#include "engine/levelcatalogue.h"
#include "engine/scaling.h"
#include "fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const meriwen::CatalogueResult r = meriwen::loadCatalogue(fuzz::text(data, size), "fuzz.json");
  fuzz::require(r.ok == r.errors.empty(), "a load fails exactly when it has errors");
  fuzz::require(!r.ok || r.levels.size() == meriwen::kCatalogueLevels,
                "a loaded catalogue is whole");
  for (const auto& def : r.levels) {
    for (const char* mode : {"1", "2", "3", "4", "5"}) {
      meriwen::scaleMoves(mode, def.movesleft);
      meriwen::scaleTime(mode, def.expires);
      meriwen::scaleScoreCap(mode, def.scorecap);
    }
  }
  return 0;
}

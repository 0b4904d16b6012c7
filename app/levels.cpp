// Loading the level catalogue.
#include "app/levels.h"

#include "engine/levelcatalogue.h"
#include "platform/runtime.h"

namespace meriwen {

Levels::Levels(plat::Runtime& rt) {
  auto text = rt.files.read(kFileName, plat::BaseDir::resource);
  if (!text) {
    errors_.push_back(std::string(kFileName) + ": cannot be read");
  } else {
    CatalogueResult r = loadCatalogue(*text, kFileName);
    errors_ = r.errors;
    warnings_ = r.warnings;
    // A failed load leaves `levels_` empty, so `get` then answers null for every position.
    if (r.ok) levels_ = std::move(r.levels);
  }
  for (const auto& e : errors_) rt.log.error(e);
}

// Positions count from 1: with 60 levels, 1 gives index 0 and 60 gives index 59, while 0 and 61
// give null.
const LevelDef* Levels::get(int levelid) const {
  if (levelid < 1 || levelid > static_cast<int>(levels_.size())) return nullptr;
  return &levels_[static_cast<size_t>(levelid - 1)];
}

}  // namespace meriwen

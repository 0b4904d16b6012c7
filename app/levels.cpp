// Loading the level catalogue.
#include "app/levels.h"

#include "engine/levelcatalogue.h"
#include "platform/runtime.h"

namespace meriwen {

Levels::Levels(plat::Runtime& rt, const std::string& given, const std::string& name) {
  auto text = given.empty() ? rt.files.read(kFileName, plat::BaseDir::resource)
                            : std::optional<std::string>(given);
  const std::string file = given.empty() ? std::string(kFileName) : name;
  if (!text) {
    errors_.push_back(file + ": cannot be read");
  } else {
    CatalogueResult r = loadCatalogue(*text, file);
    errors_ = r.errors;
    warnings_ = r.warnings;
    // A catalogue that is refused leaves `levels_` empty, so `size()` is 0 and `get` answers null
    // for every number.
    if (r.ok) levels_ = std::move(r.levels);
  }
  // Only errors are logged here; warnings are just kept for `warnings()`.
  for (const auto& e : errors_) rt.log.error(e);
}

const LevelDef* Levels::get(int levelid) const {
  // Positions start at 1: with 60 levels, 60 reads index 59, while 0 and 61 give null.
  if (levelid < 1 || levelid > static_cast<int>(levels_.size())) return nullptr;
  return &levels_[static_cast<size_t>(levelid - 1)];
}

}  // namespace meriwen

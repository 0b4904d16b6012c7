// The module `levels`: the level catalogue, read from "catalogue.json" in the resource
// directory (or given whole, as `meriwen --catalogue FILE` gives another) and checked when the
// game starts. Levels are addressed by position, 1 to 60.
#pragma once

#include <string>
#include <vector>

#include "engine/LevelDef.h"

namespace plat {
class Runtime;
}

namespace meriwen {

class Levels {
 public:
  static constexpr const char* kFileName = "catalogue.json";
  // `text` in place of the shipped file when not empty, `name` naming it in messages.
  explicit Levels(plat::Runtime& rt, const std::string& text = "", const std::string& name = "");
  const std::vector<LevelDef>& all() const { return levels_; }
  size_t size() const { return levels_.size(); }
  // The record at position `levelid`, or null.
  const LevelDef* get(int levelid) const;
  bool ok() const { return errors_.empty(); }
  const std::vector<std::string>& errors() const { return errors_; }
  const std::vector<std::string>& warnings() const { return warnings_; }

 private:
  std::vector<LevelDef> levels_;
  std::vector<std::string> errors_, warnings_;
};

}  // namespace meriwen

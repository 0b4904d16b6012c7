// A loosely typed value for the ad-hoc fields that game code hangs on display objects
// (identifiers, flags, resting positions, timer handles), much as a script engine would.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace plat {

using Value = std::variant<std::monostate, bool, int64_t, double, std::string>;

// Named fields of one object. Reading a field that is not there gives its type's zero value.
class Fields {
 public:
  bool has(const std::string& k) const { return map_.count(k) != 0; }
  void erase(const std::string& k) { map_.erase(k); }
  void clear() { map_.clear(); }
  void set(const std::string& k, Value v) { map_[k] = std::move(v); }

  bool getBool(const std::string& k) const {
    auto it = map_.find(k);
    if (it == map_.end()) return false;
    if (auto p = std::get_if<bool>(&it->second)) return *p;
    return false;
  }
  int64_t getInt(const std::string& k) const {
    auto it = map_.find(k);
    if (it == map_.end()) return 0;
    if (auto p = std::get_if<int64_t>(&it->second)) return *p;
    if (auto q = std::get_if<double>(&it->second)) return static_cast<int64_t>(*q);
    return 0;
  }
  double getNumber(const std::string& k) const {
    auto it = map_.find(k);
    if (it == map_.end()) return 0;
    if (auto p = std::get_if<double>(&it->second)) return *p;
    if (auto q = std::get_if<int64_t>(&it->second)) return static_cast<double>(*q);
    return 0;
  }
  std::string getString(const std::string& k) const {
    auto it = map_.find(k);
    if (it == map_.end()) return {};
    if (auto p = std::get_if<std::string>(&it->second)) return *p;
    return {};
  }
  const std::map<std::string, Value>& all() const { return map_; }

 private:
  std::map<std::string, Value> map_;
};

}  // namespace plat

// The board's codes as test failures print them: their texts (a colour bomb prints as "z").
#pragma once

#include <ostream>

#include "engine/codes.h"

namespace meriwen {

inline std::ostream& operator<<(std::ostream& o, Kind k) { return o << '"' << text(k) << '"'; }
inline std::ostream& operator<<(std::ostream& o, Special s) { return o << '"' << text(s) << '"'; }
inline std::ostream& operator<<(std::ostream& o, Fired f) { return o << '"' << text(f) << '"'; }
inline std::ostream& operator<<(std::ostream& o, Mark m) { return o << '"' << text(m) << '"'; }
inline std::ostream& operator<<(std::ostream& o, Axis a) { return o << '"' << text(a) << '"'; }
inline std::ostream& operator<<(std::ostream& o, Outtype t) { return o << '"' << text(t) << '"'; }
inline std::ostream& operator<<(std::ostream& o, Status s) { return o << '"' << text(s) << '"'; }
inline std::ostream& operator<<(std::ostream& o, Item i) { return o << '"' << text(i) << '"'; }
inline std::ostream& operator<<(std::ostream& o, Combination c) {
  constexpr const char* kNames[] = {"none",  "lines",    "cross",    "wraps",
                                    "bombs", "bombline", "bombwrap", "bombpiece"};
  return o << kNames[static_cast<int>(c)];
}

}  // namespace meriwen

namespace testing_support {

// Codes from their texts, for tables of cases written as the game writes them.
inline meriwen::Kind kindOf(std::string_view t) {
  meriwen::Kind k = meriwen::Kind::none;
  meriwen::kindFrom(t, k);
  return k;
}
inline meriwen::Special specialOf(std::string_view t) {
  for (int i = 0; i <= static_cast<int>(meriwen::Special::bomb); ++i) {
    if (meriwen::text(static_cast<meriwen::Special>(i)) == t)
      return static_cast<meriwen::Special>(i);
  }
  return meriwen::Special::none;
}

}  // namespace testing_support

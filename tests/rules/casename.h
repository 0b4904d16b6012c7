// Names for parameterised cases: a case's words as a test name ("four, move position outside the
// run" → "four_move_position_outside_the_run"), for INSTANTIATE_TEST_SUITE_P's name generator.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace testing_support {

inline std::string caseName(std::string_view words) {
  std::string out;
  for (const char ch : words) {
    if (std::isalnum(static_cast<unsigned char>(ch))) {
      out += ch;
    } else if (!out.empty() && out.back() != '_') {
      out += '_';
    }
  }
  while (!out.empty() && out.back() == '_') out.pop_back();
  return out;
}

// The generator for cases that carry their words in `name`.
struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return caseName(info.param.name);
  }
};

}  // namespace testing_support

// A replay file: a scenario script whose first line names the seed the game was played with,
//   #! meriwen-replay 1 seed 17
// followed by the game's inputs, each after the frame it came at (`at FRAME`). Being a comment,
// the first line leaves the file a plain script too (`--seed 17 --script FILE`).
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace scenario {

inline constexpr std::string_view kReplayMagic = "#! meriwen-replay 1 seed ";

// The seed of a replay's first line; false when the line is not a replay's.
inline bool replaySeed(std::string_view firstLine, uint64_t& seed) {
  if (!firstLine.empty() && firstLine.back() == '\r') firstLine.remove_suffix(1);
  if (firstLine.substr(0, kReplayMagic.size()) != kReplayMagic) return false;
  const std::string_view digits = firstLine.substr(kReplayMagic.size());
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), seed);
  return !digits.empty() && ec == std::errc() && end == digits.data() + digits.size();
}

}  // namespace scenario

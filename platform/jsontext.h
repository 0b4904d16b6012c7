// Reading JSON from files the player or the net can change: a depth limit (deeply nested
// arrays parse fine but blow the stack when written back or walked), messages that show a
// bad value cut short, and text made safe to print.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace plat {

// Deeper nesting than any file of the game has, and far shallower than a stack can take.
constexpr int kMaxJsonDepth = 64;

// Parses `text`; on failure answers a discarded value and sets `error` (the reason with its
// place, or that the text nests deeper than `maxDepth`). Never throws.
nlohmann::json parseJson(std::string_view text, std::string* error, int maxDepth = kMaxJsonDepth);

// Whether `text` nests arrays and objects deeper than `maxDepth` (strings are skipped).
bool nestsDeeperThan(std::string_view text, int maxDepth);

// A value as a message shows it: its JSON text cut to `shown` characters.
std::string shortDump(const nlohmann::json& value, size_t shown = 40);

// A text made safe for a message: cut to `shown` bytes (with "..." and its full size after
// it), quotes and backslashes escaped, control and non-ASCII bytes written as \xNN.
std::string quoted(std::string_view text, size_t shown = 40);

}  // namespace plat

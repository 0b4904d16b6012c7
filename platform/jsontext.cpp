// JSON reading with a depth limit, and texts made safe for messages.
#include "platform/jsontext.h"

#include <cstdio>
#include <nlohmann/json.hpp>

namespace plat {

bool nestsDeeperThan(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

nlohmann::json parseJson(std::string_view text, std::string* error, int maxDepth) {
  if (nestsDeeperThan(text, maxDepth)) {
    if (error) *error = "it nests deeper than " + std::to_string(maxDepth) + " levels";
    return nlohmann::json(nlohmann::json::value_t::discarded);
  }
  try {
    return nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    // The parser's message repeats the last token it read, which may be huge or binary.
    if (error) *error = "it is not valid JSON: " + quoted(e.what(), 160);
  }
  return nlohmann::json(nlohmann::json::value_t::discarded);
}

std::string shortDump(const nlohmann::json& value, size_t shown) {
  // Walking a whole deep value to print it is what the depth limit prevents; a value that got
  // this far is within it, but may still be long: print it, then cut.
  // ASCII only: the dump escapes control bytes and writes everything else as \uXXXX.
  const std::string text = value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
  if (text.size() <= shown) return text;
  return text.substr(0, shown) + "... (" + std::to_string(text.size()) + " characters)";
}

std::string quoted(std::string_view text, size_t shown) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size() && i < shown; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c < 0x20 || c >= 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  if (text.size() > shown) out += "...";
  out += "\"";
  if (text.size() > shown) out += " (" + std::to_string(text.size()) + " bytes)";
  return out;
}

}  // namespace plat

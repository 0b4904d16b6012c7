// Decoding, salvaging and encoding of the progress file, and the completion rule.
#include "app/progressfile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/jsontext.h"

namespace meriwen::progress {

namespace {

using json = nlohmann::json;

// A score as the file stores it: a JSON number that fits a whole number. (An unsigned number
// counts as an integer too, so it is looked at first: read as signed it would wrap. One too
// large for the game is held at the largest it can keep, so the level stays completed.)
bool readScore(const json& v, long& out) {
  if (v.is_number_unsigned()) {
    const auto u = v.get<unsigned long long>();
    out = u > static_cast<unsigned long long>(LONG_MAX) ? LONG_MAX : static_cast<long>(u);
    return true;
  }
  if (v.is_number_integer()) {
    out = v.get<long>();
    return true;
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    // 9e18 lies just below the limit of a 64-bit whole number (about 9.22e18), so the cast below
    // cannot overflow one. A refused value leaves `out` untouched. Fractions go down: 12.7 becomes
    // 12 and -0.5 becomes -1.
    if (!std::isfinite(d) || std::fabs(d) > 9e18) return false;
    out = static_cast<long>(std::floor(d));
    return true;
  }
  return false;
}

// A key of the file as a message shows it: as it is when short and plain, else cut and escaped.
std::string shown(const std::string& key) {
  bool plain = key.size() <= 20;
  for (unsigned char c : key) plain = plain && c > 0x20 && c < 0x7f;
  return plain ? key : plat::quoted(key);
}

bool isFlag(const json& v) { return v.is_string() && (v == "T" || v == "F"); }

// Numeric keys first, in numeric order; any others after them, in text order.
bool keyLess(const std::string& a, const std::string& b) {
  // Compared as numbers, "2" comes before "10". Keys with the same number, such as "1" and "01",
  // fall through to the text order, so two different keys never count as equal, which keeps the
  // sorted order definite.
  const auto na = parseLevelNumber(a), nb = parseLevelNumber(b);
  if (na && nb && *na != *nb) return *na < *nb;
  if (na.has_value() != nb.has_value()) return na.has_value();
  return a < b;
}

template <class Map>
std::vector<std::string> sortedKeys(const Map& m) {
  std::vector<std::string> keys;
  for (const auto& kv : m) keys.push_back(kv.first);
  std::sort(keys.begin(), keys.end(), keyLess);
  return keys;
}

// [SECTION] the tolerant reader
// A forgiving scanner over damaged text: each step either matches and moves on, or leaves the
// position where it was.
class Scanner {
 public:
  explicit Scanner(const std::string& s) : s_(s) {}
  size_t size() const { return s_.size(); }
  // Past the end this gives a NUL, which matches none of the characters looked for, so the steps
  // below can look ahead without testing the length.
  char at(size_t p) const { return p < s_.size() ? s_[p] : '\0'; }

  void ws(size_t& p) const {
    while (p < s_.size() && std::isspace(static_cast<unsigned char>(s_[p]))) ++p;
  }
  bool lit(size_t& p, char c) const {
    if (at(p) != c) return false;
    ++p;
    return true;
  }
  // `"word"` made of letters or digits only.
  bool word(size_t& p, std::string& out, bool digitsOnly) const {
    size_t q = p;
    if (!lit(q, '"')) return false;
    const size_t start = q;
    while (q < s_.size() && (digitsOnly ? std::isdigit(static_cast<unsigned char>(s_[q]))
                                        : std::isalnum(static_cast<unsigned char>(s_[q])))) {
      ++q;
    }
    if (q == start || !lit(q, '"')) return false;
    // `q` is already behind the closing quote, hence the -1: for "12" with its opening quote at 0,
    // `start` is 1 and `q` is 4, which gives 2 characters.
    out = s_.substr(start, q - 1 - start);
    p = q;
    return true;
  }
  // `"digits" : {`, leaving `p` after the brace.
  bool keyOpen(size_t& p, std::string& key) const {
    // `key` can be overwritten even when a later step fails, so it means something only when the
    // answer is true; `p` moves only then.
    size_t q = p;
    if (!word(q, key, true)) return false;
    ws(q);
    if (!lit(q, ':')) return false;
    ws(q);
    if (!lit(q, '{')) return false;
    p = q;
    return true;
  }
  bool number(size_t& p, long& out) const {
    size_t q = p;
    const size_t start = q;
    if (at(q) == '-') ++q;
    const size_t digits = q;
    while (std::isdigit(static_cast<unsigned char>(at(q)))) ++q;
    if (q == digits) return false;
    if (at(q) == '.') {
      ++q;
      while (std::isdigit(static_cast<unsigned char>(at(q)))) ++q;
    }
    if (at(q) == 'e' || at(q) == 'E') {
      ++q;
      if (at(q) == '+' || at(q) == '-') ++q;
      while (std::isdigit(static_cast<unsigned char>(at(q)))) ++q;
    }
    // Only the stretch scanned above is converted, so `strtod` cannot run on into the text behind
    // it. The limit and the rounding down are those `readScore` uses for fractional numbers.
    const double d = std::strtod(s_.substr(start, q - start).c_str(), nullptr);
    if (!std::isfinite(d) || std::fabs(d) > 9e18) return false;
    out = static_cast<long>(std::floor(d));
    p = q;
    return true;
  }
  // The body of one entry after its `{`: "score" and "unlocked" in either order, then `}`.
  bool entryBody(size_t& p, ProgressEntry& e) const {
    // Each name must come exactly once, because a repeated or unknown one ends in the `else`
    // below. An entry cut off in the middle fails as a whole and may leave `e` half filled, so the
    // caller must then drop it.
    size_t q = p;
    bool haveScore = false, haveFlag = false;
    for (int member = 0; member < 2; ++member) {
      ws(q);
      std::string name;
      if (!word(q, name, false)) return false;
      ws(q);
      if (!lit(q, ':')) return false;
      ws(q);
      if (name == "score" && !haveScore) {
        if (!number(q, e.score)) return false;
        haveScore = true;
      } else if (name == "unlocked" && !haveFlag) {
        std::string flag;
        if (!word(q, flag, false) || (flag != "T" && flag != "F")) return false;
        e.unlocked = flag;
        haveFlag = true;
      } else {
        return false;
      }
      ws(q);
      if (member == 0 && !lit(q, ',')) return false;
    }
    if (!lit(q, '}')) return false;
    p = q;
    return true;
  }

 private:
  // A reference, not a copy: the text must outlive the scanner.
  const std::string& s_;
};

}  // namespace

// Opens just the first level of each mode: with 2 modes and 3 levels, "1" and "2" each hold level
// "1" as "T" and levels "2" and "3" as "F", all with score 0.
LevelProgress makeStarting(int modes, int levels) {
  LevelProgress t;
  for (int m = 1; m <= modes; ++m) {
    auto& mode = t[std::to_string(m)];
    for (int l = 1; l <= levels; ++l) mode[std::to_string(l)] = {0, l == 1 ? "T" : "F"};
  }
  return t;
}

// Lays the file's entries over a copy of `starting`, so whatever the file lacks or spoils keeps
// its starting value. Only text that does not parse to an object gives nothing, which sends
// `openLevelMenuStats` on to `mendProgress`. Modes and levels that `starting` does not know are
// kept too. `problems` may be null.
std::optional<LevelProgress> decode(const std::string& text, const LevelProgress& starting,
                                    std::vector<std::string>* problems) {
  const json j = plat::parseJson(text, nullptr);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  auto note = [problems](const std::string& p) {
    if (problems) problems->push_back(p);
  };
  LevelProgress t = starting;
  // Counted for the message alone, as `t` already holds the values. A mode that is missing or not
  // an object counts with all its levels: 60 for a mode of 60.
  int filled = 0;
  for (const auto& [mode, levels] : starting) {
    const auto mi = j.find(mode);
    for (const auto& [level, entry] : levels) {
      if (mi == j.end() || !mi->is_object() || !mi->contains(level)) ++filled;
    }
  }
  for (const auto& [mode, mv] : j.items()) {
    if (!mv.is_object()) {
      note("mode " + shown(mode) + " is not an object; its levels come from the starting copy");
      continue;
    }
    const auto sm = starting.find(mode);
    auto& tm = t[mode];
    for (const auto& [level, ev] : mv.items()) {
      const ProgressEntry* base = nullptr;
      if (sm != starting.end()) {
        const auto sl = sm->second.find(level);
        if (sl != sm->second.end()) base = &sl->second;
      }
      const std::string where = "mode " + shown(mode) + " level " + shown(level);
      if (!ev.is_object()) {
        note(where + " is not an object" +
             (base ? "; taken from the starting copy" : "; left out"));
        continue;
      }
      ProgressEntry e = base ? *base : ProgressEntry{};
      const auto score = ev.find("score");
      // `readScore` leaves `e.score` alone when it fails, so the message names the fallback that
      // is really kept.
      if (score == ev.end() || !readScore(*score, e.score)) {
        note(where + ": score is missing or not a number; using " + std::to_string(e.score));
      }
      const auto flag = ev.find("unlocked");
      if (flag != ev.end() && isFlag(*flag)) {
        e.unlocked = flag->get<std::string>();
      } else {
        // A score above 0 shows the level has been played, so it must be open: 500 points without
        // a usable flag gives "T". With no points the starting flag stays.
        if (e.score > 0) e.unlocked = "T";
        note(where + ": unlocked is not \"T\" or \"F\"; using \"" + e.unlocked + "\"");
      }
      tm[level] = e;
    }
  }
  if (filled > 0) {
    note(std::to_string(filled) + " missing entries filled in from the starting copy");
  }
  return t;
}

// Goes through the text once and gives each complete entry to the last mode header seen. Headers
// and entries both begin with a quoted number and a brace; what follows the brace tells them
// apart. Entries whose mode cannot be known are dropped rather than guessed.
LevelProgress salvage(const std::string& text) {
  const Scanner sc(text);
  LevelProgress out;
  std::string mode;
  bool modeKnown = false;
  for (size_t i = 0; i < sc.size(); ++i) {
    if (sc.at(i) != '"') continue;
    size_t p = i;
    std::string key;
    if (!sc.keyOpen(p, key)) continue;
    size_t q = p;
    ProgressEntry e;
    if (sc.entryBody(q, e)) {
      // Say the header of mode "2" is damaged: its level "1" then meets the "1" already stored for
      // mode "1". `emplace` keeps the stored one, and nothing more is attributed until the next
      // readable header.
      if (modeKnown) {
        auto& m = out[mode];
        // A level seen twice means the mode header before it was lost: stop attributing.
        if (!m.emplace(key, e).second) modeKnown = false;
      }
      i = q - 1;
      continue;
    }
    // A mode header opens with an entry key, or is empty.
    size_t r = p;
    sc.ws(r);
    std::string inner;
    size_t r2 = r;
    if (sc.at(r) == '}' || sc.keyOpen(r2, inner)) {
      mode = key;
      modeKnown = true;
      // Steps back to the header's brace, so that `++i` goes on just inside it. The inner key was
      // only peeked at through `r2` and is now read as an entry in its own right.
      i = p - 1;
    }
  }
  for (auto it = out.begin(); it != out.end();) {
    it = it->second.empty() ? out.erase(it) : std::next(it);
  }
  return out;
}

// Entries in `found` win over those in `table`, and missing ones are added. The count covers both
// kinds; `mendProgress` reports it as the number recovered.
int overlay(LevelProgress& table, const LevelProgress& found) {
  int n = 0;
  for (const auto& [mode, levels] : found) {
    for (const auto& [level, e] : levels) {
      table[mode][level] = e;
      ++n;
    }
  }
  return n;
}

// Built by hand to get one line per level in numeric order, where the map itself would give "1",
// "10", "2". Keys and flags go through the JSON library for their quotes and escapes, and the last
// member gets no comma, since JSON allows none there.
std::string encode(const LevelProgress& table) {
  std::string out = "{\n";
  const auto modes = sortedKeys(table);
  for (size_t mi = 0; mi < modes.size(); ++mi) {
    const auto& levels = table.at(modes[mi]);
    out += "  " + json(modes[mi]).dump() + ": {\n";
    const auto keys = sortedKeys(levels);
    for (size_t li = 0; li < keys.size(); ++li) {
      const ProgressEntry& e = levels.at(keys[li]);
      out += "    " + json(keys[li]).dump() + ": {\"score\": " + std::to_string(e.score) +
             ", \"unlocked\": " + json(e.unlocked).dump() + "}" +
             (li + 1 < keys.size() ? ",\n" : "\n");
    }
    out += std::string("  }") + (mi + 1 < modes.size() ? ",\n" : "\n");
  }
  out += "}\n";
  return out;
}

std::optional<int> parseLevelNumber(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  // `from_chars` accepts a minus but no plus, so the plus is skipped here: " +7 " gives 7. Text
  // such as "7a", or a number too large for an int, gives nothing. Negative numbers pass, and
  // `HasNextLevel` turns them away.
  if (b < e && text[b] == '+') ++b;
  if (b == e) return std::nullopt;
  int n = 0;
  const auto [ptr, ec] = std::from_chars(text.data() + b, text.data() + e, n);
  if (ec != std::errc() || ptr != text.data() + e) return std::nullopt;
  return n;
}

CompletionChange applyCompletion(LevelProgress& table, const std::string& mode,
                                 const std::string& level, std::optional<int> next, long score) {
  CompletionChange c;
  const auto mi = table.find(mode);
  if (mi == table.end()) return c;
  const auto li = mi->second.find(level);
  if (li == mi->second.end()) return c;
  c.found = true;
  ProgressEntry& entry = li->second;
  // A level still at 0 counts as a high score whatever the result. Finishing it with 0 points
  // gives "T" but stores nothing, as the score is the same. Against a stored 200, a 300 gives "T"
  // and is stored; a 150 does neither.
  if (entry.score < score || entry.score == 0) {
    c.result.hiscore = "T";
    if (entry.score != score) {
      entry.score = score;
      c.changed = true;
    }
  }
  // `next` is empty after the last level. Only a locked level in the same mode is opened, so
  // replaying with no better score leaves `changed` unset and `UpdateLevelCompletion` skips the
  // write.
  if (next) {
    const auto ni = mi->second.find(std::to_string(*next));
    if (ni != mi->second.end() && ni->second.unlocked == "F") {
      ni->second.unlocked = "T";
      c.changed = true;
    }
  }
  return c;
}

}  // namespace meriwen::progress

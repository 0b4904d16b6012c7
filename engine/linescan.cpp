// Line scanning and mark merging.
#include "engine/linescan.h"

namespace meriwen {

std::vector<KindPatterns> makePatterns() {
  std::vector<KindPatterns> out;
  for (char k : std::string("abcdef")) {
    out.push_back(KindPatterns{std::string(5, k), std::string(4, k), std::string(3, k)});
  }
  return out;
}

namespace {

// Replaces every run of `len` times `k`, left to right without overlaps; true if any.
bool replaceRuns(std::string& s, char k, size_t len) {
  bool any = false;
  size_t i = 0;
  while (i + len <= s.size()) {
    size_t j = 0;
    while (j < len && s[i + j] == k) ++j;
    if (j == len) {
      for (size_t q = 0; q < len; ++q) s[i + q] = 'x';
      i += len;
      any = true;
    } else {
      i += j + 1;
    }
  }
  return any;
}

bool hasXRun(const std::string& s, size_t len) {
  size_t run = 0;
  for (char c : s) {
    run = c == 'x' ? run + 1 : 0;
    if (run >= len) return true;
  }
  return false;
}

}  // namespace

ScanResult scanline(const ScanInput& in, const std::vector<KindPatterns>& patterns) {
  std::string s = in.line;
  bool mayPlace = true;  // one special per line at most
  const bool anywhere = in.nocurrentmove;
  const int guarded = anywhere ? 0 : in.guardedPosition;
  // The test for a four or a five runs after every pattern; on an unchanged line it would give
  // the same answer as last time, so it is only repeated once the line has changed.
  bool due[6] = {false, false, false, false, true, true};
  for (const KindPatterns& kind : patterns) {
    const char k = kind[0][0];
    int count = 0;
    for (char c : s) count += c == k;
    for (const std::string& pat : kind) {
      const size_t len = pat.size();
      if (count >= static_cast<int>(len) && replaceRuns(s, k, len)) {
        due[4] = due[5] = true;
        count = 0;
        for (char c : s) count += c == k;
      }
      if (!mayPlace || len < 4 || !due[len]) continue;
      due[len] = false;
      if (!hasXRun(s, len)) continue;
      for (size_t i = 0; i < s.size(); ++i) {
        const int p = static_cast<int>(i) + 1;
        if ((anywhere || p == in.movePosition) && s[i] == 'x' && p != guarded) {
          s[i] = len == 4 ? '1' : 'w';
          mayPlace = false;
          break;
        }
      }
    }
  }
  const bool matched = s.find('x') != std::string::npos;
  return ScanResult{std::move(s), matched};
}

std::string mergeMark(char r, char c) {
  if (r == 'w' || c == 'w') return "w";
  const bool hasR = r == 'x' || r == '1';
  const bool hasC = c == 'x' || c == '1';
  if (hasR && hasC) return "L";
  if (hasR) return std::string(1, r);
  if (hasC) return std::string(1, c);
  return "";
}

}  // namespace meriwen

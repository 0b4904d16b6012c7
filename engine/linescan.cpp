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

ScanResult scanline(const ScanInput& in, const std::vector<KindPatterns>& patterns) {
  std::string s = in.line;
  bool mayPlace = true;  // one special per line at most
  const bool anywhere = in.nocurrentmove;
  const int guarded = anywhere ? 0 : in.guardedPosition;
  for (const KindPatterns& kind : patterns) {
    for (const std::string& pat : kind) {
      // Every occurrence, left to right, without overlaps.
      for (size_t at = s.find(pat); at != std::string::npos; at = s.find(pat, at + pat.size())) {
        s.replace(at, pat.size(), std::string(pat.size(), 'x'));
      }
      const size_t len = pat.size();
      if (!mayPlace || len < 4 || s.find(std::string(len, 'x')) == std::string::npos) continue;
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
  return ScanResult{s, s.find('x') != std::string::npos};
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

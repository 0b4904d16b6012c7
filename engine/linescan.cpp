// Line scanning and mark merging.
#include "engine/linescan.h"

#include <algorithm>

namespace meriwen {

std::vector<KindPatterns> makePatterns() {
  std::vector<KindPatterns> out;
  for (char k : std::string("abcdef")) {
    out.push_back(KindPatterns{std::string(5, k), std::string(4, k), std::string(3, k)});
  }
  return out;
}

ScanInput ScanInput::of(std::string_view line, int movePosition, int guardedPosition,
                        bool nocurrentmove) {
  ScanInput in;
  in.length = static_cast<int>(std::min<size_t>(line.size(), kMaxLine));
  std::copy_n(line.begin(), in.length, in.line);
  in.movePosition = movePosition;
  in.guardedPosition = guardedPosition;
  in.nocurrentmove = nocurrentmove;
  return in;
}

namespace {

// Replaces every run of `len` times `k`, left to right without overlaps; how many.
int replaceRuns(char* s, int n, char k, int len) {
  int any = 0;
  int i = 0;
  while (i + len <= n) {
    int j = 0;
    while (j < len && s[i + j] == k) ++j;
    if (j == len) {
      for (int q = 0; q < len; ++q) s[i + q] = 'x';
      i += len;
      ++any;
    } else {
      i += j + 1;
    }
  }
  return any;
}

bool hasXRun(const char* s, int n, int len) {
  int run = 0;
  for (int i = 0; i < n; ++i) {
    run = s[i] == 'x' ? run + 1 : 0;
    if (run >= len) return true;
  }
  return false;
}

int countOf(const char* s, int n, char k) {
  int count = 0;
  for (int i = 0; i < n; ++i) count += s[i] == k;
  return count;
}

// Whether the line holds three equal plain kinds in a row: without one nothing matches.
bool hasRun(const char* s, int n) {
  for (int i = 0; i + 2 < n; ++i) {
    const char c = s[i];
    if (c >= 'a' && c <= 'f' && s[i + 1] == c && s[i + 2] == c) return true;
  }
  return false;
}

}  // namespace

ScanResult scanline(const ScanInput& in, const std::vector<KindPatterns>& patterns) {
  ScanResult out;
  const int n = std::clamp(in.length, 0, kMaxLine);
  out.length = n;
  char* s = out.line;
  std::copy_n(in.line, n, s);
  if (!hasRun(s, n)) return out;
  bool mayPlace = true;  // one special per line at most
  const bool anywhere = in.nocurrentmove;
  const int guarded = anywhere ? 0 : in.guardedPosition;
  // The test for a four or a five runs after every pattern; on an unchanged line it would give
  // the same answer as last time, so it is only repeated once the line has changed.
  bool due[6] = {false, false, false, false, true, true};
  for (const KindPatterns& kind : patterns) {
    const char k = kind[0][0];
    int count = countOf(s, n, k);
    for (const std::string& pat : kind) {
      const int len = static_cast<int>(pat.size());
      if (count >= len && replaceRuns(s, n, k, len) > 0) {
        due[4] = due[5] = true;
        count = countOf(s, n, k);
      }
      if (!mayPlace || len < 4 || !due[len]) continue;
      due[len] = false;
      if (!hasXRun(s, n, len)) continue;
      for (int i = 0; i < n; ++i) {
        const int p = i + 1;
        if ((anywhere || p == in.movePosition) && s[i] == 'x' && p != guarded) {
          s[i] = len == 4 ? '1' : 'w';
          mayPlace = false;
          break;
        }
      }
    }
  }
  out.matched = std::find(s, s + n, 'x') != s + n;
  return out;
}

bool scanline(char* s, int n, int movePosition, int guardedPosition, bool nocurrentmove) {
  n = std::clamp(n, 0, kMaxLine);
  if (!hasRun(s, n)) return false;
  // As above, with every kind's count taken in one pass and kept up to date as runs go.
  int count[6] = {0, 0, 0, 0, 0, 0};
  for (int i = 0; i < n; ++i) {
    if (s[i] >= 'a' && s[i] <= 'f') ++count[s[i] - 'a'];
  }
  bool mayPlace = true;
  const bool anywhere = nocurrentmove;
  const int guarded = anywhere ? 0 : guardedPosition;
  bool due[6] = {false, false, false, false, true, true};
  for (int kind = 0; kind < 6; ++kind) {
    const char k = static_cast<char>('a' + kind);
    for (int len = 5; len >= 3; --len) {
      if (count[kind] >= len) {
        if (const int runs = replaceRuns(s, n, k, len); runs > 0) {
          due[4] = due[5] = true;
          count[kind] -= runs * len;
        }
      }
      if (!mayPlace || len < 4 || !due[len]) continue;
      due[len] = false;
      if (!hasXRun(s, n, len)) continue;
      for (int i = 0; i < n; ++i) {
        const int p = i + 1;
        if ((anywhere || p == movePosition) && s[i] == 'x' && p != guarded) {
          s[i] = len == 4 ? '1' : 'w';
          mayPlace = false;
          break;
        }
      }
    }
  }
  return std::find(s, s + n, 'x') != s + n;
}

}  // namespace meriwen

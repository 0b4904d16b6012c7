// Finding the marked cells of a pass without visiting every unmarked one: a pass marks only a few
// cells of the board, and the loops over the marks (blockers, chains, clearing) skip the rest
// eight at a time. The marks are read as they stand at each call, so a loop may mark cells
// further on as it goes.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/codes.h"

namespace meriwen {

// Eight bytes read from memory as a word whose lowest byte is the first of them.
constexpr uint64_t toLittleEndian(uint64_t v) {
  if constexpr (std::endian::native == std::endian::little) return v;
  return __builtin_bswap64(v);
}

// The first cell from `n` to `last` whose mark is not `Mark::none`, or last + 1.
inline int nextMarked(const std::vector<Mark>& marks, int n, int last) {
  static_assert(sizeof(Mark) == 1 && static_cast<int>(Mark::none) == 0);
  const Mark* m = marks.data();
  while (n + 8 <= last + 1) {
    uint64_t eight = 0;
    std::memcpy(&eight, m + n, sizeof eight);
    // The first marked one of the eight, from the lowest byte of the word (the board's first
    // cell of them) up, without a test per cell.
    if (eight != 0) return n + std::countr_zero(toLittleEndian(eight)) / 8;
    n += 8;
  }
  while (n <= last && m[n] == Mark::none) ++n;
  return n;
}

}  // namespace meriwen

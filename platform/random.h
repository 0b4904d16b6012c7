// The one shared, reseedable random generator (xoshiro256**). The same seed gives the same
// numbers on every machine: ranges are drawn without the standard library's distributions.
#pragma once

#include <cstdint>

namespace plat {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { reseed(seed); }
  void reseed(uint64_t seed);
  uint64_t next();
  // A whole number in the closed range [a, b] (a > b swaps them).
  int64_t random(int64_t a, int64_t b);
  // A whole number in [1, n].
  int64_t random(int64_t n) { return random(1, n); }
  // A real number in [0, 1).
  double random();

 private:
  uint64_t s_[4];
};

}  // namespace plat

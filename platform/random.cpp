// xoshiro256** seeded through splitmix64; unbiased ranges by rejection.
#include "platform/random.h"

#include <utility>

namespace plat {

namespace {
// Spreads one 64-bit seed over four state words and draws numbers from them. Both random overloads
// here consume next, so one extra draw anywhere shifts the numbers that follow.
uint64_t splitmix(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::reseed(uint64_t seed) {
  uint64_t x = seed;
  for (uint64_t& s : s_) s = splitmix(x);
}

uint64_t Random::next() {
  const uint64_t result = rotl(s_[1] * 5, 7) * 9;
  const uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 45);
  return result;
}

int64_t Random::random(int64_t a, int64_t b) {
  if (a > b) std::swap(a, b);
  const uint64_t span = static_cast<uint64_t>(b) - static_cast<uint64_t>(a);
  // Here span + 1 would wrap to 0 and the modulo below would divide by zero.
  if (span == UINT64_MAX) return static_cast<int64_t>(next());
  const uint64_t n = span + 1;
  // For n = 6 the limit is UINT64_MAX - 3, a multiple of 6, so the top four values are redrawn.
  const uint64_t limit = UINT64_MAX - (UINT64_MAX % n);
  uint64_t r;
  do {
    r = next();
  } while (r >= limit);
  return a + static_cast<int64_t>(r % n);
}

double Random::random() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

}  // namespace plat

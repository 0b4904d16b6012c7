// Counting the heap allocations a benchmark makes: the benchmark program replaces the global
// operator new with one that counts (bench/allocations.cpp), so a benchmark reads the count
// before and after the work it measures. Only the benchmark program counts; the game and its
// tests allocate as usual.
#pragma once

#include <cstdint>

namespace bench_support {

// Allocations made through operator new since the program started (every thread).
uint64_t allocations();

}  // namespace bench_support

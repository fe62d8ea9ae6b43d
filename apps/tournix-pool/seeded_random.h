// seeded_random.h: a random source whose draws follow from its seed alone,
// the same on every machine and build (splitmix64, and a draw below n by
// rejection, so every value is equally likely).
#pragma once

#include <cstdint>

class SeededRandom {
 public:
  explicit SeededRandom(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  // A uniform integer from 0 to n - 1 (0 when n <= 0).
  int Below(int n) {
    if (n <= 0) return 0;
    const uint64_t range = static_cast<uint64_t>(n);
    const uint64_t limit = UINT64_MAX - UINT64_MAX % range;  // draws at or above are redrawn
    uint64_t x;
    do x = Next();
    while (x >= limit);
    return static_cast<int>(x % range);
  }

 private:
  uint64_t state_;
};

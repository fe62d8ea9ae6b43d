// outlook_vectors.h: the score vectors of the outlook's walks, 32 bytes of
// int16 or int32 lanes (GCC vector types), their reductions, and the count of
// scores above a value. Part of the engine behind outlook.h.
//
// The hot loops are cloned for AVX2 and plain SSE2, and every helper that
// passes a vector by value is always inlined, so the ABI note about AVX
// arguments does not apply (a helper that took or returned a vector without
// being inlined would break between the clones).
#pragma once

#pragma GCC diagnostic ignored "-Wpsabi"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

typedef int16_t Vec16 __attribute__((vector_size(32)));
typedef int32_t Vec32 __attribute__((vector_size(32)));

template <class Lane>
struct VecOf;
template <>
struct VecOf<int16_t> {
  using Vec = Vec16;
};
template <>
struct VecOf<int32_t> {
  using Vec = Vec32;
};

// Lane 0 of the result holds the maximum (the sum) of all lanes.
[[gnu::always_inline]] inline Vec16 AllMax(Vec16 v) {
  v = v > __builtin_shufflevector(v, v, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7)
          ? v
          : __builtin_shufflevector(v, v, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7);
  Vec16 t = __builtin_shufflevector(v, v, 4, 5, 6, 7, 0, 1, 2, 3, 12, 13, 14, 15, 8, 9, 10, 11);
  v = v > t ? v : t;
  t = __builtin_shufflevector(v, v, 2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13);
  v = v > t ? v : t;
  t = __builtin_shufflevector(v, v, 1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
  return v > t ? v : t;
}
[[gnu::always_inline]] inline Vec16 AllSum(Vec16 v) {
  v += __builtin_shufflevector(v, v, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7);
  v += __builtin_shufflevector(v, v, 4, 5, 6, 7, 0, 1, 2, 3, 12, 13, 14, 15, 8, 9, 10, 11);
  v += __builtin_shufflevector(v, v, 2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13);
  return v + __builtin_shufflevector(v, v, 1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
}
[[gnu::always_inline]] inline Vec32 AllMax(Vec32 v) {
  Vec32 t = __builtin_shufflevector(v, v, 4, 5, 6, 7, 0, 1, 2, 3);
  v = v > t ? v : t;
  t = __builtin_shufflevector(v, v, 2, 3, 0, 1, 6, 7, 4, 5);
  v = v > t ? v : t;
  t = __builtin_shufflevector(v, v, 1, 0, 3, 2, 5, 4, 7, 6);
  return v > t ? v : t;
}
[[gnu::always_inline]] inline Vec32 AllSum(Vec32 v) {
  v += __builtin_shufflevector(v, v, 4, 5, 6, 7, 0, 1, 2, 3);
  v += __builtin_shufflevector(v, v, 2, 3, 0, 1, 6, 7, 4, 5);
  return v + __builtin_shufflevector(v, v, 1, 0, 3, 2, 5, 4, 7, 6);
}

// Bit l set where lane l of a comparison's result is true (all ones): the
// lanes' top bits gathered by one multiply per 64-bit word.
[[gnu::always_inline]] inline uint32_t LaneMask(Vec16 v) {
  uint64_t w[4];
  std::memcpy(w, &v, sizeof w);
  uint32_t mask = 0;
  for (int i = 0; i < 4; ++i)
    mask |= static_cast<uint32_t>(((w[i] & 0x0001000100010001ULL) * 0x0001000200040008ULL) >> 48)
            << (4 * i);
  return mask;
}
[[gnu::always_inline]] inline uint32_t LaneMask(Vec32 v) {
  uint64_t w[4];
  std::memcpy(w, &v, sizeof w);
  uint32_t mask = 0;
  for (int i = 0; i < 4; ++i)
    mask |= static_cast<uint32_t>(((w[i] & 0x0000000100000001ULL) * 0x0000000100000002ULL) >> 32)
            << (2 * i);
  return mask;
}

// Loads, stores and fills of the vectors of one lane type.
template <class Lane>
struct Lanes {
  using Vec = typename VecOf<Lane>::Vec;
  static constexpr int kCount = 32 / sizeof(Lane);
  [[gnu::always_inline]] static Vec Load(const Lane* p) {
    Vec v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }
  [[gnu::always_inline]] static void Store(Lane* p, Vec v) { std::memcpy(p, &v, sizeof v); }
  [[gnu::always_inline]] static Vec Splat(Lane x) { return Vec{} + x; }
  [[gnu::always_inline]] static Vec Max(Vec a, Vec b) { return a > b ? a : b; }
};

// How many of a set of scores lie strictly above a value: a histogram when
// the scores span a small range, else a sorted copy.
template <class Lane>
struct ScoresAbove {
  std::vector<int32_t> above;  // histogram: by score - low, the count above it
  std::vector<Lane> sorted;
  Lane low = 0, high = 0;
  int count = 0;
  bool histogram = true;
  void Build(const Lane* scores, int n) {
    count = n;
    low = *std::min_element(scores, scores + n);
    high = *std::max_element(scores, scores + n);
    const int64_t range = int64_t{high} - low;
    histogram = range <= 4 * int64_t{n} + 256;
    if (histogram) {
      above.assign(range + 1, 0);
      for (int i = 0; i < n; ++i) ++above[scores[i] - low];
      int32_t sum = 0;
      for (int64_t x = range; x >= 0; --x) {
        const int32_t at = above[x];
        above[x] = sum;
        sum += at;
      }
    } else {
      sorted.assign(scores, scores + n);
      std::sort(sorted.begin(), sorted.end());
    }
  }
  int32_t Count(Lane x) const {
    if (x < low) return count;
    if (x >= high) return 0;
    if (histogram) return above[x - low];
    return static_cast<int32_t>(sorted.end() - std::upper_bound(sorted.begin(), sorted.end(), x));
  }
};

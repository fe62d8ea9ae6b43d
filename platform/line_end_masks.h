// line_end_masks.h: where the line ends and Ctrl-Zs of 64 bytes of a text
// file lie, as three bit masks, for the readers that split large blocks of
// TOURNIX.DAT into lines a word at a time.
#pragma once

#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

struct LineEndMasks {
  uint64_t cr = 0;  // bit i for byte i
  uint64_t lf = 0;
  uint64_t ctrl_z = 0;
};

// The masks of the 64 bytes at p (all of them readable).
inline LineEndMasks MasksOf(const char* p) {
  constexpr char kCtrlZ = 26;
  LineEndMasks m;
#if defined(__SSE2__)
  auto mask = [p](int i, char byte) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    return uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(byte)))))
           << (16 * i);
  };
  m.cr = mask(0, '\r') | mask(1, '\r') | mask(2, '\r') | mask(3, '\r');
  m.lf = mask(0, '\n') | mask(1, '\n') | mask(2, '\n') | mask(3, '\n');
  m.ctrl_z = mask(0, kCtrlZ) | mask(1, kCtrlZ) | mask(2, kCtrlZ) | mask(3, kCtrlZ);
#else
  for (int i = 0; i < 64; ++i) {
    m.cr |= uint64_t(p[i] == '\r') << i;
    m.lf |= uint64_t(p[i] == '\n') << i;
    m.ctrl_z |= uint64_t(p[i] == kCtrlZ) << i;
  }
#endif
  return m;
}

// line_splitter.h: the DOS line rules, once, for every reader of a text
// file: CR, CR LF or a lone LF end a line, and the first Ctrl-Z ends the
// text. FindLineEnd serves the readers that go a line at a time;
// WalkLineEnds the readers that split large blocks a word at a time, with
// the line ends and Ctrl-Zs of 64 bytes as bit masks.
#pragma once

#include <cstddef>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

constexpr char kCtrlZ = 26;  // ends a text file, as on DOS

// A byte that ends a line (CR, LF) or the text (Ctrl-Z).
inline bool EndsLine(char c) { return c == '\r' || c == '\n' || c == kCtrlZ; }

// Where the first byte of data[0, n) that ends a line or the text lies, or n.
inline size_t FindLineEnd(const char* data, size_t n) {
  size_t i = 0;
  while (i < n && !EndsLine(data[i])) ++i;
  return i;
}

struct LineEndMasks {
  uint64_t cr = 0;  // bit i for byte i
  uint64_t lf = 0;
  uint64_t ctrl_z = 0;
};

// The masks of the 64 bytes at p (all of them readable).
inline LineEndMasks MasksOf(const char* p) {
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

// Walks the line ends of data[0, limit) in order: `on_end(q, next)` for a
// line end at q whose next line starts at `next` (q + 2 after CR LF, else
// q + 1). `cr_before`: the byte before `data` is a CR, so an LF first is
// part of its line end and ends no line. `more()` is asked before each 64
// bytes; false stops the walk there. Returns where the first Ctrl-Z lies
// (nothing after it is walked), else `limit` (also when `more` stopped it).
// 64 bytes from every 64th byte before `limit` must be readable, and the
// byte after a CR at q < limit; those past the data must not be line ends
// for `next` to be within it.
template <typename More, typename OnEnd>
inline size_t WalkLineEnds(const char* data, size_t limit, bool cr_before, More&& more,
                           OnEnd&& on_end) {
  uint64_t cr_carry = cr_before ? 1 : 0;  // the last byte of the 64 before was CR
  for (size_t at = 0; at < limit && more(); at += 64) {
    const LineEndMasks m = MasksOf(data + at);
    const size_t left = limit - at;
    if (left > 64 && m.ctrl_z == 0 && m.lf == ((m.cr << 1) | cr_carry) &&
        (m.cr >> 63 == 0 || data[at + 64] == '\n')) {
      // Every line end here is CR LF, as the program writes them: each CR
      // ends a line and the next starts after its LF.
      cr_carry = m.cr >> 63;
      for (uint64_t ends = m.cr; ends != 0; ends &= ends - 1) {
        const size_t q = at + static_cast<size_t>(__builtin_ctzll(ends));
        on_end(q, q + 2);
      }
      continue;
    }
    const uint64_t valid = left >= 64 ? ~uint64_t{0} : (uint64_t{1} << left) - 1;
    // An LF right after a CR belongs to the CR's line end.
    const uint64_t lf_after_cr = m.lf & ((m.cr << 1) | cr_carry);
    uint64_t ends = (m.cr | (m.lf & ~lf_after_cr)) & valid;
    cr_carry = m.cr >> 63;
    const uint64_t z = m.ctrl_z & valid;
    if (z != 0) ends &= z - 1;  // nothing at or after the first Ctrl-Z
    // The CRs whose LF follows: their next line starts a byte later. The
    // next 64 bytes' first byte is readable (slack, or the byte not yet
    // looked at).
    const uint64_t cr_lf = m.cr & ((m.lf >> 1) | (uint64_t{data[at + 64] == '\n'} << 63));
    for (; ends != 0; ends &= ends - 1) {
      const unsigned bit = static_cast<unsigned>(__builtin_ctzll(ends));
      const size_t q = at + bit;
      on_end(q, q + 1 + static_cast<size_t>((cr_lf >> bit) & 1));
    }
    if (z != 0) return at + static_cast<size_t>(__builtin_ctzll(z));
  }
  return limit;
}

// UTF-8 character boundaries, for cuts and for erasing the last character.
#include "platform/utf8.h"

// After a return of 0, cp is not to be used: an empty text leaves it untouched, and a sequence
// that breaks off leaves a partial value.
size_t DecodeUtf8(std::string_view s, char32_t& cp) {
  if (s.empty()) return 0;
  auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b0 = byte(0);
  size_t length;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  } else if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    cp = b0 & 0x0F;
    // E0 9F BF would decode to U+07FF, which fits in two bytes, so the second byte after E0 starts
    // at A0.
    if (b0 == 0xE0) low = 0xA0;
    if (b0 == 0xED) high = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    cp = b0 & 0x07;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (s.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    const unsigned char b = byte(i);
    if (i == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xBF)) return 0;
    // E2 82 AC goes 0x02, 0x82, 0x20AC, six bits a byte.
    cp = (cp << 6) | (b & 0x3F);
  }
  return length;
}

size_t Utf8SequenceLength(std::string_view s) {
  char32_t cp;
  return DecodeUtf8(s, cp);
}

namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

size_t Utf8CutLength(std::string_view s, size_t max) {
  if (max >= s.size()) return s.size();
  // A character crossing the cut begins at most three bytes before it.
  size_t start = max;
  while (start > 0 && max - start < 3 && IsContinuation(s[start])) --start;
  // For "a", E2 82 AC and max 2, start steps back to 1 and 1 + 3 > 2, so the cut is 1. An invalid
  // sequence has length 0 and leaves the cut at max.
  size_t length = Utf8SequenceLength(s.substr(start));
  return start < max && start + length > max ? start : max;
}

size_t Utf8LastCharLength(std::string_view s) {
  if (s.empty()) return 0;
  size_t start = s.size() - 1;
  while (start > 0 && s.size() - start < 4 && IsContinuation(s[start])) --start;
  // The sequence must reach exactly to the end; otherwise the last byte stands alone.
  if (Utf8SequenceLength(s.substr(start)) == s.size() - start) return s.size() - start;
  return 1;
}

/*
 * Runs its tests in a fixed order and returns at the first one that fails, so a text with several
 * faults reports just the earliest.
 */
#include "pool/typed_text.h"

namespace {

// True for well-formed UTF-8 without overlong forms or surrogates.
bool IsUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int extra;
    unsigned min;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, min = 0x10000;
    } else {
      return false;
    }
    // i + extra is the last byte of the sequence. Without this test a text cut inside a character
    // would be read past its end.
    if (i + extra >= s.size()) return false;
    // Keeps the lead byte's payload bits: the mask is 0x1F, 0x0F or 0x07 for one, two or three
    // bytes to follow.
    unsigned code = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      code = (code << 6) | (cc & 0x3F);
    }
    // The minimum catches overlong forms: C0 80 decodes to 0, below 0x80.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

bool HasControl(std::string_view s) {
  for (unsigned char c : s) {
    if (c < 32 || c == 127) return true;
  }
  return false;
}

}  // namespace

TypedTextFault CheckTypedText(std::string_view text, size_t max_bytes) {
  // An empty text counts as blank too, but a lone tab passes here and ends as kControl.
  if (text.find_first_not_of(' ') == std::string_view::npos) return TypedTextFault::kBlank;
  if (!IsUtf8(text)) return TypedTextFault::kNotUtf8;
  if (HasControl(text)) return TypedTextFault::kControl;
  if (text.size() > max_bytes) return TypedTextFault::kTooLong;
  return TypedTextFault::kNone;
}

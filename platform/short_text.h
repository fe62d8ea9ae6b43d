// short_text.h: texts of at most 24 bytes held in three machine words, so
// that team names can be compared, hashed and padded without a loop or a
// call. A million entries hold 63 million picks.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

// The first n bytes of each word set, in memory order, for n = 0..24.
inline const std::array<std::array<uint64_t, 3>, 25> kShortTextMasks = [] {
  std::array<std::array<uint64_t, 3>, 25> masks{};
  for (size_t n = 0; n < masks.size(); ++n) {
    unsigned char bytes[24] = {};
    std::memset(bytes, 0xFF, n);
    std::memcpy(masks[n].data(), bytes, sizeof bytes);
  }
  return masks;
}();

// Separate words rather than an array, so that they stay in registers.
struct ShortText {
  static constexpr size_t kMaxLength = 24;

  uint64_t word0 = 0, word1 = 0, word2 = 0;  // the bytes in memory order, zero after the text
  uint64_t length = 0;

  // `text` (at most 24 bytes), from memory that can be read for 24 bytes
  // from text.data() on, as the lines of a LineSpan can.
  static ShortText Load(std::string_view text) {
    const auto& mask = kShortTextMasks[text.size()];
    ShortText t;
    std::memcpy(&t.word0, text.data(), 8);
    std::memcpy(&t.word1, text.data() + 8, 8);
    std::memcpy(&t.word2, text.data() + 16, 8);
    t.word0 &= mask[0];
    t.word1 &= mask[1];
    t.word2 &= mask[2];
    t.length = text.size();
    return t;
  }

  // `text` (at most 24 bytes) from any memory.
  static ShortText Copy(std::string_view text) {
    char bytes[kMaxLength] = {};
    text = text.substr(0, kMaxLength);
    std::memcpy(bytes, text.data(), text.size());
    return Load(std::string_view(bytes, text.size()));
  }

  friend bool operator==(const ShortText& a, const ShortText& b) {
    return ((a.word0 ^ b.word0) | (a.word1 ^ b.word1) | (a.word2 ^ b.word2) |
            (a.length ^ b.length)) == 0;
  }

  // Mixes the first 16 bytes and the length, enough to tell team names apart.
  uint64_t Hash() const {
    return (word0 * 0x9E3779B97F4A7C15ull) ^ (word1 * 0xC2B2AE3D27D4EB4Full) ^ (length << 56);
  }
};

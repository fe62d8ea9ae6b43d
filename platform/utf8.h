// utf8.h: where UTF-8 characters begin and end in a text of bytes.
#pragma once

#include <cstddef>
#include <string_view>

// Length of the valid UTF-8 sequence at the start of `s` (1 to 4); 0 when the
// bytes there are not one (overlong forms, surrogates and values past
// U+10FFFF included).
size_t Utf8SequenceLength(std::string_view s);
// The same, with the code point of that sequence in `cp`.
size_t DecodeUtf8(std::string_view s, char32_t& cp);

// The longest start of `s` of at most `max` bytes that does not end inside a
// valid UTF-8 character of `s`.
size_t Utf8CutLength(std::string_view s, size_t max);

// Bytes of the last character of `s`: the whole UTF-8 sequence it ends with,
// else its last byte; 0 when `s` is empty.
size_t Utf8LastCharLength(std::string_view s);

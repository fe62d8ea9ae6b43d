// text.h: strings of a fixed maximum length and the few pure string functions
// that the rest of tournix shares (letter case, decimal text, the first word
// of a line and the integer it spells). Plain bytes: no locale, no I/O.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A string that keeps at most N bytes: a longer value keeps its first N.
template <size_t N>
class BoundedString {
 public:
  static constexpr size_t kMaxLength = N;
  BoundedString() = default;
  BoundedString(std::string_view s) : text_(s.substr(0, N)) {}
  BoundedString(const char* s) : BoundedString(std::string_view(s)) {}
  BoundedString(const std::string& s) : BoundedString(std::string_view(s)) {}
  template <size_t M>
  BoundedString(const BoundedString<M>& other)
      : BoundedString(std::string_view(other.str())) {}

  const std::string& str() const { return text_; }
  operator const std::string&() const { return text_; }
  operator std::string_view() const { return text_; }
  size_t size() const { return text_.size(); }
  bool empty() const { return text_.empty(); }
  char operator[](size_t i) const { return text_[i]; }

  friend bool operator==(const BoundedString& a, const BoundedString& b) {
    return a.text_ == b.text_;
  }
  friend bool operator==(const BoundedString& a, std::string_view b) {
    return a.text_ == b;
  }

 private:
  std::string text_;
};

// A line of text, as the console reads and keeps it, holds at most this many
// characters; longer lines keep their first kMaxLineLength.
inline constexpr size_t kMaxLineLength = 255;
// The console's line editor takes at most this many typed bytes.
inline constexpr size_t kMaxTypedLength = 126;
using LongString = BoundedString<kMaxLineLength>;  // every string without a smaller limit

// Upper-cases "a" to "z" only.
char UpCase(char c);
std::string UpCaseString(std::string_view s);

// The decimal text of n in the fewest digits, "-" when negative.
std::string IntText(long long n);

// Parses the first word of `line` as a signed 16-bit integer (as read
// integer does). Returns false when the word is not such a number; an empty
// or blank line gives 0 and true.
bool ParseInteger(std::string_view line, int16_t& value);
// The first word of `text` after blanks and control characters; empty when
// there is none.
std::string_view FirstWord(std::string_view text);

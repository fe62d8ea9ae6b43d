// Pure string functions.
#include "platform/text.h"

char UpCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpCaseString(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = UpCase(c);
  return out;
}

std::string IntText(long long n) { return std::to_string(n); }

// The result points into the storage behind text and is valid only as long as that is. Bytes from
// 128 up count as word characters, hence the unsigned casts.
std::string_view FirstWord(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && static_cast<unsigned char>(text[start]) <= ' ') ++start;
  size_t end = start;
  while (end < text.size() && static_cast<unsigned char>(text[end]) > ' ') ++end;
  return text.substr(start, end - start);
}

// value is left untouched when the result is false.
bool ParseInteger(std::string_view line, int16_t& value) {
  std::string_view word = FirstWord(line);
  if (word.empty()) {
    value = 0;
    return true;
  }
  if (word.size() > 32) return false;
  size_t i = 0;
  bool negative = false;
  if (word[0] == '+' || word[0] == '-') {
    negative = word[0] == '-';
    i = 1;
  }
  if (i == word.size()) return false;
  long n = 0;
  for (; i < word.size(); ++i) {
    if (word[i] < '0' || word[i] > '9') return false;
    n = n * 10 + (word[i] - '0');
    // Stopping here keeps n from overflowing on long digit strings. 32768 itself must pass for
    // "-32768"; without the minus the range check below refuses it.
    if (n > 32768) return false;
  }
  if (negative) n = -n;
  if (n < -32768 || n > 32767) return false;
  value = static_cast<int16_t>(n);
  return true;
}

// Laying text out for the terminal: substitutes for control bytes and for
// bytes that are not characters, UTF-8 characters as single cells.
#include "platform/terminal_text.h"

#include <langinfo.h>

#include <algorithm>
#include <cwchar>

#include "platform/terminal.h"
#include "platform/utf8.h"

namespace {

// cp must be a valid code point, as nothing is checked here. U+00E9 takes the two-byte form: 0xC0
// | 3 gives C3 and 0x80 | 0x29 gives A9.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

struct Range {
  char32_t first, last;
};

bool InRanges(char32_t c, const Range* begin, const Range* end) {
  for (const Range* r = begin; r != end; ++r) {
    if (c >= r->first && c <= r->last) return true;
  }
  return false;
}

// Blocks of combining marks that terminals draw on the character before.
constexpr Range kCombiningMarks[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A},
    {0x064B, 0x065F}, {0x0E31, 0x0E3A}, {0x0E47, 0x0E4E}, {0x1AB0, 0x1AFF},
    {0x1DC0, 0x1DFF}, {0x20D0, 0x20FF}, {0xFE20, 0xFE2F},
};

// East Asian scripts whose characters every terminal draws two columns wide.
constexpr Range kEastAsianWide[] = {
    {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF}, {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
    {0xFE30, 0xFE4F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x20000, 0x3FFFD},
};

}  // namespace

// Works in two passes: the first cuts the bytes into pieces, the second sets their columns. No
// piece is wider than the bytes it covers, which keeps its column at or below first_byte.
std::vector<TextPiece> LayOutText(std::string_view text, bool utf8, int (*char_width)(char32_t)) {
  std::vector<TextPiece> pieces;
  bool marks_allowed = false;  // the last piece is a character a mark may join
  size_t i = 0;
  while (i < text.size()) {
    // Plain char may be signed; without the cast, bytes from 128 up would be negative and pass for
    // ASCII.
    unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      bool control = b < 32 || b == 127;
      pieces.push_back({std::u32string(1, control ? kSubstitute : char32_t{b}), 1, i});
      marks_allowed = !control;
      ++i;
      continue;
    }
    char32_t cp = 0;
    size_t length = utf8 ? DecodeUtf8(text.substr(i), cp) : 0;
    // Only one byte is skipped, so decoding starts afresh at the next: E2 82 ( gives two '?' and
    // keeps the '('.
    if (length == 0) {
      pieces.push_back({std::u32string(1, kSubstitute), 1, i});
      marks_allowed = false;
      ++i;
      continue;
    }
    int width = cp < 0xA0 ? -1 : char_width(cp);  // C1 controls are controls too
    // chars counts the base character too, so the fourth mark still joins at size 4 and the fifth
    // is refused at size 5. That one becomes '?', and further marks do too until a character is
    // shown again.
    if (width == 0 && marks_allowed && pieces.back().chars.size() <= kMaxMarks) {
      pieces.back().chars += cp;
    } else if (width == 1 || width == 2) {
      pieces.push_back({std::u32string(1, cp), width, i});
      marks_allowed = true;
    } else {
      pieces.push_back({std::u32string(1, kSubstitute), 1, i});
      marks_allowed = false;
    }
    i += length;
  }
  int column = 0;
  int blanks = 0;  // blanks just before
  for (TextPiece& piece : pieces) {
    bool blank = piece.chars == U" ";
    // In "é  x" the x would follow at column 3, but its first byte is 4, so it moves to column 4.
    if (!blank && blanks >= 2) column = std::max(column, static_cast<int>(piece.first_byte));
    piece.column = column;
    column += piece.width;
    blanks = blank ? blanks + 1 : 0;
  }
  return pieces;
}

int TerminalCharWidth(char32_t c) {
  if (c < 0xA0) return c >= 0x20 && c < 0x7F ? 1 : -1;
  // The table is asked before wcwidth, so these marks join whatever the locale says; other
  // characters of width 0 end as -1.
  if (InRanges(c, std::begin(kCombiningMarks), std::end(kCombiningMarks))) return 0;
  int width = ::wcwidth(static_cast<wchar_t>(c));
  if (width == 1) return 1;
  if (width == 2 && InRanges(c, std::begin(kEastAsianWide), std::end(kEastAsianWide))) return 2;
  return -1;
}

// A program starts in the C locale, so this tells the user's character set only after setlocale
// has been called.
bool LocaleIsUtf8() {
  std::string_view codeset = nl_langinfo(CODESET);
  return codeset == "UTF-8" || codeset == "utf8";
}

// Columns are not used: a gap that LayOutText left before a piece is not filled with blanks.
std::string PiecesText(const std::vector<TextPiece>& pieces) {
  std::string out;
  for (const TextPiece& piece : pieces) {
    for (char32_t c : piece.chars) AppendUtf8(out, c);
  }
  return out;
}

std::string PrintableText(std::string_view text) {
  return PiecesText(LayOutText(text, LocaleIsUtf8(), TerminalCharWidth));
}

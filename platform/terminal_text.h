// terminal_text.h: what the terminal driver sends for a row of the screen
// model. Control bytes never reach the terminal; UTF-8 characters are shown
// as one character each; anything doubtful is shown as '?'. No curses here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

constexpr char32_t kSubstitute = U'?';

// One piece of a row as the terminal draws it.
struct TextPiece {
  std::u32string chars;   // a character and the combining marks drawn on it
  int width = 1;          // terminal columns: 1 or 2
  size_t first_byte = 0;  // where the piece starts in the laid-out text
  int column = 0;         // terminal column it is drawn at, from 0
};

// Lays `text` out as pieces, in order, covering every byte. Each control
// byte (below 32, 127) and each byte >= 128 that does not begin a valid UTF-8
// character (every byte >= 128 when `utf8` is false) is a '?' of its own; a
// C1 control (U+0080..U+009F) is one '?'; any other character is one piece as
// `char_width` gives it: 1 or 2 columns, 0 to join the piece before it as a
// combining mark (at most kMaxMarks of them), or below 0 to be one '?'. The pieces never take more
// columns than the text has bytes, so a row of the model always fits its 80 columns.
// Pieces follow each other, except that one after two or more blanks is
// drawn at the column of its first byte: a character of several bytes takes
// fewer columns than bytes, and the text placed further along the row (the
// second team of a game, a listing's second column) still lines up.
std::vector<TextPiece> LayOutText(std::string_view text, bool utf8, int (*char_width)(char32_t));
constexpr size_t kMaxMarks = 4;

// Columns a terminal gives `c`: 1 or 2, 0 for a combining mark, -1 for a
// character not to be shown as it is (controls, invisible formatting
// characters, and double-width characters outside the East Asian scripts,
// whose width terminals disagree on). Follows the locale's character widths.
int TerminalCharWidth(char32_t c);

// True when the locale's character set (LC_CTYPE) is UTF-8.
bool LocaleIsUtf8();

// The pieces as UTF-8 text.
std::string PiecesText(const std::vector<TextPiece>& pieces);

// `text` safe to send to a terminal: each control byte, and each byte that is
// not part of a printable character of the locale's UTF-8, replaced by '?'.
std::string PrintableText(std::string_view text);

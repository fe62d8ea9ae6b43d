// The screen model and the console operations that write into it and read
// keys through the installed backend.
#include <cstring>

#include "platform/errors.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "platform/utf8.h"

namespace {

// Keeps one global 80x25 cell grid with its cursor and current attribute, and writes all console
// output into it. Text passes byte by byte from Write through PutChar, which stores cells, wraps
// and scrolls. Nothing reaches a display until ReadKey hands the grid to the installed backend and
// then asks it for a key. ReadLine and ReadInteger build on ReadKey, so a backend must be
// installed before they are called.
ScreenModel g_screen;
ConsoleBackend* g_backend = nullptr;

void ScrollUp() {
  // Source and destination overlap by 23 rows, hence memmove.
  std::memmove(&g_screen.cells[0], &g_screen.cells[1],
               sizeof(g_screen.cells[0]) * (kScreenRows - 1));
  for (auto& cell : g_screen.cells[kScreenRows - 1]) cell = {' ', g_screen.attr};
}

void LineFeed() {
  if (g_screen.row == kScreenRows) {
    ScrollUp();
  } else {
    ++g_screen.row;
  }
}

void PutChar(unsigned char c) {
  switch (c) {
    case 7:
      if (g_backend) g_backend->Bell();
      return;
    case 10:
      LineFeed();
      return;
    case 13:
      g_screen.column = 1;
      return;
    default:
      break;
  }
  g_screen.cells[g_screen.row - 1][g_screen.column - 1] = {c, g_screen.attr};
  // The wrap happens as soon as column 80 is filled, not at the next character: 80 bytes from
  // column 1 of row 1 leave the cursor at column 1 of row 2, and a full row 25 scrolls at once.
  if (g_screen.column == kScreenColumns) {
    g_screen.column = 1;
    LineFeed();
  } else {
    ++g_screen.column;
  }
}

// The line editor's erasure of one cell: back a column, a blank, back again.
void EraseCell() {
  if (g_screen.column > 1) --g_screen.column;
  PutChar(' ');
  // PutChar moved the cursor one to the right, so it steps back onto the blanked cell.
  if (g_screen.column > 1) --g_screen.column;
}

// Erases the last character typed, every byte of it.
void EraseLastChar(std::string& typed) {
  // Each byte was echoed into its own cell, so a two-byte character takes two rounds.
  for (size_t n = Utf8LastCharLength(typed); n > 0; --n) {
    typed.pop_back();
    EraseCell();
  }
}

}  // namespace

std::string ScreenModel::Row(int r) const {
  std::string text(kScreenColumns, ' ');
  for (int c = 0; c < kScreenColumns; ++c) text[c] = static_cast<char>(cells[r - 1][c].ch);
  return text;
}

void SetConsoleBackend(ConsoleBackend* backend) { g_backend = backend; }
ConsoleBackend* GetConsoleBackend() { return g_backend; }
ScreenModel& Screen() { return g_screen; }

void ResetScreen(uint8_t attr) {
  // Set before ClrScr, which fills the blanks with the current attribute.
  g_screen.attr = attr;
  ClrScr();
}

void TextColor(int colour) {
  // Replaces the low four bits only: 0x4F with colour 14 becomes 0x4E.
  g_screen.attr = static_cast<uint8_t>((g_screen.attr & 0xF0) | (colour & 0x0F));
}
void TextBackground(int colour) {
  // Three bits are kept and bit 7 is cleared: 0x07 with colour 4 becomes 0x47.
  g_screen.attr = static_cast<uint8_t>((g_screen.attr & 0x0F) | ((colour & 0x07) << 4));
}

void ClrScr() {
  for (auto& row : g_screen.cells)
    for (auto& cell : row) cell = {' ', g_screen.attr};
  g_screen.column = 1;
  g_screen.row = 1;
}

void GotoXY(int column, int row) {
  // PutChar and ClrEol index the cells from the cursor without a check of their own.
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) return;
  g_screen.column = column;
  g_screen.row = row;
}

void ClrEol() {
  for (int c = g_screen.column; c <= kScreenColumns; ++c)
    g_screen.cells[g_screen.row - 1][c - 1] = {' ', g_screen.attr};
}

int WhereX() { return g_screen.column; }
int WhereY() { return g_screen.row; }

void Write(std::string_view text) {
  for (char c : text) PutChar(static_cast<unsigned char>(c));
}
void Write(long long n) { Write(IntText(n)); }
void WriteLn(std::string_view text) {
  Write(text);
  PutChar('\r');
  PutChar('\n');
}
void WriteLn(long long n) { WriteLn(IntText(n)); }

int ReadKey() {
  if (!g_backend) throw RuntimeError::Io(kReadError, "console");
  g_backend->Present(g_screen);
  return g_backend->ReadKeyCode();
}

std::string ReadLine(size_t maxLength) {
  std::string typed;
  for (;;) {
    int key = ReadKey();
    if (key == 0) {  // a key without a character: drop its scan code too
      // Left unread, the scan code would be typed as text: 72, for the up arrow, is also 'H'.
      ReadKey();
      continue;
    }
    if (key == kEnter || key == '\n') break;
    if (key == kBackspace || key == 127) {
      EraseLastChar(typed);
      continue;
    }
    if (key == kEsc) {
      while (!typed.empty()) EraseLastChar(typed);
      continue;
    }
    if (key < 32) continue;
    // Tested after the editing keys, so Enter, Backspace and ESC still work on a full line.
    if (typed.size() >= kMaxTypedLength) continue;
    typed.push_back(static_cast<char>(key));
    PutChar(static_cast<unsigned char>(key));
  }
  WriteLn();
  // The cut never keeps part of a character.
  if (typed.size() > maxLength) typed.resize(Utf8CutLength(typed, maxLength));
  return typed;
}

int16_t ReadInteger() {
  for (;;) {
    std::string line = ReadLine(kMaxLineLength);
    // A blank line asks again instead of counting as a bad number.
    if (FirstWord(line).empty()) continue;
    int16_t value = 0;
    if (!ParseInteger(line, value)) throw RuntimeError::Io(kInvalidNumericFormat, "console");
    return value;
  }
}

std::vector<std::string> NonBlankScreenRows() {
  std::vector<std::string> rows;
  for (int r = 1; r <= kScreenRows; ++r) {
    std::string text = g_screen.Row(r);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // Blank rows between texts are dropped too, so positions in the result are not screen rows.
    if (!text.empty()) rows.push_back(text);
  }
  return rows;
}

// screen.h: the console. An 80x25 screen model with the rules of a DOS text
// console: writing wraps at column 80 and scrolls at row 25. Every screen of
// the program writes only into this model. A ConsoleBackend shows the model
// and supplies keys: the terminal driver (terminal.h) at run time, a scripted
// console in tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;
constexpr uint8_t kWhiteOnRed = 0x4F;  // DOS attribute: background 4, text 15

struct ScreenCell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
};

struct ScreenModel {
  ScreenCell cells[kScreenRows][kScreenColumns];
  int column = 1;  // cursor, 1-based
  int row = 1;
  uint8_t attr = 0x07;  // attribute of text written from now on
  // The text of row r (1-based), trailing blanks kept: 80 characters.
  std::string Row(int r) const;
};

// What shows the screen model and supplies keys.
class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;
  // Called before each key is read: the model is complete for the moment.
  virtual void Present(const ScreenModel& screen) = 0;
  // One byte of the key protocol: a character, or 0 followed on the next call
  // by a PC scan code. Blocks. May throw RuntimeError::Interrupted.
  virtual int ReadKeyCode() = 0;
  // Called while long work runs, between key reads, to show the model as it
  // is now (a progress row).
  virtual void Refresh(const ScreenModel& screen) { (void)screen; }
  // Character 7 was written.
  virtual void Bell() {}
  // True when the program's standard output is this console, so that a
  // report sent to standard output belongs on the screen.
  virtual bool StandardOutputIsConsole() const { return false; }
  // Drops the keys received and not yet read (see DropTypeAhead).
  virtual void DropPendingInput() {}
};

// Installs the backend that the console uses (not owned). Null: none.
void SetConsoleBackend(ConsoleBackend* backend);
ConsoleBackend* GetConsoleBackend();

// The screen model the console writes into.
ScreenModel& Screen();
// Blank screen, cursor home, the given attribute.
void ResetScreen(uint8_t attr = 0x07);

void TextColor(int colour);
void TextBackground(int colour);
void ClrScr();
void GotoXY(int column, int row);  // 1-based; out-of-range calls do nothing
void ClrEol();
int WhereX();
int WhereY();

// Writes at the cursor: wraps at column 80, scrolls at row 25. CR goes to
// column 1, LF down a row, character 7 rings the bell; every other byte,
// BS included, takes a cell (the terminal shows a control byte as '?').
void Write(std::string_view text);
void Write(long long n);
void WriteLn(std::string_view text = "");
void WriteLn(long long n);

constexpr int kEsc = 27;
constexpr int kEnter = 13;
constexpr int kBackspace = 8;

// One key, no echo (see ConsoleBackend::ReadKeyCode).
int ReadKey();
// An echoed line ended by Enter; at most 126 bytes are typed. Backspace
// erases a character (a whole UTF-8 one), ESC the line, other control keys
// are ignored; at most maxLength bytes are returned, never part of a UTF-8
// character.
std::string ReadLine(size_t maxLength = kMaxLineLength);
// Read integer from the keyboard: lines are read until one holds a word;
// that word is the number and the rest of its line is dropped. A word that is
// not a number throws RuntimeError 106.
int16_t ReadInteger();

// Text of the screen rows that are not blank, trailing blanks removed, for
// repeating a fatal message after the terminal is restored.
std::vector<std::string> NonBlankScreenRows();

// terminal_keys.h: turning what the terminal sends into the console's key
// protocol (a character gives its byte; a key without a character gives 0 and
// then its PC scan code). No curses here: the driver names the keys that
// curses decoded from their escape sequences with the TerminalKey codes.
#pragma once

#include <deque>
#include <vector>

// Input units above the bytes 0..255: keys decoded from escape sequences.
enum TerminalKey : int {
  kKeyUp = 0x100,
  kKeyDown,
  kKeyLeft,
  kKeyRight,
  kKeyHome,
  kKeyEnd,
  kKeyPageUp,
  kKeyPageDown,
  kKeyInsert,
  kKeyDelete,
  kKeyBackTab,
  kKeyBackspace,
  kKeyEnter,
  kKeyF1,
  kKeyF12 = kKeyF1 + 11,
  kKeyUnknown,  // a key the program has no code for
};

constexpr int kCtrlC = 3;

struct DecodedKey {
  std::vector<int> codes;  // protocol bytes in order; empty when the key means nothing
  bool interrupt = false;  // Ctrl-C
};

// Takes one key off the front of `input` (units received and not yet
// decoded, oldest first) and gives its protocol codes. ESC directly followed
// by a letter is Alt+letter; "ESC O" and the final byte of a keypad key in
// application keypad mode (p..y, M, j..o, X) is its character (digits, Enter,
// operators); ESC directly followed by another unit is a
// sequence the terminal's description does not know and is dropped (an
// unfinished "ESC [" or "ESC O" sequence whole); ESC with nothing behind it is
// ESC. `input` must not be empty.
DecodedKey DecodeKey(std::deque<int>& input);

// The PC scan code of Alt with letter `ch` (either case); 0 when `ch` is not
// a letter.
int AltScanCode(int ch);

// Key decoding for the terminal driver.
#include "platform/terminal_keys.h"

#include <string_view>

namespace {

constexpr int kEscape = 27;

// Scan codes of the keys without a character.
int ScanCode(int key) {
  switch (key) {
    case kKeyUp: return 72;
    case kKeyDown: return 80;
    case kKeyLeft: return 75;
    case kKeyRight: return 77;
    case kKeyHome: return 71;
    case kKeyEnd: return 79;
    case kKeyPageUp: return 73;
    case kKeyPageDown: return 81;
    case kKeyInsert: return 82;
    case kKeyDelete: return 83;
    case kKeyBackTab: return 15;
    default: break;
  }
  if (key >= kKeyF1 && key < kKeyF1 + 10) return 59 + (key - kKeyF1);
  if (key == kKeyF1 + 10) return 133;  // F11
  if (key == kKeyF12) return 134;
  return 0;
}

// The character of a keypad key in application keypad mode, "ESC O" and
// then `final`; 0 when `final` is not such a key.
int KeypadCharacter(int final) {
  if (final >= 'p' && final <= 'y') return '0' + (final - 'p');
  switch (final) {
    case 'M': return 13;  // Enter
    case 'j': return '*';
    case 'k': return '+';
    case 'l': return ',';
    case 'm': return '-';
    case 'n': return '.';
    case 'o': return '/';
    case 'X': return '=';
    default: return 0;
  }
}

bool IsLetter(int ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }

// Drops the rest of an escape sequence whose introducer ("ESC [" or "ESC O")
// has been taken: parameter and intermediate bytes, then the final byte.
void DropSequence(std::deque<int>& input, bool control_sequence) {
  if (control_sequence) {
    while (!input.empty() && input.front() >= 0x20 && input.front() <= 0x3F) input.pop_front();
  }
  if (!input.empty() && input.front() >= 0x40 && input.front() <= 0x7E) input.pop_front();
}

DecodedKey AfterEscape(std::deque<int>& input) {
  if (input.empty()) return {{kEscape}};
  int next = input.front();
  // A second ESC or a Ctrl-C is a key of its own.
  if (next == kEscape || next == kCtrlC) return {{kEscape}};
  input.pop_front();
  if (next == '[') {
    DropSequence(input, true);
    return {};
  }
  if (next == 'O') {
    if (input.empty()) return {{0, AltScanCode('O')}};
    if (int ch = KeypadCharacter(input.front())) {
      input.pop_front();
      return {{ch}};
    }
    DropSequence(input, false);
    return {};
  }
  if (IsLetter(next)) return {{0, AltScanCode(next)}};
  return {};
}

}  // namespace

int AltScanCode(int ch) {
  // The PC keyboard's letter rows begin at scan codes 16, 30 and 44.
  static constexpr std::pair<std::string_view, int> kRows[] = {
      {"QWERTYUIOP", 16}, {"ASDFGHJKL", 30}, {"ZXCVBNM", 44}};
  if (!IsLetter(ch)) return 0;
  char upper = static_cast<char>(ch >= 'a' ? ch - 'a' + 'A' : ch);
  for (auto [letters, first] : kRows) {
    if (size_t k = letters.find(upper); k != std::string_view::npos) {
      return first + static_cast<int>(k);
    }
  }
  return 0;
}

DecodedKey DecodeKey(std::deque<int>& input) {
  int unit = input.front();
  input.pop_front();
  switch (unit) {
    case kCtrlC: return {{}, true};
    case 0: return {{0, 3}};  // Ctrl-@ has no character either
    case 127:
    case kKeyBackspace: return {{8}};
    case kKeyEnter: return {{13}};
    case kEscape: return AfterEscape(input);
    default: break;
  }
  if (unit >= 1 && unit <= 255) return {{unit}};
  if (int scan = ScanCode(unit)) return {{0, scan}};
  return {};
}

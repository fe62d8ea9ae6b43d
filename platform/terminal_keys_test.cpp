/*
 * Feeds raw units to the key decoder and compares the protocol codes that come out. The table
 * cases run a whole stream through DecodeAll, so they check what a key gives and also how many
 * units it takes: an 'x' behind a dropped sequence must still arrive as a key. AltScanCode is also
 * tested directly, with no ESC in front.
 */
#include "platform/terminal_keys.h"

#include <gtest/gtest.h>

namespace {

// Protocol codes are never negative, so -1 cannot be mistaken for a key.
constexpr int kInterrupt = -1;  // marks a Ctrl-C in the decoded stream

// Decodes every key of `units`, the codes one after another.
std::vector<int> DecodeAll(std::initializer_list<int> units) {
  std::deque<int> input(units);
  std::vector<int> codes;
  // DecodeKey must not get an empty queue; each call removes at least one unit, so the loop ends.
  while (!input.empty()) {
    DecodedKey key = DecodeKey(input);
    if (key.interrupt) codes.push_back(kInterrupt);
    codes.insert(codes.end(), key.codes.begin(), key.codes.end());
  }
  return codes;
}

struct KeyCase {
  const char* what;
  std::initializer_list<int> units;
  std::vector<int> codes;
};

TEST(TerminalKeysTest, DecodesKeysIntoTheKeyProtocol) {
  // In the unknown control sequence, ESC and '[' are taken, then '1', ';' and '5' as parameters
  // and 'A' as the final byte, which leaves only 'x'.
  const KeyCase kCases[] = {
      {"character", {'a', 'Z', '1'}, {'a', 'Z', '1'}},
      {"UTF-8 bytes pass", {0xC3, 0xA9}, {0xC3, 0xA9}},
      {"Enter", {13, kKeyEnter}, {13, 13}},
      {"Backspace", {8, 127, kKeyBackspace}, {8, 8, 8}},
      {"Ctrl-@ has no character", {0}, {0, 3}},
      {"arrows", {kKeyUp, kKeyDown, kKeyLeft, kKeyRight}, {0, 72, 0, 80, 0, 75, 0, 77}},
      {"Home End PgUp PgDn",
       {kKeyHome, kKeyEnd, kKeyPageUp, kKeyPageDown},
       {0, 71, 0, 79, 0, 73, 0, 81}},
      {"Ins Del Shift-Tab", {kKeyInsert, kKeyDelete, kKeyBackTab}, {0, 82, 0, 83, 0, 15}},
      {"F1 F10 F11 F12",
       {kKeyF1, kKeyF1 + 9, kKeyF1 + 10, kKeyF12},
       {0, 59, 0, 68, 0, 133, 0, 134}},
      {"unknown key", {kKeyUnknown, 'a'}, {'a'}},
      {"ESC alone", {27}, {27}},
      {"two ESCs", {27, 27}, {27, 27}},
      {"Alt+letter",
       {27, 'q', 27, 'P', 27, 'a', 27, 'L', 27, 'z', 27, 'm'},
       {0, 16, 0, 25, 0, 30, 0, 38, 0, 44, 0, 50}},
      {"Alt+O is not taken for a sequence", {27, 'O'}, {0, 24}},
      {"unknown control sequence dropped", {27, '[', '1', ';', '5', 'A', 'x'}, {'x'}},
      {"unknown keypad sequence dropped", {27, 'O', 'P', 'x'}, {'x'}},
      {"application keypad digits",
       {27, 'O', 'p', 27, 'O', 'q', 27, 'O', 'r', 27, 'O', 'w', 27, 'O', 'y'},
       {'0', '1', '2', '7', '9'}},
      {"application keypad Enter and operators",
       {27, 'O', 'M', 27, 'O', 'n', 27, 'O', 'l', 27, 'O', 'k', 27, 'O', 'm', 27, 'O', 'j', 27,
        'O', 'o'},
       {13, '.', ',', '+', '-', '*', '/'}},
      {"unfinished sequence dropped", {27, '[', '2', '0'}, {}},
      {"ESC before another key dropped", {27, '1', 27, kKeyUp, 'x'}, {'x'}},
      {"Ctrl-C", {'a', 3, 'b'}, {'a', kInterrupt, 'b'}},
      {"Ctrl-C after ESC", {27, 3}, {27, kInterrupt}},
  };
  for (const KeyCase& c : kCases) {
    EXPECT_EQ(DecodeAll(c.units), c.codes) << c.what;
  }
}

// P is tenth in the row that starts at 16, so 16 + 9 = 25; M is seventh in the row from 44, so 44
// + 6 = 50.
TEST(TerminalKeysTest, AltScanCodesFollowTheKeyboardRows) {
  EXPECT_EQ(AltScanCode('Q'), 16);
  EXPECT_EQ(AltScanCode('p'), 25);
  EXPECT_EQ(AltScanCode('A'), 30);
  EXPECT_EQ(AltScanCode('l'), 38);
  EXPECT_EQ(AltScanCode('Z'), 44);
  EXPECT_EQ(AltScanCode('m'), 50);
  for (int ch : std::initializer_list<int>{'1', '[', ' ', 0xE9})
    EXPECT_EQ(AltScanCode(ch), 0) << ch;
}

}  // namespace

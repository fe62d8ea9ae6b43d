#include "platform/errors.h"
#include "platform/screen.h"
#include "platform/terminal.h"
#include "platform/text.h"
#include "tests/test_util.h"

namespace {

class ScreenTest : public PoolTest {};

TEST_F(ScreenTest, WrapsAtColumn80AndScrollsAtRow25) {
  ClrScr();
  Write(std::string(80, 'a'));
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 2);
  for (int i = 2; i <= 25; ++i) WriteLn("row" + IntText(i));
  // 25 rows written after the first: the first row scrolled away.
  EXPECT_EQ(Screen().Row(1).substr(0, 4), "row2");
  EXPECT_EQ(WhereY(), 25);
  EXPECT_EQ(Screen().Row(25), std::string(80, ' '));
}

TEST_F(ScreenTest, GotoClearToEndAndColour) {
  ResetScreen(kWhiteOnRed);
  Write("hello world");
  GotoXY(6, 1);
  ClrEol();
  EXPECT_EQ(Screen().Row(1).substr(0, 12), "hello       ");
  EXPECT_EQ(Screen().cells[0][0].attr, kWhiteOnRed);
  GotoXY(81, 1);  // out of range: ignored
  EXPECT_EQ(WhereX(), 6);
}

TEST_F(ScreenTest, ReadLineEditing) {
  struct Case {
    const char* script;
    size_t max;
    std::string expected;
  };
  const Case cases[] = {
      {"abc\n", 255, "abc"},
      {"abx{BS}c\n", 255, "abc"},
      {"junk{ESC}ok\n", 255, "ok"},
      {"a{TAB}b{UP}c\n", 255, "abc"},  // control keys and keys without a character ignored
      {"abcdef\n", 3, "abc"},
      {"\n", 255, ""},
  };
  for (const Case& c : cases) {
    ScriptedConsole console(c.script);
    ClrScr();
    EXPECT_EQ(ReadLine(c.max), c.expected) << c.script;
  }
}

TEST_F(ScreenTest, ReadLineErasesAndCutsWholeUtf8Characters) {
  struct Case {
    const char* script;
    size_t max;
    std::string expected;
    std::string row;  // the echo left on the screen
  };
  const Case cases[] = {
      {"Caf\xc3\xa9{BS}e\n", 255, "Cafe", "Cafe"},
      {"\xe2\x82\xac{BS}\xe4\xb8\xad!{BS}{BS}x\n", 255, "x", "x"},
      {"M\xc3\xbcnster{ESC}ok\n", 255, "ok", "ok"},
      {"\xff{BS}a\n", 255, "a", "a"},                 // a byte that is no character
      {"Caf\xc3\xa9s\n", 4, "Caf", "Caf\xc3\xa9s"},  // the cut stops before the é
  };
  for (const Case& c : cases) {
    ScriptedConsole console(c.script);
    ClrScr();
    EXPECT_EQ(ReadLine(c.max), c.expected) << c.script;
    std::string row = Screen().Row(1);
    EXPECT_EQ(row.substr(0, row.find_last_not_of(' ') + 1), c.row) << c.script;
  }
}

TEST_F(ScreenTest, BackspaceByteTakesACellLikeOtherControlBytes) {
  // Written as a cell, it shows as '?' on the terminal instead of moving the
  // cursor back over the text before it.
  ClrScr();
  Write("Duke\bX\x01");
  EXPECT_EQ(Screen().Row(1).substr(0, 7), "Duke\bX\x01");
  EXPECT_EQ(WhereX(), 8);
  EXPECT_EQ(PrintableText(Screen().Row(1).substr(0, 7)), "Duke?X?");
}

TEST_F(ScreenTest, ReadLineTakesAtMost126TypedCharactersAndEchoes) {
  ScriptedConsole console(std::string(130, 'n') + "\n");
  ClrScr();
  Write("> ");
  EXPECT_EQ(ReadLine(255), std::string(126, 'n'));
  EXPECT_EQ(Screen().Row(1), "> " + std::string(78, 'n'));
  EXPECT_EQ(WhereY(), 3);
}

TEST_F(ScreenTest, ReadIntegerSkipsEmptyLinesAndFailsOnWords) {
  ScriptedConsole console("\n  \n 42 and more\nnine\n");
  EXPECT_EQ(ReadInteger(), 42);
  try {
    ReadInteger();
    FAIL();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.ExitStatus(), 106);
  }
}

TEST_F(ScreenTest, ScriptKeysWithoutCharacterGiveZeroThenScanCode) {
  EXPECT_EQ(ParseKeyScript("a{UP}{F1}{ALT-X}{ESC}\n{0x07}"),
            (std::vector<int>{'a', 0, 72, 0, 59, 0, 45, 27, 13, 7}));
}

}  // namespace

#include "platform/screen.h"
#include "platform/terminal.h"
#include "platform/terminal_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <random>


namespace {

// Widths as a UTF-8 terminal has them, for the characters the cases use.
int FakeWidth(char32_t c) {
  switch (c) {
    case U'\u4E2D': return 2;  // 中
    case U'\u0301': return 0;  // combining acute accent
    default: return 1;
  }
}

// Columns up to the end of the last piece; the pieces never overlap.
int TotalWidth(const std::vector<TextPiece>& pieces) {
  int end = 0;
  for (const TextPiece& piece : pieces) {
    EXPECT_GE(piece.column, end);
    end = piece.column + piece.width;
  }
  return end;
}

struct TextCase {
  const char* what;
  std::string_view text;
  bool utf8;
  const char* shown;
};

TEST(TerminalTextTest, ShowsControlBytesAndBrokenUtf8AsSubstitutes) {
  using namespace std::string_view_literals;
  const TextCase kCases[] = {
      {"plain", "abc  ", true, "abc  "},
      {"escape sequence", "\x1b]0;X\x07\x1b[31m", true,
       "?]0;X?"
       "?[31m"},
      {"NUL, DEL, tab", "\0\x7f\t"sv, true, "???"},
      {"UTF-8", "Caf\xc3\xa9", true, "Caf\xc3\xa9"},
      {"UTF-8 in a locale without it", "Caf\xc3\xa9", false, "Caf??"},
      {"bytes that begin nothing", "\xff\xfe\x80", true, "???"},
      {"cut character", "a\xc3", true, "a?"},
      {"cut character before ASCII", "\xe2\x82(", true,
       "?"
       "?("},
      {"overlong form", "\xc0\xaf", true, "??"},
      {"surrogate", "\xed\xa0\x80", true, "???"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", true, "????"},
      {"C1 control", "a\xc2\x85z", true, "a?z"},
      {"combining mark", "e\xcc\x81!", true, "e\xcc\x81!"},
      {"combining mark with nothing to join", "\xcc\x81x", true, "?x"},
      {"combining mark after a substitute", "\x1b\xcc\x81", true, "??"},
      {"double width", "\xe4\xb8\xad.", true, "\xe4\xb8\xad."},
  };
  for (const TextCase& c : kCases) {
    std::vector<TextPiece> pieces = LayOutText(c.text, c.utf8, FakeWidth);
    EXPECT_EQ(PiecesText(pieces), c.shown) << c.what;
  }
}

TEST(TerminalTextTest, PiecesMapBackToTheBytesTheyCameFrom) {
  // "Ca" "fé" then a double-width character, a mark, a control byte.
  std::vector<TextPiece> pieces = LayOutText(
      "Caf\xc3\xa9\xe4\xb8\xad"
      "e\xcc\x81\x1b",
      true, FakeWidth);
  std::vector<size_t> first_bytes;
  std::vector<int> widths;
  for (const TextPiece& piece : pieces) {
    first_bytes.push_back(piece.first_byte);
    widths.push_back(piece.width);
  }
  EXPECT_EQ(first_bytes, (std::vector<size_t>{0, 1, 2, 3, 5, 8, 11}));
  EXPECT_EQ(widths, (std::vector<int>{1, 1, 1, 1, 2, 1, 1}));
}

TEST(TerminalTextTest, TextAfterTwoBlanksStartsAtItsColumn) {
  // A game row: "Café Olé" at column 16, the second team at column 40. Each
  // é takes one column for two bytes; within a name the text closes up.
  std::string row = std::string(15, ' ') + "Caf\xc3\xa9 Ol\xc3\xa9";
  row += std::string(39 - row.size(), ' ') + "Duke \xe4\xb8\xad x";
  std::vector<TextPiece> pieces = LayOutText(row, true, FakeWidth);
  auto column_of = [&](size_t byte) {
    for (const TextPiece& piece : pieces) {
      if (piece.first_byte == byte) return piece.column;
    }
    return -1;
  };
  EXPECT_EQ(column_of(15), 15);      // C
  EXPECT_EQ(column_of(21), 20);      // O, after one blank: closed up
  EXPECT_EQ(column_of(39), 39);      // D, after many blanks: at its column
  EXPECT_EQ(column_of(44), 44);      // 中, two columns for three bytes
  EXPECT_EQ(column_of(48), 47);      // x, after one blank
  EXPECT_EQ(TotalWidth(pieces), 48);
}

TEST(TerminalTextTest, LimitsTheMarksOnOneCharacter) {
  std::string text = "a";
  for (int i = 0; i < 6; ++i) text += "\xcc\x81";
  std::vector<TextPiece> pieces = LayOutText(text, true, FakeWidth);
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].chars.size(), 1 + kMaxMarks);
  EXPECT_EQ(PiecesText({pieces[1], pieces[2]}), "??");
}

// Whatever the bytes, a row never takes more columns than it has bytes and
// no control character is ever sent.
TEST(TerminalTextTest, AnyBytesFitTheirColumns) {
  std::mt19937 random(20230316);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 2000; ++round) {
    std::string text(kScreenColumns, ' ');
    for (char& c : text) c = static_cast<char>(byte(random));
    for (bool utf8 : {true, false}) {
      std::vector<TextPiece> pieces = LayOutText(text, utf8, FakeWidth);
      ASSERT_LE(TotalWidth(pieces), kScreenColumns);
      ASSERT_FALSE(pieces.empty());
      EXPECT_EQ(pieces[0].first_byte, 0u);
      for (size_t i = 1; i < pieces.size(); ++i) {
        ASSERT_LT(pieces[i - 1].first_byte, pieces[i].first_byte);
      }
      for (const TextPiece& piece : pieces) {
        for (char32_t c : piece.chars) {
          ASSERT_FALSE(c < 0x20 || (c >= 0x7F && c < 0xA0)) << static_cast<int>(c);
        }
      }
    }
  }
}

// Runs a test body in the C.UTF-8 locale, as on a UTF-8 terminal.
class Utf8LocaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::setlocale(LC_CTYPE, nullptr);
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale";
  }
  void TearDown() override { std::setlocale(LC_CTYPE, old_.c_str()); }

 private:
  std::string old_;
};

TEST_F(Utf8LocaleTest, TerminalWidthsLeaveOutWhatTerminalsDisagreeOn) {
  EXPECT_TRUE(LocaleIsUtf8());
  EXPECT_EQ(TerminalCharWidth(U'A'), 1);
  EXPECT_EQ(TerminalCharWidth(U'\u00E9'), 1);       // é
  EXPECT_EQ(TerminalCharWidth(U'\u0301'), 0);       // combining acute accent
  EXPECT_EQ(TerminalCharWidth(U'\u4E2D'), 2);       // 中
  EXPECT_EQ(TerminalCharWidth(U'\uAC00'), 2);       // 가
  EXPECT_EQ(TerminalCharWidth(U'\U0001F600'), -1);  // an emoji
  EXPECT_EQ(TerminalCharWidth(U'\u200D'), -1);      // zero width joiner
  EXPECT_EQ(TerminalCharWidth(U'\u0085'), -1);      // C1 control
  EXPECT_EQ(TerminalCharWidth(U'\x1b'), -1);
}

TEST_F(Utf8LocaleTest, PrintableTextKeepsUtf8AndReplacesControls) {
  EXPECT_EQ(PrintableText("  \x1b]0;X\x07M\xc3\xbcnster \xff\xf0\x9f\x98\x80"),
            "  ?]0;X?M\xc3\xbcnster ??");
}

}  // namespace

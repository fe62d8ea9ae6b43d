/*
 * Checks that editing one entry leaves every other byte of the picks file alone, and that bad
 * names get the exact error text. The tests write a small TOURNIX.DAT, read it back with
 * ReadPicksFileText, and compare results with strings put together from Entry(). The split and
 * join of lines is tested first, on its own, because both edits are built on it. The check of a
 * new player line needs no file.
 */
#include "pool/entry_edit.h"

#include <gtest/gtest.h>

#include "pool/text_lines.h"
#include "tests/pools.h"

namespace {

// An entry of 64 lines ended by `end`, its player line `player`, its picks
// "P<n>-<i>".
std::string Entry(const std::string& player, int n, const std::string& end = "\r\n") {
  std::string bytes = player + end;
  // The 63 picks and the player line make 64 lines. The entry number in each pick makes entries
  // differ, so bytes taken from the wrong entry show up even when two share a player line.
  for (int i = 1; i < 64; ++i) bytes += "P" + std::to_string(n) + "-" + std::to_string(i) + end;
  return bytes;
}

class EntryEditTest : public PoolTest {};

TEST_F(EntryEditTest, SplitAndJoinKeepEveryByte) {
  // Covers no bytes, a last line without an end, all three line ends, blank lines, the odd pairs
  // \r\r\n and \n\r, and Ctrl-Z at the start, in the middle and at the end.
  for (const std::string& bytes : {std::string(""), std::string("a"), std::string("a\r\nb\nc\rd"),
                                  std::string("\r\n\r\n"), std::string("a\r\r\nb\n\rc"),
                                  std::string("a\r\nb\x1A"
                                              "junk\r\n"),
                                  std::string("\x1A"), std::string("x\n\x1A")}) {
    EXPECT_EQ(JoinTextLines(SplitTextLines(bytes)), bytes);
  }
  // The literal is split before "e" because e is a hex digit and would otherwise be read as part
  // of the \x1A escape.
  const TextLines lines = SplitTextLines(
      "a\r\nb\nc\rd\x1A"
      "e");
  ASSERT_EQ(lines.lines.size(), 4u);
  EXPECT_EQ(lines.lines[1].text, "b");
  EXPECT_EQ(lines.lines[1].end, "\n");
  EXPECT_EQ(lines.lines[2].end, "\r");
  EXPECT_EQ(lines.lines[3].text, "d");
  EXPECT_EQ(lines.lines[3].end, "");
  // The Ctrl-Z itself opens the rest, so "d" before it is a line with no end.
  EXPECT_EQ(lines.rest,
            "\x1A"
            "e");
}

// Every way of naming an entry that names none, or two: the error says what
// the file holds instead.
TEST_F(EntryEditTest, NamingErrors) {
  // Three whole entries, 192 lines, with player lines at 1, 65 and 129. "Pat" appears twice to
  // give the ambiguous case.
  WriteFileBytes("TOURNIX.DAT", Entry("Pat", 1) + Entry("Kim Lee", 2) + Entry("Pat", 3));
  PicksFileText text;
  ASSERT_EQ(ReadPicksFileText("", text), 0);
  ASSERT_TRUE(text.Whole());
  // A case with `line` set looks up by line; otherwise `player` is used, so one of the two must be
  // given.
  struct Case {
    std::optional<int64_t> line;
    const char* player;
    std::optional<int64_t> entry;
    const char* error;
  };
  // The lines tried lie on and just past the edges: 0 and 193 are outside, 66 is the first pick of
  // entry 1 and 192 the last pick of entry 2. "P1-1" does stand in the file, but as a pick, which
  // a search by player must not match.
  const Case cases[] = {
      {1, nullptr, 0, ""},
      {65, nullptr, 1, ""},
      {129, nullptr, 2, ""},
      {0, nullptr, std::nullopt, "T has no line 0: its 3 entries are on lines 1 to 192"},
      {193, nullptr, std::nullopt, "T has no line 193: its 3 entries are on lines 1 to 192"},
      {-5, nullptr, std::nullopt, "T has no line -5: its 3 entries are on lines 1 to 192"},
      {66, nullptr, std::nullopt,
       "line 66 of T is a pick of the entry at line 65 (\"Kim Lee\"): name an entry by the line "
       "of its player line (65)"},
      {192, nullptr, std::nullopt,
       "line 192 of T is a pick of the entry at line 129 (\"Pat\"): name an entry by the line of "
       "its player line (129)"},
      {std::nullopt, "Kim Lee", 1, ""},
      {std::nullopt, "Pat", std::nullopt,
       "\"Pat\" is the player line of 2 entries of T, on lines 1 and 129: name one with --line"},
      {std::nullopt, "kim lee", std::nullopt,
       "no entry of T has the player line \"kim lee\" (exactly: letter case and blanks count)"},
      {std::nullopt, "Kim Lee ", std::nullopt,
       "no entry of T has the player line \"Kim Lee \" (exactly: letter case and blanks count)"},
      {std::nullopt, "P1-1", std::nullopt,
       "no entry of T has the player line \"P1-1\" (exactly: letter case and blanks count)"},
  };
  for (const Case& c : cases) {
    const EntryLookup found =
        c.line ? FindEntryAtLine(text, *c.line, "T") : FindEntryOfPlayer(text, c.player, "T");
    SCOPED_TRACE(c.line ? std::to_string(*c.line) : c.player);
    EXPECT_EQ(found.entry, c.entry);
    EXPECT_EQ(found.error, c.error);
  }
  WriteFileBytes("TOURNIX.DAT", "");
  PicksFileText empty;
  ASSERT_EQ(ReadPicksFileText("", empty), 0);
  EXPECT_EQ(FindEntryAtLine(empty, 1, "T").error, "T holds no entry");
}

// Removing or renaming one entry changes its bytes only: mixed line ends,
// a last line without its end and what follows a Ctrl-Z stay.
TEST_F(EntryEditTest, RemoveAndRenameChangeOnlyTheirEntry) {
  // Each entry has its own kind of line end, so an edit that rewrote ends to one style would fail.
  const std::string first = Entry("Pat", 1, "\n");
  const std::string second = Entry("Kim Lee", 2, "\r");
  std::string third = Entry("Lou", 3);
  // Drops the two bytes of \r\n. The last pick is still a line, so the count stays at 192 lines
  // and 3 entries, and the Ctrl-Z follows it directly.
  third.resize(third.size() - 2);  // no line end after the last pick
  const std::string tail =
      "\x1A"
      "old junk\r\n";
  WriteFileBytes("TOURNIX.DAT", first + second + third + tail);
  PicksFileText text;
  ASSERT_EQ(ReadPicksFileText("", text), 0);
  ASSERT_EQ(text.Entries(), 3);
  EXPECT_EQ(WithoutEntry(text, 0), second + third + tail);
  EXPECT_EQ(WithoutEntry(text, 1), first + third + tail);
  // Removing the last entry must leave the tail in place, now right after the second entry's final
  // \r.
  EXPECT_EQ(WithoutEntry(text, 2), first + second + tail);
  // substr(7) skips "Kim Lee" and starts at its \r, so the old line end is expected after the
  // longer name.
  EXPECT_EQ(WithPlayerLine(text, 1, "Kim Lee [131]"),
            first + "Kim Lee [131]" + second.substr(7) + third + tail);
  // An empty player line is accepted here because WithPlayerLine does no checking;
  // PlayerLineProblem is what refuses blanks.
  EXPECT_EQ(WithPlayerLine(text, 2, ""), first + second + third.substr(3) + tail);
}

TEST_F(EntryEditTest, ANewPlayerLineIsWhatOptionCTakes) {
  // The lengths 255 and 256 stand on either side of the limit. Letters beyond ASCII pass as valid
  // UTF-8, while \xff can never occur in it, and \x7f (DEL) counts as a control character although
  // it lies above the printable ones.
  const struct {
    std::string line;
    std::string problem;
  } cases[] = {
      {"Pat Doe [131]", ""},
      {"Zoë Åberg [99]", ""},
      {std::string(255, 'x'), ""},
      {std::string(256, 'x'), "the new player line has 256 bytes; a player line holds at most 255"},
      {"", "the new player line is blank"},
      {"   ", "the new player line is blank"},
      {"Pat\tDoe", "the new player line must not contain tabs, line breaks or control characters"},
      {"Pat\r\nDoe",
       "the new player line must not contain tabs, line breaks or control characters"},
      {"Pat\x7f", "the new player line must not contain tabs, line breaks or control characters"},
      {"Pat \xff", "the new player line has bytes that are not UTF-8 text"},
  };
  for (const auto& c : cases) EXPECT_EQ(PlayerLineProblem(c.line), c.problem) << c.line;
}

}  // namespace

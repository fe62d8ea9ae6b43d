// Files that no well-behaved editor writes: a line of 100 MB, NUL bytes, lone
// CRs or LFs, a Ctrl-Z in the middle, line ends split by the read buffer.
// They are read in bounded memory and by the same line rules as any file.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/errors.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "tests/test_util.h"

namespace {

class HostileInputTest : public PoolTest {
 protected:
  ScriptedConsole console_;
};

// The team of slot s is at index s - 1, since Results counts slots from 1: "Team41" is field[40].
std::vector<std::string> Field() {
  std::vector<std::string> teams;
  for (int s = 1; s <= 64; ++s) teams.push_back("Team" + IntText(s));
  return teams;
}

// Round 1 won by the first team of every game.
std::vector<std::string> FirstTeamsWin(const std::vector<std::string>& field) {
  // Takes indexes 0, 2, 4 and so on, so the 64 teams give 32 winners, Team1, Team3 up to Team63.
  std::vector<std::string> winners;
  for (size_t i = 0; i < field.size(); i += 2) winners.push_back(field[i]);
  return winners;
}

// Puts `end` after each line, the last one included. `to` is exclusive and may lie past the lines:
// with 0 and 40 the text holds Team1 to Team40, and a second call from 40 goes on with Team41.
std::string Joined(const std::vector<std::string>& lines, const std::string& end, size_t from = 0,
                   size_t to = std::string::npos) {
  std::string text;
  for (size_t i = from; i < lines.size() && i < to; ++i) text += lines[i] + end;
  return text;
}

// A high-water mark that never falls, in kilobytes on Linux; only the difference of two calls
// tells what the code between them added to it.
long PeakRssKilobytes() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST_F(HostileInputTest, FieldAndRoundFilesWithOddBytes) {
  const std::vector<std::string> field = Field();
  const std::string crlf_field = Joined(field, "\r\n");
  const std::string crlf_round1 = Joined(FirstTeamsWin(field), "\r\n");
  std::vector<std::string> nul_field;
  // The NUL is built by count, because a string literal converted to std::string would stop at it.
  for (const std::string& team : field) nul_field.push_back(std::string(1, '\0') + team);
  const std::string short_field = "  Unexpected end of file in results file for round0!";

  struct Case {
    const char* name;
    std::string field_bytes;
    std::string round1_bytes;  // empty: no ROUND1.DAT
    int through;
    bool keep_running;
    std::string screen;
    int slot;  // a field slot to check, with its expected name
    std::string team;
  };
  const Case cases[] = {
      {"CR only", Joined(field, "\r"), Joined(FirstTeamsWin(field), "\r"), 1, true, "", 64,
       "Team64"},
      {"LF only", Joined(field, "\n"), Joined(FirstTeamsWin(field), "\n"), 1, true, "", 64,
       "Team64"},
      {"LF field, CR round", Joined(field, "\n"), Joined(FirstTeamsWin(field), "\r"), 1, true, "",
       2, "Team2"},
      {"Ctrl-Z ending each file", crlf_field + "\x1a", crlf_round1 + "\x1a", 1, true, "", 64,
       "Team64"},
      {"Ctrl-Z after line 40", Joined(field, "\r\n", 0, 40) + "\x1a" + Joined(field, "\r\n", 40),
       crlf_round1, 0, false, short_field, 41, ""},
      {"Ctrl-Z inside a name",
       Joined(field, "\r\n", 0, 40) + "Tea\x1am41\r\n" + Joined(field, "\r\n", 41), crlf_round1, 0,
       false, short_field, 41, "Tea"},
      {"NUL bytes only", std::string(1000, '\0'), crlf_round1, 0, false, short_field, 1,
       std::string(19, '\0')},
      {"NUL bytes in names", Joined(nul_field, "\r\n"), Joined(FirstTeamsWin(nul_field), "\r\n"), 1,
       true, "", 3, std::string(1, '\0') + "Team3"},
  };
  for (const Case& c : cases) {
    ResetProgramState();
    // Starts each case on an empty screen, so that the comparison below sees this case's message
    // alone.
    ClrScr();
    WriteFileBytes("FIELD.DAT", c.field_bytes);
    unlink("ROUND1.DAT");
    if (!c.round1_bytes.empty()) WriteFileBytes("ROUND1.DAT", c.round1_bytes);
    LoadResults();
    EXPECT_EQ(ResultsThroughRound, c.through) << c.name;
    EXPECT_EQ(KeepRunning, c.keep_running) << c.name;
    EXPECT_EQ(ScriptedConsole::CurrentText(), c.screen) << c.name;
    EXPECT_EQ(Results[0][c.slot].str(), c.team) << c.name;
    if (c.keep_running) {
      EXPECT_TRUE(IsConsistent(Results)) << c.name;
    }
  }
}

TEST_F(HostileInputTest, LineEndsAndEndOfFileAtTheReadBufferBoundary) {
  constexpr size_t kBuffer = 1 << 16;  // the reader's buffer size
  // One byte short of the buffer: the byte put after it, at offset 65535, is the last of the first
  // full buffer, and the one after that opens the next.
  const std::string fill(kBuffer - 1, 'x');
  const std::string x255(255, 'x');
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  // A CR at the end of the buffer can be judged only with the next byte: an LF belongs to it,
  // another CR ends an empty line of its own, and a Ctrl-Z ends the file without adding an empty
  // line.
  const Case cases[] = {
      {"CR LF split by the buffer", fill + "\r\nnext\r\n", {x255, "next"}},
      {"CR, then CR in the next buffer", fill + "\r\rnext", {x255, "", "next"}},
      {"LF at the end of the buffer", fill + "\n\nnext", {x255, "", "next"}},
      {"Ctrl-Z opening the next buffer",
       fill + "\r\x1a"
              "after",
       {x255}},
      {"Ctrl-Z closing the buffer",
       fill + "\x1a"
              "after\r\n",
       {x255}},
      {"NUL bytes over several buffers",
       std::string(3 * kBuffer, '\0') + "\r\nlast",
       {std::string(255, '\0'), "last"}},
  };
  for (const Case& c : cases) {
    WriteFileBytes("T.DAT", c.bytes);
    TextFile f;
    ASSERT_EQ(f.OpenRead("T.DAT"), 0);
    std::vector<std::string> lines;
    while (!f.Eof()) lines.push_back(f.ReadLine(255));
    EXPECT_EQ(lines, c.lines) << c.name;
  }
}

TEST_F(HostileInputTest, IntegerAfterNulBytesAndBlankLinesOverSeveralBuffers) {
  std::string bytes(3 << 16, '\0');
  // LFs at 100, 1100 and so on up to 196100 cut the 196608 NULs into lines without a digit, which
  // the integer read has to pass over.
  for (size_t i = 100; i < bytes.size(); i += 1000) bytes[i] = '\n';
  WriteFileBytes("WEIGHTS.DAT", bytes + " 7 rest\r\n" + std::string(2, '\0'));
  TextFile f;
  ASSERT_EQ(f.OpenRead("WEIGHTS.DAT"), 0);
  EXPECT_EQ(f.ReadInteger(), 7);
  EXPECT_EQ(f.LineNumber(), 1 + static_cast<long long>((bytes.size() - 100 + 999) / 1000) + 1);
  EXPECT_FALSE(f.Eof());  // the NUL bytes behind the last line end are a line
  // With nothing but NULs left before the end, the read gives 0 instead of error 106.
  EXPECT_EQ(f.ReadInteger(), 0);
  EXPECT_TRUE(f.Eof());
}

TEST_F(HostileInputTest, HundredMegabyteLineIsReadInBoundedMemory) {
  constexpr size_t kLineBytes = 100u << 20;
  // Taken before the file is written, so the 1 MB chunk counts towards the growth too.
  const long rss_before = PeakRssKilobytes();
  {
    // Written in pieces, so that the test itself never holds the line.
    int fd = open("FIELD.DAT", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::string chunk(1 << 20, '9');
    for (size_t written = 0; written < kLineBytes; written += chunk.size())
      ASSERT_EQ(write(fd, chunk.data(), chunk.size()), static_cast<ssize_t>(chunk.size()));
    std::vector<std::string> field = Field();
    // Ends the line of nines and leaves out Team1, whose place that line takes, so the field still
    // has 64 lines.
    std::string rest = "\r\n" + Joined(field, "\r\n", 1);
    ASSERT_EQ(write(fd, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
    close(fd);
  }

  LoadResults();
  EXPECT_EQ(ResultsThroughRound, 0);
  // Needed beside the round: a field that breaks off also gives round 0, but with KeepRunning
  // false.
  EXPECT_TRUE(KeepRunning);
  EXPECT_EQ(Results[0][1].str(), std::string(19, '9'));
  EXPECT_EQ(Results[0][2].str(), "Team2");
  EXPECT_EQ(Results[0][64].str(), "Team64");

  // As a number the line is one word far too long: error 106, and the rest of
  // the line is gone.
  TextFile f;
  ASSERT_EQ(f.OpenRead("FIELD.DAT"), 0);
  try {
    f.ReadInteger();
    ADD_FAILURE() << "a 100 MB word is no number";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Message(), "Runtime error 106 at FIELD.DAT line 1.");
  }
  EXPECT_EQ(f.ReadLine(255), "Team2");
  f.Close();

  // The bound is half the length of the line, with room for the chunk and the read buffers.
  EXPECT_LT(PeakRssKilobytes() - rss_before, 50 * 1024) << "peak RSS grew by more than 50 MB";
}

}  // namespace

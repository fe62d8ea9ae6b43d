/*
 * Tests the bytes of an entry, the naming of .PIX files and the round-by-round check. The check
 * runs on files written from one valid bracket with at most one line changed, so a rejection can
 * come only from that line.
 */
#include "pool/pix.h"

#include "pool/picks_file.h"
#include "tests/pools.h"

namespace {

class PoolPixTest : public PoolTest {};

TEST_F(PoolPixTest, EntryBytesAndNames) {
  Bracket picks = Results2023();
  const std::string text = EntryText("Kim Lee [147]", picks);
  EXPECT_EQ(text, CrLfLines(EntryLines("Kim Lee [147]", picks)));
  // The 300 characters are cut to kMaxLineLength, so the first CR LF is found at just that index.
  EXPECT_EQ(EntryText(std::string(300, 'p'), picks).find("\r\n"), kMaxLineLength);

  EXPECT_EQ(PixFileNameAt({9, 5, 7, 30}), "09050730.PIX");
  const TimeOfDay late{23, 59, 59, 99};
  const TimeOfDay wrapped = NextHundredth(late);
  EXPECT_EQ(PixFileNameAt(wrapped), "00000000.PIX");
  WriteFileBytes("23595999.PIX", "");
  WriteFileBytes("00000000.PIX", "");
  // Both 23595999 and 00000000 are taken, so the search passes midnight and stops at its second
  // step.
  EXPECT_EQ(FreePixFileName("", late), "00000001.PIX");
  EXPECT_EQ(FreePixFileName("", {1, 2, 3, 4}), "01020304.PIX");
}

TEST_F(PoolPixTest, ChecksEachPickAgainstItsGame) {
  Bracket field = Results2023();
  std::vector<std::string> lines = EntryLines("Kim", field);
  struct Case {
    const char* what;
    size_t line;
    std::string pick;
    int rejected_round;  // 0: accepted
  } cases[] = {
      {"whole bracket", 0, "", 0},
      {"a trailing blank", 3, lines[3] + " ", 1},
      {"letter case", 40, UpCaseString(lines[40]), 2},
      {"a quoted pick", 64 - 1, "\"" + lines[63] + "\"", 6},
  };
  for (const Case& c : cases) {
    std::vector<std::string> file = lines;
    if (c.line) file[c.line] = c.pick;
    WriteFileBytes("X.PIX", CrLfLines(file));
    PixReader reader;
    ASSERT_EQ(reader.Open("X.PIX"), 0);
    std::string player;
    ASSERT_TRUE(reader.ReadPlayerLine(player));
    EXPECT_EQ(player, "Kim");
    Bracket picks;
    // Round 1 finds its teams here; the later rounds are filled by CheckRound.
    picks[0] = field[0];
    int rejected = 0, games = 0;
    for (int r = 1; r <= kRounds && !rejected; ++r) {
      auto check = reader.CheckRound(r, picks, [&](const PixGameCheck& g) {
        ++games;
        EXPECT_EQ(g.round, r);
      });
      if (check == PixReader::Check::kRejected) rejected = r;
    }
    EXPECT_EQ(rejected, c.rejected_round) << c.what;
    if (!rejected) {
      EXPECT_EQ(games, kGames);
      EXPECT_EQ(EntryText(player, picks), CrLfLines(lines)) << c.what;
    }
  }
}

}  // namespace

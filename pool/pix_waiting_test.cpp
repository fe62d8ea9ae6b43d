#include "pool/pix_waiting.h"

#include <sys/stat.h>

#include "tests/pools.h"

namespace {

class PixWaitingTest : public PoolTest {};

// The files option F would take, in its order: .PIX in any letter case,
// a claimed file before a .PIX of the same name, nothing else.
TEST_F(PixWaitingTest, TheFilesOptionFWouldImport) {
  for (const char* name :
       {"20000000.PIX", "10000000.pix", "30000000.PIX.IMPORTING", "20000000.PIX.IMPORTING",
        "40000000.PIX~2.IMPORTING", "NOTES.TXT", "PIX", ".PIX"})
    WriteFileBytes(name, "x\r\n");
  std::vector<std::string> got;
  for (const WaitingPix& file : ListWaitingPixFiles("", {"30000000.PIX.IMPORTING"}))
    got.push_back(file.name + "|" + file.claimed);
  EXPECT_EQ(got,
            (std::vector<std::string>{"10000000.pix|", "20000000.PIX|20000000.PIX.IMPORTING",
                                      "20000000.PIX|", "40000000.PIX|40000000.PIX~2.IMPORTING"}));
}

// Option F's reason for each kind of damaged file, with where it goes wrong.
TEST_F(PixWaitingTest, TheReasonOfADamagedFile) {
  const Bracket results = Results2023();
  std::vector<std::string> lines = EntryLines("Pat [141]", results);
  const std::string good = CrLfLines(lines);
  std::vector<std::string> wrong = lines;
  wrong[33] = results[0][3];  // round 2 game 1: a team of another game
  std::vector<std::string> missing(lines.begin(), lines.begin() + 40);
  const struct {
    std::string bytes;
    std::string reason;
  } cases[] = {
      {good, ""},
      {"", "it is screwed up: no pick in round 1 game 1"},
      {CrLfLines(wrong), "it is screwed up: in round 2 game 1 it has " + results[1][1].str() +
                             " playing " + results[1][2].str() + " with the winner being \"" +
                             results[0][3].str() + "\""},
      {CrLfLines(missing), "it is screwed up: no pick in round 2 game 8"},
  };
  for (const auto& c : cases) {
    WriteFileBytes("X.PIX", c.bytes);
    EXPECT_EQ(PixRejection(CheckPixFile("X.PIX", results), results), c.reason);
  }
  EXPECT_EQ(PixRejection(CheckPixFile("NONE.PIX", results), results), "could not open for read");
}

}  // namespace

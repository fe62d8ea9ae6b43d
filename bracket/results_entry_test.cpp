#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "platform/text.h"
#include "pool/record_result.h"
#include "tests/test_util.h"

namespace {

// The lines of a CR LF file.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < bytes.size();) {
    size_t end = bytes.find("\r\n", start);
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::string Data(int round) {
  return ReadFileBytes(SourcePath("tests/data/2023/" + RoundFileName[round]));
}

// The keys that choose the real 2023 winners of `round`, given the round
// before: "1" or "," for the first team, "2" or "." for the second.
std::string WinnerKeys(int round) {
  std::vector<std::string> before = Lines(Data(round - 1)), winners = Lines(Data(round));
  std::string keys;
  for (size_t g = 1; g <= winners.size(); ++g) {
    bool first = winners[g - 1] == before[2 * g - 2];
    keys += first ? (g % 2 ? "1" : ",") : (g % 2 ? "2" : ".");
  }
  return keys;
}

class ResultsEntryTest : public PoolTest {
 protected:
  void CopyRounds(int through) {
    for (int r = 0; r <= through; ++r)
      CopyFromSource("tests/data/2023/" + RoundFileName[r], RoundFileName[r]);
    LoadResults();
    ASSERT_EQ(ResultsThroughRound, through);
  }
  ScriptedConsole console_;
};

TEST_F(ResultsEntryTest, RoundOneShowsThirtyTwoGamesInOrder) {
  CopyRounds(0);
  // ESC and other keys on the first game do nothing.
  console_.AddKeys("{ESC}x" + WinnerKeys(1));
  EnterRoundResults();
  EXPECT_EQ(ReadFileBytes("ROUND1.DAT"), Data(1));
  EXPECT_EQ(ResultsThroughRound, 1);
  EXPECT_TRUE(KeepRunning);
  EXPECT_EQ(Results[1][32].str(), Lines(Data(1))[31]);
  ASSERT_EQ(console_.Snapshots().size(), 34u);
  EXPECT_EQ(console_.TextAt(1), console_.TextAt(0));
  for (int g = 1; g <= 32; ++g) {
    size_t i = g + 1;
    const std::string first = Results[0][2 * g - 1], second = Results[0][2 * g];
    EXPECT_EQ(console_.RowAt(i, 5), "") << g;  // no player
    EXPECT_EQ(console_.RowAt(i, 7), std::string(23, ' ') + "Round: 1     Game: " + IntText(g));
    EXPECT_EQ(console_.RowAt(i, 12),
              std::string(15, ' ') + first + std::string(24 - first.size(), ' ') + second);
    EXPECT_EQ(console_.RowAt(i, 20), "") << g;  // no escape line
  }
}

TEST_F(ResultsEntryTest, FinalIsOneGameBetweenTheSemiFinalWinners) {
  CopyRounds(5);
  console_.AddKeys(WinnerKeys(6));
  EnterRoundResults();
  ASSERT_EQ(console_.Snapshots().size(), 1u);
  EXPECT_EQ(console_.RowAt(0, 7), std::string(23, ' ') + "Round: 6     Game: 1");
  EXPECT_EQ(console_.RowAt(0, 12),
            std::string(15, ' ') + "San Diego State" + std::string(9, ' ') + "UConn");
  EXPECT_EQ(ReadFileBytes("ROUND6.DAT"), "UConn\r\n");
  EXPECT_EQ(ResultsThroughRound, 6);
}

TEST_F(ResultsEntryTest, NineteenCharacterNamesAreWrittenInFull) {
  std::vector<std::string> field;
  for (int s = 1; s <= 64; ++s) field.push_back("Nineteen characte" + IntText(10 + s % 90));
  WriteFileBytes("FIELD.DAT", CrLfLines(field));
  LoadResults();
  console_.AddKeys(std::string(32, '2'));
  EnterRoundResults();
  std::vector<std::string> winners;
  for (int g = 1; g <= 32; ++g) winners.push_back(field[2 * g - 1]);
  EXPECT_EQ(ReadFileBytes("ROUND1.DAT"), CrLfLines(winners));
  EXPECT_EQ(ResultsThroughRound, 1);
}

TEST_F(ResultsEntryTest, RoundFileThatCannotBeCreated) {
  struct Case {
    const char* name;
    void (*make)();
  };
  const Case cases[] = {
      {"directory", [] { mkdir("ROUND3.DAT", 0755); }},
      {"read-only file",
       [] {
         WriteFileBytes("ROUND3.DAT", "old\r\n");
         chmod("ROUND3.DAT", 0444);
       }},
  };
  for (const Case& c : cases) {
    ResetProgramState();
    std::filesystem::remove_all("ROUND3.DAT");
    CopyRounds(2);
    c.make();
    size_t first = console_.Snapshots().size();
    EnterRoundResults();
    EXPECT_EQ(console_.Snapshots().size(), first) << "no game is shown: " << c.name;
    EXPECT_EQ(ScriptedConsole::CurrentText(), "\n\n  Unable to open file ROUND3.DAT due to error 5")
        << c.name;
    EXPECT_FALSE(KeepRunning) << c.name;
    EXPECT_EQ(ResultsThroughRound, 2) << "nothing is reloaded: " << c.name;
  }
  EXPECT_EQ(ReadFileBytes("ROUND3.DAT"), "old\r\n");
}

TEST_F(ResultsEntryTest, InterruptedRoundLeavesNoFile) {
  CopyRounds(1);
  // The keys end at game 10 of round 2; the program ends with the error.
  console_.AddKeys("r" + WinnerKeys(2).substr(0, 9));
  ProgramOutcome outcome = RunProgram();
  EXPECT_EQ(outcome.exit_status, 100);
  EXPECT_EQ(console_.RowAt(console_.Snapshots().size() - 1, 7),
            std::string(23, ' ') + "Round: 2     Game: 10");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(Dir()))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"FIELD.DAT", "ROUND1.DAT"}));
}

// The same winners recorded game by game by tournix-pool result give the
// round file option R writes, byte for byte, for names with blanks and
// quotes at their ends and names of 19 characters too.
TEST_F(ResultsEntryTest, GameByGameWritesTheBytesOfOptionR) {
  std::vector<std::string> field;
  for (int s = 1; s <= 64; ++s) {
    const std::string n = IntText(s);
    const std::string forms[] = {" Lead " + n, "Trail " + n + " ", "\"Quote " + n,
                                 "Nineteen characte" + IntText(10 + s), "Plain " + n};
    field.push_back(forms[s % 5]);
  }
  WriteFileBytes("FIELD.DAT", CrLfLines(field));
  std::filesystem::create_directory("bygame");
  WriteFileBytes("bygame/FIELD.DAT", CrLfLines(field));
  LoadResults();
  for (int round = 1; round <= kRounds; ++round) {
    // Option R: the second team of odd games, the first of even ones.
    std::string keys;
    for (int g = 1; g <= GamesInRound(round); ++g) keys += g % 2 ? "2" : "1";
    console_.AddKeys(keys);
    EnterRoundResults();
    ASSERT_EQ(ResultsThroughRound, round);
    for (int g = 1; g <= GamesInRound(round); ++g) {
      const TeamName winner = Results[round][g];
      const ResultPlan plan =
          PlanResult("bygame", ReadDecidedResults("bygame"), {round, g}, winner.str(), {});
      ASSERT_EQ(plan.error, "") << round << "." << g;
      ASSERT_EQ(CommitResult("bygame", {round, g}, winner.str(), {}, plan.changes), "");
    }
    EXPECT_EQ(ReadFileBytes("bygame/" + RoundFileName[round]), ReadFileBytes(RoundFileName[round]))
        << round;
  }
}

// The manager types in the 2023 field and chooses every real winner.
TEST_F(ResultsEntryTest, WholeTournamentThroughTheMenu) {
  // Option S, its pause, then 16 names and an answer per region.
  std::string keys =
      "s"
      "x";
  std::vector<std::string> field = Lines(Data(0));
  for (int s = 1; s <= 64; ++s) keys += field[s - 1] + "\n" + (s % 16 == 0 ? " " : "");
  keys += "x";  // the pause after the set-up
  for (int r = 1; r <= 6; ++r) keys += "r" + WinnerKeys(r) + "x";
  keys += "{ESC}";
  console_.AddKeys(keys);
  ProgramOutcome outcome = RunProgram();
  EXPECT_EQ(outcome.exit_status, 0);
  EXPECT_EQ(console_.KeysLeft(), 0u);
  for (int r = 0; r <= 6; ++r) EXPECT_EQ(ReadFileBytes(RoundFileName[r]), Data(r)) << r;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir()), {}), 7);
  // The menu after the set-up offers round 1, the last one no round at all.
  size_t after_setup = 1 + 1 + Data(0).size() - 64 + 4 + 1;
  EXPECT_NE(console_.TextAt(after_setup).find("  R) Enter the results for round 1"),
            std::string::npos);
  std::string last = console_.TextAt(console_.Snapshots().size() - 1);
  EXPECT_NE(last.find("  Results are in through round 6"), std::string::npos);
  EXPECT_EQ(last.find("  R) Enter"), std::string::npos);
}

}  // namespace

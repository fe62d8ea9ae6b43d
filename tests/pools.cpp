#include "tests/pools.h"

#include <cstdio>

#include "scoring/scoring.h"

Bracket NumberedField() {
  Bracket b;
  for (int i = 1; i <= kFieldSize; ++i) b[0][i] = "T" + IntText(i);
  return b;
}

Bracket Results2023() {
  Bracket b;
  for (int r = 0; r <= kRounds; ++r) {
    TextFile f;
    EXPECT_EQ(f.OpenRead(SourcePath("tests/data/2023/" + RoundFileName[r])), 0);
    for (int g = 1; g <= GamesInRound(r); ++g) b[r][g] = f.ReadLine(19);
    f.Close();
  }
  return b;
}

void PlayOut(Bracket& bracket, const std::function<bool(int, int)>& first_wins) {
  for (int r = 1; r <= kRounds; ++r) {
    for (int g = 1; g <= GamesInRound(r); ++g)
      bracket[r][g] = first_wins(r, g) ? bracket[r - 1][2 * g - 1] : bracket[r - 1][2 * g];
  }
}

void InstallResults(const Bracket& results, int through) {
  for (int r = 0; r <= through; ++r) {
    std::vector<std::string> lines;
    for (int g = 1; g <= GamesInRound(r); ++g) lines.push_back(results[r][g]);
    WriteFileBytes(RoundFileName[r], CrLfLines(lines));
  }
  for (int r = through + 1; r <= kRounds; ++r) std::remove(RoundFileName[r].c_str());
  LoadResults();
  ASSERT_TRUE(KeepRunning);
  ASSERT_EQ(ResultsThroughRound, through);
}

std::vector<std::string> EntryLines(const std::string& player, const Bracket& picks) {
  std::vector<std::string> lines{player};
  for (int r = 1; r <= kRounds; ++r) {
    for (int g = 1; g <= GamesInRound(r); ++g) lines.push_back(picks[r][g]);
  }
  return lines;
}

void WritePicksFile(const std::vector<std::vector<std::string>>& entries) {
  std::string bytes;
  for (const auto& entry : entries) bytes += CrLfLines(entry);
  WriteFileBytes("TOURNIX.DAT", bytes);
}

void WriteWeights(const std::vector<int>& weights) {
  std::vector<std::string> lines;
  for (int w : weights) lines.push_back(IntText(w));
  WriteFileBytes("WEIGHTS.DAT", CrLfLines(lines));
}

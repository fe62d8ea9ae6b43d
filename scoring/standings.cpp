// Option P: scoring every entry of the picks file and the pool standings.
#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "entries/entries.h"
#include "scoring/scoring.h"
#include "shell/shell.h"

int64_t PlayerCount = 0;

namespace {

const char kPicksFileName[] = "TOURNIX.DAT";

// The standings in file order until ScoreAllEntries sorts them.
std::vector<StandingEntry> g_standings;
// The entry being scored.
StandingEntry g_working;

struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};
// How many slots of round ResultsThroughRound hold each team: the teams still
// in, each pick of an undecided round earning its weight once per slot.
std::unordered_map<std::string, int, NameHash, std::equal_to<>> g_still_in;

void CountTeamsStillIn() {
  g_still_in.clear();
  const int k = ResultsThroughRound;
  if (k < 0 || k >= kRounds) return;
  for (int i = 1; i <= GamesInRound(k); ++i) ++g_still_in[Results[k][i].str()];
}

void ReleaseStandings() {
  std::vector<StandingEntry>().swap(g_standings);
  g_still_in.clear();
}

}  // namespace

void ReportPoolResults() {
  ClrScr();
  ScoreAllEntries();
  if (KeepRunning) OpenReport();
  if (KeepRunning) PrintStandings();
  CloseReport();
  ReleaseStandings();  // after a fatal error the standings are not printed
}

void ScoreAllEntries() {
  LoadWeights();
  if (!KeepRunning) return;
  if (PicksFile.OpenRead(kPicksFileName) != 0) {
    WriteLn("  Not able to open file containing picks.");
    WriteLn("  You must enter at least one entry before using this option.");
    KeepRunning = false;
    return;
  }
  PlayerCount = 0;
  ReleaseStandings();
  CountTeamsStillIn();
  // The only error inside an entry is met at the end of the file, which
  // ends the loop.
  while (!PicksFile.Eof()) ScoreEntry();
  PicksFile.Close();
  // Highest first; equal values keep file order.
  std::stable_sort(
      g_standings.begin(), g_standings.end(),
      [](const StandingEntry& a, const StandingEntry& b) { return a.MaxPossible > b.MaxPossible; });
}

void ScoreEntry() {
  ++PlayerCount;
  g_working.Name = StripQuotes(PicksFile.ReadLine(StandingName::kMaxLength));
  g_working.Score = 0;
  g_working.StillPossible = 0;
  g_working.MaxPossible = 0;
  if (Debug) WriteLn("  Processing entries for " + g_working.Name.str());
  for (int r = 1; r <= kRounds; ++r) {
    if (KeepRunning) ScoreRound(r);
  }
  if (KeepRunning) {
    if (Debug) WriteLn("  Player number " + IntText(PlayerCount) + ": " + g_working.Name.str());
    InsertStanding(g_working);
  }
}

void ScoreRound(int r) {
  for (int g = 1; g <= GamesInRound(r); ++g) {
    if (!PicksFile.Eof() && KeepRunning) {
      TeamName pick = StripQuotes(PicksFile.ReadLine(TeamName::kMaxLength));
      // Only decided rounds score: a later round's empty result slot must not
      // match an empty pick.
      if (r <= ResultsThroughRound && pick == Results[r][g]) g_working.Score += Weights[r];
      if (r > ResultsThroughRound) AddStillPossible(r, pick);
      g_working.MaxPossible = g_working.Score + g_working.StillPossible;
    } else if (KeepRunning) {
      WriteLn("  Did not find enough picks for player " + g_working.Name.str());
      WriteLn("  This indicates a fatal error in your " + std::string(kPicksFileName) + " file");
      KeepRunning = false;
    }
  }
}

void AddStillPossible(int r, const TeamName& pick) {
  if (Debug) WriteLn(g_working.Name.str() + " " + IntText(r) + " " + pick.str());
  auto it = g_still_in.find(std::string_view(pick));
  if (it != g_still_in.end()) g_working.StillPossible += int64_t{Weights[r]} * it->second;
}

void InsertStanding(const StandingEntry& entry) { g_standings.push_back(entry); }

void PrintStandings() {
  if (PlayerCount == 0) return;
  ReportFile.WriteLine("  There are " + IntText(PlayerCount) + " players.");
  ReportFile.WriteLine();
  int64_t previous = 0;
  const std::string round_text = "After round " + IntText(ResultsThroughRound) + " with ";
  for (const StandingEntry& entry : g_standings) {
    if (entry.MaxPossible != previous) ReportFile.WriteLine();
    ReportFile.WriteLine(round_text + IntText(entry.MaxPossible) + " possible points (" +
                         IntText(entry.Score) + " so far) " + entry.Name.str());
    previous = entry.MaxPossible;
  }
  ReleaseStandings();
}

void ResetStandings() {
  PlayerCount = 0;
  g_working = StandingEntry();
  ReleaseStandings();
}

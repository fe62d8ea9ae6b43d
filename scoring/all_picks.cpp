// Option A: every entry of the picks file printed as a bracket.
#include <algorithm>
#include <string>

#include "entries/entries.h"
#include "scoring/scoring.h"
#include "shell/shell.h"

namespace {

constexpr size_t kColumnWidth = 19;
const char kStars[] = "*************************";

// The picks `first`..`last` of round r, each padded to its column.
std::string PickLine(const PicksEntry& entry, int r, int first, int last) {
  std::string line;
  for (int g = first; g <= last; ++g) line += PadTeamName(entry.picks[r][g].str());
  return line;
}

// The round's picks four to a line.
void WriteRound(const PicksEntry& entry, int r) {
  for (int g = 1; g <= GamesInRound(r); g += 4)
    ReportFile.WriteLine(PickLine(entry, r, g, std::min(g + 3, GamesInRound(r))));
}

}  // namespace

void ReportAllPicks() {
  ClrScr();
  OpenReport();
  int64_t count = 0;
  int code = PicksFile.OpenRead("TOURNIX.DAT");
  if (code != 0) {
    WriteLn();
    WriteLn("  Unable to open file TOURNIX.DAT due to error " + IntText(code));
    WriteLn();
  } else {
    PicksEntry entry;
    while (!PicksFile.Eof()) {
      ReadPicksEntry(entry);
      PrintPicksEntry(entry, count);
      ++count;
    }
    PicksFile.Close();
  }
  CloseReport();
}

void ReadPicksEntry(PicksEntry& entry) {
  entry.player = PicksFile.ReadLine(LongString::kMaxLength);
  for (int r = 1; r <= kRounds; ++r) {
    for (int g = 1; g <= GamesInRound(r); ++g)
      entry.picks[r][g] = PicksFile.ReadLine(TeamName::kMaxLength);
  }
}

void PrintPicksEntry(const PicksEntry& entry, int64_t count) {
  if (Debug) WriteLn("  Writing picks for player #" + IntText(count) + " " + entry.player.str());
  ReportFile.WriteLine(std::string(kStars) + "  " + entry.player.str() + " " + kStars);
  ReportFile.WriteLine();
  WriteRound(entry, 1);
  ReportFile.WriteLine();
  WriteRound(entry, 2);
  ReportFile.WriteLine();
  WriteRound(entry, 3);
  ReportFile.WriteLine();
  WriteRound(entry, 4);
  WriteRound(entry, 5);
  WriteRound(entry, 6);
  ReportFile.WriteLine();
  ReportFile.WriteLine();
  ReportFile.WriteLine();
}

std::string PadTeamName(std::string_view text) {
  std::string padded(text);
  if (padded.size() < kColumnWidth) padded.append(kColumnWidth - padded.size(), ' ');
  return padded;
}

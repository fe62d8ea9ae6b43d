// Option A: every entry of the picks file printed as a bracket.
//
// The report of a large pool is several times the size of the picks file, so
// each entry's block is put together in one buffer, the picks padded to their
// columns in whole words, and written in one piece.
#include <algorithm>
#include <cstring>
#include <string>

#include "entries/entries.h"
#include "platform/screen.h"
#include "platform/short_text.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "scoring/scoring.h"
#include "shell/shell.h"

namespace {

constexpr size_t kColumnWidth = 19;
constexpr size_t kEntryLines = kFieldSize;  // the player line and 63 picks
const char kStars[] = "*************************";
// The text of a missing line, readable for as long as a line of a LineSpan.
const char kNoText[kLineSlack] = {};

char* Put(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// Writes the pick (at most 19 characters, read as ShortText::Load reads)
// filled with blanks to its column; writes 24 bytes, returns the column's
// end.
char* PutPick(char* out, std::string_view pick) {
  static_assert(kColumnWidth <= ShortText::kMaxLength);
  constexpr uint64_t kBlanks = 0x2020202020202020ull;
  const ShortText text = ShortText::Load(pick);
  const auto& mask = kShortTextMasks[pick.size()];
  const uint64_t words[3] = {text.word0 | (kBlanks & ~mask[0]), text.word1 | (kBlanks & ~mask[1]),
                             text.word2 | (kBlanks & ~mask[2])};
  std::memcpy(out, words, sizeof words);
  return out + kColumnWidth;
}

// The round's picks four to a line.
char* PutRound(char* out, const PicksEntry& entry, int r) {
  for (int g = 1; g <= GamesInRound(r); g += 4) {
    for (int i = g; i <= std::min(g + 3, GamesInRound(r)); ++i)
      out = PutPick(out, entry.picks[r][i]);
    out = Put(out, "\r\n");
  }
  return out;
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
    {
      PicksEntry entry;
      LineGroupReader reader(PicksFile, kEntryLines, LongString::kMaxLength);
      for (;;) {
        LineSpan lines = reader.Next();
        if (lines.empty()) break;
        for (size_t i = 0; i < lines.size(); i += kEntryLines) {
          ReadPicksEntry(lines.Sub(i, std::min(kEntryLines, lines.size() - i)), entry);
          PrintPicksEntry(entry, count);
          ++count;
        }
      }
    }
    PicksFile.Close();
  }
  CloseReport();
}

void ReadPicksEntry(const LineSpan& lines, PicksEntry& entry) {
  const std::string_view missing(kNoText, 0);
  const size_t count = lines.size();
  size_t next = 0;
  entry.player = next < count ? lines[next++].substr(0, LongString::kMaxLength) : missing;
  for (int r = 1; r <= kRounds; ++r) {
    for (int g = 1; g <= GamesInRound(r); ++g)
      entry.picks[r][g] = next < count ? lines[next++].substr(0, TeamName::kMaxLength) : missing;
  }
}

void PrintPicksEntry(const PicksEntry& entry, int64_t count) {
  if (Debug) {
    WriteLn("  Writing picks for player #" + IntText(count) + " " + std::string(entry.player));
  }
  // 25 lines: the banner, then at most 76 characters a line, and the slack
  // of the last pick.
  char block[2 * sizeof kStars + LongString::kMaxLength + 25 * 78 + ShortText::kMaxLength];
  char* out = Put(block, kStars);
  out = Put(out, "  ");
  out = Put(out, entry.player);
  out = Put(out, " ");
  out = Put(out, kStars);
  out = Put(out, "\r\n\r\n");
  out = PutRound(out, entry, 1);
  out = Put(out, "\r\n");
  out = PutRound(out, entry, 2);
  out = Put(out, "\r\n");
  out = PutRound(out, entry, 3);
  out = Put(out, "\r\n");
  out = PutRound(out, entry, 4);
  out = PutRound(out, entry, 5);
  out = PutRound(out, entry, 6);
  out = Put(out, "\r\n\r\n\r\n");
  ReportFile.Write(std::string_view(block, static_cast<size_t>(out - block)));
}

std::string PadTeamName(std::string_view text) {
  std::string padded(text);
  if (padded.size() < kColumnWidth) padded.append(kColumnWidth - padded.size(), ' ');
  return padded;
}

// all_picks.h: one entry of the picks file as a bracket, for the all-picks
// report.
//
// Each entry is a block of 25 lines: the player line between two rows of
// stars, a blank line, round 1 in eight lines of four picks, a blank line,
// round 2 in four lines, a blank line, round 3 in two, then rounds 4, 5 and
// 6 on one line each and two blank lines. Picks are padded with blanks to 19
// columns; the player line and the picks are shown as they stand in the
// file (cut to 255 and 19 characters), nothing stripped or checked. A cut
// never splits a UTF-8 character: it stops before it, and blanks fill the
// cut text to its width (255 or 19), so that valid UTF-8 stays valid. Nothing
// is printed. Cost: one block of at most 2.3 KB an entry, no allocation.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text_file.h"
#include "pool/byte_sink.h"
#include "pool/entry_scan.h"
#include "pool/pool_files.h"
#include "pool/tournament.h"

// One entry of the picks file as it stands; the texts are views of lines of
// a LineSpan.
struct PicksEntry {
  std::string_view player;                                  // at most 255 characters
  uint8_t player_padding = 0;  // blanks after it: the bytes of a character the cut left out
  std::string_view picks[kRounds + 1][kFieldSize / 2 + 1];  // rounds 1..6, at most 19 each
};

// Takes an entry from its lines, player line first; lines missing at the end
// of the file come back empty.
void ReadPicksEntry(const LineSpan& lines, PicksEntry& entry);

// Room for the block of any entry.
constexpr size_t kPicksBlockSize = 2 * 26 + kMaxLineLength + 25 * 78 + 24;
// Writes the block of `entry` at `out` (kPicksBlockSize bytes of room);
// returns its length.
size_t FormatPicksEntry(const PicksEntry& entry, char* out);

// The text with blanks appended up to 19 characters.
std::string PadTeamName(std::string_view text);

struct AllPicksPass {
  int open_code = 0;            // DOS code when TOURNIX.DAT could not be opened
  int64_t entries = 0;          // blocks written
  std::optional<IoFailure> io;  // a failed read, which ends the pass
};
// Writes the block of every entry of TOURNIX.DAT in `dir` to `sink`, in file
// order. The blocks are formatted on the threads of `options` (ScanEntries)
// and written in order, the same bytes on any number; `options.progress` is
// told the entries written so far. on_entry(number, player line), when
// given, is told each entry before its block (number counts from 0), and
// the report is then made one entry at a time on the caller's thread.
AllPicksPass WriteAllPicksReport(
    std::string_view dir, ByteSink& sink,
    const std::function<void(int64_t, std::string_view)>& on_entry = nullptr,
    const PassOptions& options = {});

// entry_edit.h: one entry of TOURNIX.DAT, named by a manager, removed or
// given a new player line, every other byte of the file kept.
//
// An entry is named by the line of its player line (1, 65, 129, ...) or by
// the exact text of that line. The file's lines are those of its readers
// (pool/text_lines.h); entry k is lines 64k + 1 to 64k + 64. Nothing is
// printed; errors are texts for the caller to show. Cost: the whole file in
// memory once, one pass to find the entry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pool/text_lines.h"

// TOURNIX.DAT read whole, with its lines (views into `bytes`).
struct PicksFileText {
  std::string bytes;
  TextLines lines;
  PicksFileText() = default;
  PicksFileText(const PicksFileText&) = delete;
  PicksFileText& operator=(const PicksFileText&) = delete;
  int64_t Entries() const;  // whole or not
  bool Whole() const;       // every entry has its 64 lines
  std::string_view PlayerLine(int64_t entry) const;
};
// Reads TOURNIX.DAT of `dir` into `text`: 0 or the DOS code (ReadWholeFile).
int ReadPicksFileText(std::string_view dir, PicksFileText& text);

// The line of entry `entry`'s player line: 64 * entry + 1.
int64_t PlayerLineNumber(int64_t entry);

struct EntryLookup {
  std::optional<int64_t> entry;  // its index, from 0
  std::string error;             // why nothing was found, when `entry` is empty
};
// The entry whose player line is on line `line` of `text`; `file` names
// the file in the errors.
EntryLookup FindEntryAtLine(const PicksFileText& text, int64_t line, std::string_view file);
// The one entry whose player line is `player` exactly; two or more are
// ambiguous, and the error names their lines.
EntryLookup FindEntryOfPlayer(const PicksFileText& text, std::string_view player,
                              std::string_view file);

// The bytes of the file without entry `entry`'s 64 lines.
std::string WithoutEntry(const PicksFileText& text, int64_t entry);
// The bytes of the file with entry `entry`'s player line replaced by
// `player` (its line end kept).
std::string WithPlayerLine(const PicksFileText& text, int64_t entry, std::string_view player);

// Why `player` cannot be a player line, "" when it can: the checks of a
// name typed at option C (pool/typed_text.h), for a line of at most 255
// bytes.
std::string PlayerLineProblem(std::string_view player);

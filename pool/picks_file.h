// picks_file.h: reading TOURNIX.DAT, every player's entry, as a stream.
//
// An entry is 64 lines: the player line, then the 63 picks, round 1 game 1
// to round 6 game 1. Lines end at CR, CR LF or LF; a Ctrl-Z ends the file.
// The file is handed out in batches of whole entries (only the last entry
// of the file may be short), so a pool of a million entries is never held
// in memory as objects. Cost: one pass at about the speed of reading the
// file; memory: a few large blocks.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "platform/text_file.h"
#include "pool/pool_files.h"
#include "pool/tournament.h"

constexpr size_t kEntryLines = kFieldSize;  // the player line and 63 picks
// Three bytes more than that, so that the all-picks report's cut at 255 can
// see a UTF-8 character that crosses it.
constexpr size_t kEntryLineKept = kMaxLineLength + 3;

class EntryReader {
 public:
  EntryReader();
  ~EntryReader();
  EntryReader(const EntryReader&) = delete;
  EntryReader& operator=(const EntryReader&) = delete;

  // Opens TOURNIX.DAT of the pool in `dir`; 0 or the DOS error code. Lines
  // keep their first `kept` bytes.
  int Open(std::string_view dir, size_t kept = kMaxLineLength);
  // The lines of the next whole entries, in file order, each at most `kept`
  // bytes (255 unless Open was told otherwise); empty at the end of the file, and after a failed read (then
  // Failure() says where). Valid until the next call.
  LineSpan Next();
  const std::optional<IoFailure>& Failure() const { return failure_; }
  void Close();

 private:
  TextFile file_;
  std::unique_ptr<LineGroupReader> reader_;
  std::optional<IoFailure> failure_;
};

// entry_scan.h: every entry of TOURNIX.DAT handed to several threads at
// once, with the same lines as EntryReader hands out.
//
// The file is cut into pieces of a fixed size. Each thread reads a piece,
// counts its line ends (CR, CR LF or a lone LF; a Ctrl-Z ends the file), and
// learns from the counts of the pieces before it (the first that knows a sum
// passes it on) the number of the first line that starts in it: the entries
// whose player line starts after a line end of the piece are the piece's.
// Every rule of the reader holds: a CR LF split between two pieces is one line
// end, a line keeps its first 255 characters (PassOptions::line_kept), a Ctrl-Z anywhere ends the
// file, only the last entry may be short. Memory: about two pieces a thread,
// whatever the file's size. Nothing is printed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/text_file.h"
#include "pool/pool_files.h"

// How a pass over the pool is run.
struct PassOptions {
  unsigned threads = 0;   // 0: every core
  size_t piece_size = 0;  // bytes of the file a thread takes at a time; 0: the default
  size_t line_kept = kMaxLineLength;  // a line keeps this many characters (at most kEntryLineKept)
  // Called on the caller's thread a few times a second while the pass runs,
  // with the entries done so far and the bytes of the file (or of the
  // report) they make up.
  std::function<void(int64_t done, uint64_t bytes)> progress;
};

// What is done with the entries of one piece of the file.
class PieceWork {
 public:
  virtual ~PieceWork() = default;
  // Called for each entry of the piece in file order, on the piece's thread.
  // `number` counts from 0; `lines` are valid during the call, a whole entry
  // has 64 (kEntryLines), a short last entry fewer.
  virtual void Entry(int64_t number, const LineSpan& lines) = 0;
  // Called for every piece in file order, one at a time, after its entries.
  // May throw; the pass stops and the exception reaches the caller.
  virtual void Commit() = 0;
};

struct EntryScan {
  int open_code = 0;            // DOS code when TOURNIX.DAT could not be opened
  int64_t entries = 0;          // entries handed out, a short one included
  std::optional<IoFailure> io;  // a failed read; the entries before it were handed out
};

// Hands every entry of TOURNIX.DAT in `dir` to the work that `make_work`
// makes for its piece (called on the piece's thread). At most `ahead` pieces
// a thread (0: 4) are worked on or wait for their commit at once: a work
// that keeps much per piece asks for fewer.
EntryScan ScanEntries(std::string_view dir, const PassOptions& options,
                      const std::function<std::unique_ptr<PieceWork>()>& make_work,
                      size_t ahead = 0);

// The pieces are read with pread, each by the thread that works on it, into
// a buffer of that thread: the kernel's copies run in parallel too, and the
// memory stays a few pieces however large the file. The line ends of a piece
// are found 64 bytes at a time as bit masks, as the one-thread reader finds
// them.
#include "pool/entry_scan.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "platform/durable.h"
#include "platform/errors.h"
#include "platform/line_splitter.h"
#include "pool/parallel.h"
#include "pool/picks_file.h"

namespace {

constexpr size_t kDefaultPiece = size_t{1} << 19;
constexpr size_t kOverhang = size_t{1} << 14;  // read past a piece for its last entry
constexpr size_t kSlack = 64;                  // readable zero bytes past the data
constexpr size_t kSlowChunk = size_t{1} << 16;
// A thread holds about two pieces' worth of memory; past this many the
// memory bus, not the cores, sets the speed, and the memory would only grow.
constexpr unsigned kMostThreads = 24;
// The kernel copies from the page cache fastest into a page-aligned block
// from a page-aligned place in the file.
constexpr size_t kPage = 4096;

// A thread's room: the piece as read, its lines, and an entry read on its
// own when it reaches past what was read.
struct Scratch {
  explicit Scratch(size_t capacity)
      : bytes(static_cast<char*>(
                  std::aligned_alloc(kPage, (capacity + kSlack + kPage - 1) / kPage * kPage)),
              &std::free),
        capacity(capacity),
        ranges(capacity / 8 + 64),
        entry_bytes(kEntryLines * (kEntryLineKept + 1) + kSlack, 0),
        entry_ranges(kEntryLines),
        chunk(kSlowChunk) {
    if (!bytes) throw std::bad_alloc();
  }
  std::unique_ptr<char, decltype(&std::free)> bytes;
  size_t capacity;
  std::vector<LineRange> ranges;
  std::vector<char> entry_bytes;
  std::vector<LineRange> entry_ranges;
  std::vector<char> chunk;
};

// What finding the lines of a piece found.
struct PieceLines {
  size_t count = 0;         // lines found, from the first that starts after a line end
  size_t piece_ends = 0;    // line ends inside the piece itself
  bool ctrl_z = false;      // a Ctrl-Z inside the piece ends the file
  bool final = false;       // the lines found run to the end of the file
  uint32_t open_start = 0;  // where the line not yet ended starts
};

// Finds the lines of `len` bytes at `data` whose first `piece_len` are the
// piece, with the line ends of TextFile::ReadLine. `prev_cr`: the byte before
// is a CR, so an LF first is no line end. `line_at_zero`: a line starts at 0
// (the start of the file); otherwise the first line counted starts after the
// first line end. Unless `at_end`, the last byte ends no line: an LF after
// it may belong to it.
PieceLines FindLines(const char* data, size_t len, size_t piece_len, bool at_end, bool prev_cr,
                     bool line_at_zero, size_t kept, std::vector<LineRange>& ranges) {
  PieceLines found;
  const size_t limit = at_end ? len : len - 1;
  bool known = line_at_zero;
  size_t start = 0, count = 0;
  LineRange* out = ranges.data();
  auto add = [&](size_t end) {
    out[count++] = {static_cast<uint32_t>(start),
                    static_cast<uint32_t>(std::min(end, start + kept))};
  };
  const size_t ctrl_z = WalkLineEnds(
      data, limit, prev_cr,
      [&] {
        if (count + 64 > ranges.size()) {
          ranges.resize(ranges.size() * 2 + 64);
          out = ranges.data();
        }
        return true;
      },
      [&](size_t q, size_t next) {
        found.piece_ends += q < piece_len;
        if (known) add(q);
        known = true;
        start = next;
      });
  if (ctrl_z < limit) {  // the file ends at it
    if (known && ctrl_z > start) add(ctrl_z);
    found.ctrl_z = ctrl_z < piece_len;
    found.count = count;
    found.final = true;
    return found;
  }
  if (at_end) {
    if (known && start < len) add(len);  // a last line without a line end
    found.final = true;
  }
  found.count = count;
  found.open_start = static_cast<uint32_t>(start);
  return found;
}

// The shared state of one scan.
struct Scan {
  ReadOnlyFile file;
  std::string name;
  size_t size = 0;
  size_t piece = kDefaultPiece;
  size_t kept = kMaxLineLength;  // characters a line keeps
  size_t pieces = 0;
  const std::function<std::unique_ptr<PieceWork>()>* make_work = nullptr;

  // Per piece: the line ends in it, then those before it and in it; -1 until
  // known; twice the count, plus 1 when the file has ended by then.
  std::unique_ptr<std::atomic<int64_t>[]> own, inclusive;
  std::vector<std::unique_ptr<PieceWork>> works;
  std::vector<int64_t> entries_of;
  std::atomic<int64_t> committed{0};
  std::atomic<uint64_t> committed_bytes{0};
  int64_t entries = 0;

  std::mutex mutex;  // guards what follows
  std::vector<std::unique_ptr<Scratch>> spare;
  size_t failed_piece = SIZE_MAX;

  std::unique_ptr<Scratch> TakeScratch() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (!spare.empty()) {
        std::unique_ptr<Scratch> s = std::move(spare.back());
        spare.pop_back();
        return s;
      }
    }
    return std::make_unique<Scratch>(piece + kOverhang);
  }
  void GiveBack(std::unique_ptr<Scratch> s) {
    std::lock_guard<std::mutex> lock(mutex);
    spare.push_back(std::move(s));
  }
  void Fail(size_t k) {
    std::lock_guard<std::mutex> lock(mutex);
    failed_piece = std::min(failed_piece, k);
  }

  // Reads `len` bytes at `offset`; the bytes read, fewer at the end of the
  // file, or -1 for a failed read.
  ssize_t ReadAt(char* out, size_t len, size_t offset) const {
    return static_cast<ssize_t>(file.ReadAt(out, len, static_cast<long long>(offset)));
  }

  // The lines before piece k, and whether the file ended before it: the
  // pieces before are summed back to the first whose running sum is known.
  int64_t LinesBefore(size_t k) const {
    int64_t sum = 0;
    for (size_t j = k; j-- > 0;) {
      int64_t v = inclusive[j].load(std::memory_order_acquire);
      if (v >= 0) return sum + v;
      while ((v = own[j].load(std::memory_order_acquire)) < 0) own[j].wait(v);
      sum += v;
      if (v & 1) return sum;  // ended there: the sum no longer matters
    }
    return sum;
  }

  int ReadEntryAt(size_t offset, Scratch& s) const;
  bool Work(size_t k);
  bool WorkOn(size_t k);
  // Piece k holds no lines and ends the file: the pieces after it are void.
  void PublishVoid(size_t k) {
    inclusive[k].store(1, std::memory_order_release);
    own[k].store(1, std::memory_order_release);
    own[k].notify_all();
  }
};

// The entry whose player line starts at `offset`, read on its own in small
// reads, each line kept to its first `kept` characters: for an entry that
// reaches past what was read of its piece. Returns its lines (in the
// scratch's entry room), or -1 for a failed read.
int Scan::ReadEntryAt(size_t offset, Scratch& s) const {
  char* bytes = s.entry_bytes.data();
  LineRange* ranges = s.entry_ranges.data();
  int lines = 0;
  size_t out = 0, line_start = 0;
  bool skip_lf = false;  // the last chunk ended in a CR
  auto add = [&] {
    ranges[lines++] = {static_cast<uint32_t>(line_start), static_cast<uint32_t>(out)};
    line_start = out;
  };
  for (;;) {
    const ssize_t got = ReadAt(s.chunk.data(), s.chunk.size(), offset);
    if (got < 0) return -1;
    if (got == 0) break;
    const char* chunk = s.chunk.data();
    const size_t n = static_cast<size_t>(got);
    offset += n;
    size_t i = skip_lf && chunk[0] == '\n' ? 1 : 0;
    skip_lf = false;
    while (i < n) {
      const size_t end = i + FindLineEnd(chunk + i, n - i);
      const size_t take = std::min(end - i, kept - std::min(kept, out - line_start));
      std::memcpy(bytes + out, chunk + i, take);
      out += take;
      if (end == n) break;
      const char c = chunk[end];
      if (c == kCtrlZ) {
        if (out > line_start) add();
        return lines;
      }
      add();
      if (lines == static_cast<int>(kEntryLines)) return lines;
      i = end + 1;
      if (c == '\r') {
        if (i == n)
          skip_lf = true;
        else if (chunk[i] == '\n')
          ++i;
      }
    }
  }
  if (out > line_start) add();
  return lines;
}

// A piece that fails before its count is known (no memory) still tells the
// pieces after it, which would otherwise wait for it.
bool Scan::Work(size_t k) {
  try {
    return WorkOn(k);
  } catch (...) {
    if (own[k].load(std::memory_order_acquire) < 0) PublishVoid(k);
    throw;
  }
}

bool Scan::WorkOn(size_t k) {
  const size_t offset = k * piece;
  const size_t piece_len = std::min(piece, size - offset);
  std::unique_ptr<Scratch> s = TakeScratch();
  char* data = s->bytes.get();
  const size_t want = std::min(piece_len + kOverhang, size - offset);
  // The byte before the piece tells whether an LF first ends a line.
  char before = 0;
  const ssize_t got = ReadAt(data, want, offset);
  if (got < 0 || (k > 0 && ReadAt(&before, 1, offset - 1) != 1)) {
    PublishVoid(k);
    Fail(k);
    GiveBack(std::move(s));
    return false;
  }
  const size_t len = static_cast<size_t>(got);
  std::memset(data + len, 0, kSlack);
  const bool at_end = len < want || offset + len >= size;
  const PieceLines found = FindLines(data, len, std::min(piece_len, len), at_end, before == '\r',
                                     k == 0, kept, s->ranges);
  const int64_t own_value = static_cast<int64_t>(found.piece_ends) * 2 + (found.ctrl_z ? 1 : 0);
  own[k].store(own_value, std::memory_order_release);
  own[k].notify_all();
  const int64_t before_value = LinesBefore(k);
  inclusive[k].store(before_value + own_value - (before_value & own_value & 1),
                     std::memory_order_release);
  if (before_value & 1) {  // a Ctrl-Z ended the file before this piece
    GiveBack(std::move(s));
    return false;
  }
  // Line number `first_line + r` (from 0) is the r-th found, which starts
  // after the r-th line end read; the piece owns the entries whose player
  // line starts after one of its own line ends (the first, at the start).
  const int64_t first_line = k == 0 ? 0 : before_value / 2 + 1;
  const size_t owned = found.piece_ends + (k == 0 ? 1 : 0);
  std::unique_ptr<PieceWork> work = (*make_work)();
  int64_t handed = 0;
  bool ok = true;
  for (size_t r = static_cast<size_t>((kEntryLines - first_line % kEntryLines) % kEntryLines);
       r < owned; r += kEntryLines) {
    const int64_t number =
        (first_line + static_cast<int64_t>(r)) / static_cast<int64_t>(kEntryLines);
    if (r + kEntryLines <= found.count) {
      work->Entry(number, LineSpan(data, s->ranges.data() + r, kEntryLines));
    } else if (found.final) {
      if (r >= found.count) break;
      work->Entry(number, LineSpan(data, s->ranges.data() + r, found.count - r));
    } else {
      const size_t start = r < found.count ? s->ranges[r].begin : found.open_start;
      const int lines = ReadEntryAt(offset + start, *s);
      if (lines < 0) {
        Fail(k);
        ok = false;
        break;
      }
      if (lines == 0) break;
      work->Entry(number, LineSpan(s->entry_bytes.data(), s->entry_ranges.data(),
                                   static_cast<size_t>(lines)));
    }
    ++handed;
  }
  entries_of[k] = handed;
  works[k] = std::move(work);
  GiveBack(std::move(s));
  return ok && !found.ctrl_z;
}

}  // namespace

EntryScan ScanEntries(std::string_view dir, const PassOptions& options,
                      const std::function<std::unique_ptr<PieceWork>()>& make_work, size_t ahead) {
  EntryScan result;
  Scan scan;
  scan.name = PoolFilePath(dir, kPicksFileName);
  // Without waiting: a FIFO named like the picks file must not hang the pass.
  result.open_code = scan.file.Open(scan.name);
  if (result.open_code != 0) return result;
  scan.size = static_cast<size_t>(scan.file.Size());
  if (options.piece_size != 0) scan.piece = options.piece_size;
  scan.kept = std::min(options.line_kept, kEntryLineKept);
  scan.pieces = (scan.size + scan.piece - 1) / scan.piece;
  scan.make_work = &make_work;
  scan.own = std::make_unique<std::atomic<int64_t>[]>(scan.pieces);
  scan.inclusive = std::make_unique<std::atomic<int64_t>[]>(scan.pieces);
  for (size_t k = 0; k < scan.pieces; ++k) {
    scan.own[k].store(-1, std::memory_order_relaxed);
    scan.inclusive[k].store(-1, std::memory_order_relaxed);
  }
  scan.works.resize(scan.pieces);
  scan.entries_of.assign(scan.pieces, 0);

  const unsigned threads = std::min(PassThreads(options.threads), kMostThreads);
  OrderedWork work;
  work.work = [&scan](size_t k) { return scan.Work(k); };
  work.commit = [&scan](size_t k) {
    if (std::unique_ptr<PieceWork> w = std::move(scan.works[k])) w->Commit();
    scan.entries += scan.entries_of[k];
    scan.committed.store(scan.entries, std::memory_order_relaxed);
    scan.committed_bytes.store(std::min(scan.size, (k + 1) * scan.piece),
                               std::memory_order_relaxed);
  };
  if (options.progress)
    work.tick = [&] {
      options.progress(scan.committed.load(std::memory_order_relaxed),
                       scan.committed_bytes.load(std::memory_order_relaxed));
    };
  // A piece may wait a while for one before it whose thread the machine
  // has put aside: the others go on with the pieces after it.
  RunOrdered(scan.pieces, threads, (ahead == 0 ? 4 : ahead) * size_t{threads} + 2, work);
  result.entries = scan.entries;
  if (scan.failed_piece != SIZE_MAX) result.io = IoFailure{kReadError, scan.name};
  return result;
}

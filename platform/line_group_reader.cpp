// Lines of a long text file read ahead on a second thread: one thread reads
// and splits while the caller works on the lines it already has.
//
// Each batch is a large block read straight from the file; its lines are
// found 64 bytes at a time as bit masks and handed out as ranges of the
// block, so no line is copied. The bytes of a group that the block cuts off
// start the next block.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <thread>

#include "platform/errors.h"
#include "platform/line_splitter.h"
#include "platform/text_file.h"

namespace {

constexpr size_t kBatches = 8;  // in use at once at most: bounds the memory
constexpr size_t kSlack = 64;   // readable bytes past a block's data
constexpr size_t kPage = 4096;  // the kernel copies into page-aligned blocks fastest

struct Batch {
  Batch(size_t capacity, size_t line_capacity)
      : block(static_cast<char*>(
                  std::aligned_alloc(kPage, (capacity + kSlack + kPage - 1) / kPage * kPage)),
              &std::free),
        ranges(line_capacity) {
    if (!block) throw std::bad_alloc();
    std::memset(block.get(), 0, capacity + kSlack);
  }
  std::unique_ptr<char, decltype(&std::free)> block;  // the data, then slack
  std::vector<LineRange> ranges;                      // the first `count` are handed out
  size_t count = 0;
};

// What splitting a block found.
struct Split {
  bool final = false;  // the file ends in this block: every line is in `count`
  size_t lines = 0;    // lines found
  size_t rest = 0;     // where the first group not whole starts
  size_t start = 0;    // where the line not ended starts
};

}  // namespace

struct LineGroupReader::State {
  int fd = -1;
  size_t group_size = 1;
  size_t max_length = 0;
  size_t capacity = 0;    // bytes of a block
  size_t line_limit = 0;  // a block ends once it has this many lines
  std::string buffered;   // bytes the file had read before, split first
  bool ended = false;     // the file was at its end already

  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::unique_ptr<Batch>> batches;
  std::vector<Batch*> free;
  std::deque<Batch*> filled;
  Batch* handed_out = nullptr;
  bool done = false;
  bool failed = false;
  bool stop = false;
  std::thread thread;

  void Run();
  Split SplitBlock(Batch* b, size_t size, bool eof) const;
  size_t Compact(Batch* b, size_t size, const Split& split) const;
  Batch* TakeFree();
  void Publish(Batch* batch);
};

LineGroupReader::LineGroupReader(TextFile& file, size_t group_size, size_t max_length,
                                 size_t read_size)
    : file_(file), state_(std::make_unique<State>()) {
  if (file.mode_ != TextFile::Mode::kRead) throw RuntimeError::Io(kFileNotOpen, file.name_);
  State& s = *state_;
  s.fd = file.fd_;
  s.group_size = std::max<size_t>(group_size, 1);
  s.max_length = std::max<size_t>(max_length, 1);  // a long line keeps a byte when compacted
  if (!file.at_end_)
    s.buffered.assign(file.buffer_.data() + file.buffer_pos_, file.buffer_len_ - file.buffer_pos_);
  s.ended = file.at_end_;
  // Room for a group of lines cut to their maximum with more besides, so
  // that a group of very long lines can always be made to fit.
  s.capacity = std::max(
      {read_size, (s.group_size + 1) * (s.max_length + 2) + 2 * kSlack, s.buffered.size()});
  s.line_limit = std::max(s.capacity / 8, s.group_size);
  file.buffer_pos_ = file.buffer_len_ = 0;
  file.at_end_ = true;
  s.thread = std::thread([&s] { s.Run(); });
}

LineGroupReader::~LineGroupReader() {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->stop = true;
  }
  state_->changed.notify_all();
  state_->thread.join();
}

LineSpan LineGroupReader::Next() {
  State& s = *state_;
  std::unique_lock<std::mutex> lock(s.mutex);
  if (s.handed_out) {
    s.free.push_back(s.handed_out);
    s.handed_out = nullptr;
    s.changed.notify_all();
  }
  s.changed.wait(lock, [&] { return !s.filled.empty() || s.done; });
  if (!s.filled.empty()) {
    s.handed_out = s.filled.front();
    s.filled.pop_front();
    return LineSpan(s.handed_out->block.get(), s.handed_out->ranges.data(), s.handed_out->count);
  }
  if (s.failed) throw RuntimeError::Io(kReadError, file_.name_);
  return LineSpan();
}

Batch* LineGroupReader::State::TakeFree() {
  std::unique_lock<std::mutex> lock(mutex);
  changed.wait(lock, [&] { return stop || !free.empty() || batches.size() < kBatches; });
  if (stop) return nullptr;
  if (free.empty()) {
    batches.push_back(std::make_unique<Batch>(capacity, line_limit + 64));
    return batches.back().get();
  }
  Batch* b = free.back();
  free.pop_back();
  return b;
}

void LineGroupReader::State::Publish(Batch* b) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    filled.push_back(b);
  }
  changed.notify_all();
}

// Finds the lines of the `size` bytes of the block with the line ends of
// TextFile::ReadLine: CR, CR LF or LF; Ctrl-Z ends the file. Before the end
// of the file (`eof`), the last byte ends no line: what follows it may
// belong to it. Sets the count to the lines of whole groups, or of all
// lines when the file ends here.
Split LineGroupReader::State::SplitBlock(Batch* b, size_t size, bool eof) const {
  const char* data = b->block.get();
  LineRange* ranges = b->ranges.data();
  const size_t limit = eof ? size : size - 1;  // line ends are looked for before it
  const size_t max = max_length;
  Split split;
  size_t count = 0, start = 0;
  auto add = [&](size_t end) {
    ranges[count++] = {static_cast<uint32_t>(start),
                       static_cast<uint32_t>(std::min(end, start + max))};
  };
  const size_t ctrl_z = WalkLineEnds(
      data, limit, false, [&] { return count < line_limit; },
      [&](size_t q, size_t next) {
        add(q);
        start = std::min(next, size);  // past the data is no LF of ours
      });
  if (ctrl_z < limit) {
    if (ctrl_z > start) add(ctrl_z);
    b->count = count;
    split.final = true;
    return split;
  }
  if (eof && count < line_limit) {
    if (start < size) add(size);  // a last line without a line end
    b->count = count;
    split.final = true;
    return split;
  }
  // Whole groups are handed out; the rest starts the next block.
  b->count = count / group_size * group_size;
  split.lines = count;
  split.rest = b->count < count ? ranges[b->count].begin : start;
  split.start = start;
  return split;
}

// Rewrites a full block that holds no whole group: every line found cut to
// its maximum with its line end, then the start of the line not ended. The
// rest of a long line is never needed, so the block always has room again.
// Returns the bytes of the block.
size_t LineGroupReader::State::Compact(Batch* b, size_t size, const Split& split) const {
  char* data = b->block.get();
  const LineRange* ranges = b->ranges.data();
  size_t out = 0;
  auto keep = [&](size_t from, size_t length) {
    std::memmove(data + out, data + from, length);
    out += length;
  };
  for (size_t i = 0; i < split.lines; ++i) {
    size_t next = i + 1 < split.lines ? ranges[i + 1].begin : split.start;
    size_t end_length = next >= 2 && data[next - 1] == '\n' && data[next - 2] == '\r' ? 2 : 1;
    keep(ranges[i].begin, ranges[i].end - ranges[i].begin);
    keep(next - end_length, end_length);
  }
  if (split.start < size) {
    // Only the last byte can end this line, and no line end is found there
    // until more bytes are read.
    char last = data[size - 1];
    size_t end_length = last == '\r' || last == '\n' || last == kCtrlZ ? 1 : 0;
    size_t length = size - end_length - split.start;
    keep(split.start, std::min(length, max_length));
    keep(size - end_length, end_length);
  }
  return out;
}

void LineGroupReader::State::Run() {
  Batch* b = nullptr;
  bool read_failed = false;
  try {
    b = TakeFree();
  } catch (const std::bad_alloc&) {
    read_failed = true;  // no memory for a block: the caller sees a failed read
  }
  size_t size = 0;
  bool eof = ended;
  if (b && !eof) {
    std::memcpy(b->block.get(), buffered.data(), buffered.size());
    size = buffered.size();
  }
  while (b) {
    while (!eof && size < capacity) {
      ssize_t n = read(fd, b->block.get() + size, capacity - size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        eof = true;
        read_failed = n < 0;
      } else {
        size += static_cast<size_t>(n);
      }
    }
    if (read_failed) break;
    const Split split = SplitBlock(b, size, eof);
    if (split.final) {
      if (b->count > 0) {
        Publish(b);
        b = nullptr;
      }
      break;
    }
    if (b->count == 0) {
      size = Compact(b, size, split);
      continue;
    }
    Batch* next = nullptr;
    try {
      next = TakeFree();
    } catch (const std::bad_alloc&) {
      read_failed = true;
    }
    if (!next) break;
    size -= split.rest;
    std::memcpy(next->block.get(), b->block.get() + split.rest, size);
    Publish(b);
    b = next;
  }
  std::lock_guard<std::mutex> lock(mutex);
  if (b) free.push_back(b);
  done = true;
  failed = read_failed;
  changed.notify_all();
}

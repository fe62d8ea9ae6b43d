// The report of a large pool is several times the size of the picks file, so
// each entry's block is put together in one buffer, the picks padded to their
// columns in whole words.
#include "pool/all_picks.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/short_text.h"
#include "platform/utf8.h"
#include "pool/parallel.h"
#include "pool/picks_file.h"

namespace {

constexpr size_t kColumnWidth = kTeamNameLength;
const char kStars[] = "*************************";
constexpr unsigned kMostThreads = 8;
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

// The line's first `max` bytes, less a UTF-8 character that the cut would
// split. Lines of at most `max` bytes, nearly all of them, return at once.
std::string_view CutLine(std::string_view line, size_t max) {
  if (line.size() <= max) return line;
  return line.substr(0, Utf8CutLength(line, max));
}

}  // namespace

void ReadPicksEntry(const LineSpan& lines, PicksEntry& entry) {
  const std::string_view missing(kNoText, 0);
  const size_t count = lines.size();
  size_t next = 0;
  entry.player = next < count ? CutLine(lines[next++], kMaxLineLength) : missing;
  entry.player_padding = 0;
  if (entry.player.size() < kMaxLineLength && lines[0].size() > kMaxLineLength)
    entry.player_padding = static_cast<uint8_t>(kMaxLineLength - entry.player.size());
  // A pick cut short is padded to its column like any other.
  for (int r = 1; r <= kRounds; ++r) {
    for (int g = 1; g <= GamesInRound(r); ++g)
      entry.picks[r][g] = next < count ? CutLine(lines[next++], TeamName::kMaxLength) : missing;
  }
}

size_t FormatPicksEntry(const PicksEntry& entry, char* block) {
  char* out = Put(block, kStars);
  out = Put(out, "  ");
  out = Put(out, entry.player);
  out = static_cast<char*>(std::memset(out, ' ', entry.player_padding)) + entry.player_padding;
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
  return static_cast<size_t>(out - block);
}

std::string PadTeamName(std::string_view text) {
  std::string padded(text);
  if (padded.size() < kColumnWidth) padded.append(kColumnWidth - padded.size(), ' ');
  return padded;
}

namespace {

// The report's buffers, used again piece after piece: a fresh block of a few
// megabytes each time would cost the kernel as much as writing it.
class Buffers {
 public:
  std::vector<char> Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (free_.empty()) return {};
    std::vector<char> b = std::move(free_.back());
    free_.pop_back();
    return b;
  }
  void GiveBack(std::vector<char> b) {
    std::lock_guard<std::mutex> lock(mutex_);
    free_.push_back(std::move(b));
  }

 private:
  std::mutex mutex_;
  std::vector<std::vector<char>> free_;
};

// The blocks of one piece of the picks file, written in order.
class AllPicksPiece : public PieceWork {
 public:
  AllPicksPiece(ByteSink& sink, Buffers& buffers)
      : sink_(sink), buffers_(buffers), text_(buffers.Take()) {}
  ~AllPicksPiece() override { buffers_.GiveBack(std::move(text_)); }
  void Entry(int64_t, const LineSpan& lines) override {
    ReadPicksEntry(lines, entry_);
    if (text_.size() - used_ < kPicksBlockSize) text_.resize(2 * text_.size() + kPicksBlockSize);
    used_ += FormatPicksEntry(entry_, text_.data() + used_);
  }
  void Commit() override { sink_.Write(std::string_view(text_.data(), used_)); }

 private:
  ByteSink& sink_;
  Buffers& buffers_;
  PicksEntry entry_;
  std::vector<char> text_;  // the blocks, then room
  size_t used_ = 0;
};

}  // namespace

AllPicksPass WriteAllPicksReport(std::string_view dir, ByteSink& sink,
                                 const std::function<void(int64_t, std::string_view)>& on_entry,
                                 const PassOptions& options) {
  AllPicksPass pass;
  if (!on_entry) {
    Buffers buffers;
    // The blocks of a piece are twice its bytes, and are written one piece
    // after the other: a few threads make them as fast as they are written,
    // more would only hold more of them. A piece ahead a thread.
    PassOptions capped = options;
    capped.threads = std::min(PassThreads(options.threads), kMostThreads);
    // A little more than 255 kept, so that a cut can stop before a character.
    capped.line_kept = kEntryLineKept;
    const EntryScan scan = ScanEntries(
        dir, capped,
        [&]() -> std::unique_ptr<PieceWork> {
          return std::make_unique<AllPicksPiece>(sink, buffers);
        },
        1);
    pass.open_code = scan.open_code;
    pass.entries = scan.entries;
    pass.io = scan.io;
    return pass;
  }
  EntryReader reader;
  if ((pass.open_code = reader.Open(dir, kEntryLineKept)) != 0) return pass;
  PicksEntry entry;
  char block[kPicksBlockSize];
  for (LineSpan lines = reader.Next(); !lines.empty(); lines = reader.Next()) {
    for (size_t i = 0; i < lines.size(); i += kEntryLines) {
      ReadPicksEntry(lines.Sub(i, std::min(kEntryLines, lines.size() - i)), entry);
      on_entry(pass.entries, entry.player);
      sink.Write(std::string_view(block, FormatPicksEntry(entry, block)));
      ++pass.entries;
    }
  }
  pass.io = reader.Failure();
  return pass;
}

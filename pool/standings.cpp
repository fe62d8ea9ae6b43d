// A pool may hold a million entries (700 MB), so the pass runs at about the
// speed of reading the file once: every core reads, splits and scores pieces
// of the file (ScanEntries), each pick is compared in whole words, the
// standings are compact records put in order by a linear stable sort on
// their keys, and the report is formatted by hand, in parts on every core,
// into large writes made in order.
#include "pool/standings.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#include "platform/text.h"
#include "platform/utf8.h"
#include "pool/parallel.h"

namespace {

constexpr size_t kPrefetch = 16;      // standings fetched ahead when printing
constexpr size_t kLineStart = 64;     // room for the start of a standings line
constexpr size_t kReportPart = 8192;  // lines formatted by one thread at a time

// The sort key of a standing: it ascends as MaxPossible descends.
uint32_t SortKey(const StandingEntry& entry) {
  return ~(static_cast<uint32_t>(entry.MaxPossible) ^ 0x80000000u);
}

// Writes the decimal text of n at `out`; returns the end.
char* PutInt(char* out, int64_t n) {
  uint64_t u = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  if (n < 0) *out++ = '-';
  char digits[20];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  while (count > 0) *out++ = digits[--count];
  return out;
}

char* Put(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}


}  // namespace

Standings::Standings() = default;
Standings::~Standings() = default;
Standings::Standings(Standings&&) noexcept = default;
Standings& Standings::operator=(Standings&&) noexcept = default;

void Standings::Add(const StandingEntry& entry) {
  if ((size_ & kMask) == 0) blocks_.push_back(std::make_unique<StandingEntry[]>(kMask + 1));
  blocks_.back()[size_ & kMask] = entry;
  keys_.push_back(SortKey(entry));
  ++size_;
}

void Standings::Add(const StandingEntry* entries, size_t count) {
  while (count > 0) {
    if ((size_ & kMask) == 0) blocks_.push_back(std::make_unique<StandingEntry[]>(kMask + 1));
    const size_t room = std::min(count, kMask + 1 - (size_ & kMask));
    std::copy(entries, entries + room, blocks_.back().get() + (size_ & kMask));
    for (size_t i = 0; i < room; ++i) keys_.push_back(SortKey(entries[i]));
    size_ += room;
    entries += room;
    count -= room;
  }
}

void Standings::Clear() {
  std::vector<std::unique_ptr<StandingEntry[]>>().swap(blocks_);
  std::vector<uint32_t>().swap(order_);
  std::vector<uint32_t>().swap(keys_);
  size_ = 0;
}

// A stable radix sort of the entries' numbers on 16-bit digits of the key.
// The high digit is the same for all unless the weights are large, and then
// needs no pass.
void Standings::Sort() {
  const size_t n = size_;
  std::vector<size_t> start(size_t{1} << 16);
  order_.resize(n);
  uint32_t high_digits = 0;  // which bits of the high digit differ
  const uint32_t first = n > 0 ? keys_[0] : 0;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t key = keys_[i];
    ++start[key & 0xFFFF];
    high_digits |= (key ^ first) >> 16;
  }
  size_t sum = 0;
  for (size_t& s : start) sum += std::exchange(s, sum);
  for (size_t i = 0; i < n; ++i) order_[start[keys_[i] & 0xFFFF]++] = static_cast<uint32_t>(i);
  if (high_digits == 0) return;
  std::vector<uint32_t> sorted(n);
  std::fill(start.begin(), start.end(), 0);
  for (uint32_t i : order_) ++start[keys_[i] >> 16];
  sum = 0;
  for (size_t& s : start) sum += std::exchange(s, sum);
  for (uint32_t i : order_) sorted[start[keys_[i] >> 16]++] = i;
  order_.swap(sorted);
}

std::vector<int64_t> StandingRanks(const Standings& standings,
                                   const std::function<bool(uint32_t, uint32_t)>& also_tied) {
  const std::vector<uint32_t>& order = standings.Order();
  std::vector<int64_t> ranks(order.size());
  for (size_t n = 0; n < order.size(); ++n) {
    const bool tied = n > 0 &&
                      standings[order[n]].MaxPossible == standings[order[n - 1]].MaxPossible &&
                      (!also_tied || also_tied(order[n], order[n - 1]));
    ranks[n] = tied ? ranks[n - 1] : static_cast<int64_t>(n) + 1;
  }
  return ranks;
}

namespace {

// One thread, one entry at a time in file order: the debug trace's pass.
StandingsPass ScoreInOrder(std::string_view dir, const Scorer& scorer, ScoringTrace& trace) {
  StandingsPass pass;
  EntryReader reader;
  if ((pass.open_code = reader.Open(dir)) != 0) return pass;
  EntryScore score;
  for (LineSpan lines = reader.Next(); !lines.empty(); lines = reader.Next()) {
    for (size_t i = 0; i < lines.size(); i += kEntryLines) {
      const LineSpan entry = lines.Sub(i, std::min(kEntryLines, lines.size() - i));
      ++pass.player_count;
      const std::string_view name = StandingNameOf(entry[0]);
      trace.BeginEntry(name);
      const int found = scorer.Score(entry, score, [&](int round, std::string_view pick) {
        trace.OpenPick(name, round, pick);
      });
      if (found < kGames) {
        pass.short_entry = std::string(name);
        return pass;
      }
      const StandingEntry standing = MakeStanding(entry[0], score);
      trace.EndEntry(pass.player_count, standing.NameText());
      pass.standings.Add(standing);
    }
  }
  if ((pass.io = reader.Failure())) return pass;
  pass.standings.Sort();
  return pass;
}

// The standings of one piece of the picks file, added to the pass in order.
class StandingsPiece : public PieceWork {
 public:
  StandingsPiece(const Scorer& scorer, StandingsPass& pass) : scorer_(scorer), pass_(pass) {}
  void Entry(int64_t, const LineSpan& lines) override {
    if (scorer_.Score(lines, score_) < kGames) {
      short_entry_ = std::string(StandingNameOf(lines[0]));
      return;
    }
    standings_.push_back(MakeStanding(lines[0], score_));
  }
  void Commit() override {
    pass_.standings.Add(standings_.data(), standings_.size());
    if (short_entry_) pass_.short_entry = std::move(short_entry_);
  }

 private:
  const Scorer& scorer_;
  StandingsPass& pass_;
  EntryScore score_;
  std::vector<StandingEntry> standings_;
  std::optional<std::string> short_entry_;
};

}  // namespace

StandingsPass ScorePicksFile(std::string_view dir, const Scorer& scorer, ScoringTrace* trace,
                             const PassOptions& options) {
  if (trace) return ScoreInOrder(dir, scorer, *trace);
  StandingsPass pass;
  const EntryScan scan = ScanEntries(dir, options, [&]() -> std::unique_ptr<PieceWork> {
    return std::make_unique<StandingsPiece>(scorer, pass);
  });
  FinishStandingsPass(pass, scan);
  return pass;
}

void FinishStandingsPass(StandingsPass& pass, const EntryScan& scan) {
  pass.open_code = scan.open_code;
  pass.player_count = scan.entries;
  pass.io = scan.io;
  if (pass.open_code == 0 && !pass.io && !pass.short_entry) pass.standings.Sort();
}

namespace {

// Formats the report lines of the standings order[from] .. order[to - 1].
void FormatStandingLines(const Standings& standings, size_t from, size_t to, int through_round,
                         std::string& out) {
  // Each line is put together in one piece, from fixed-size moves: a
  // million of them are written. Its start is the same for a whole group.
  char start[kLineStart] = {};
  size_t start_length = 0;
  char line[2 * kLineStart];
  const std::vector<uint32_t>& order = standings.Order();
  int64_t previous = from > 0 ? standings[order[from - 1]].MaxPossible : 0;
  for (size_t n = from; n < to; ++n) {
    // The records of one group lie far apart: fetch ahead.
    if (n + kPrefetch < to) __builtin_prefetch(&standings[order[n + kPrefetch]]);
    const StandingEntry& entry = standings[order[n]];
    if (n == from || entry.MaxPossible != previous) {
      if (entry.MaxPossible != previous) out += "\r\n";
      char* end = Put(start, "After round ");
      end = PutInt(end, through_round);
      end = Put(end, " with ");
      end = PutInt(end, entry.MaxPossible);
      end = Put(end, " possible points (");
      start_length = static_cast<size_t>(end - start);
    }
    std::memcpy(line, start, kLineStart);
    char* end = PutInt(line + start_length, entry.Score);
    end = Put(end, " so far) ");
    std::memcpy(end, entry.Name, sizeof entry.Name);
    end = Put(end + entry.NameLength, "\r\n");
    out.append(line, static_cast<size_t>(end - line));
    previous = entry.MaxPossible;
  }
}

}  // namespace

void WriteStandingsReport(const StandingsPass& pass, int through_round, ByteSink& sink,
                          const PassOptions& options) {
  if (pass.player_count == 0) return;
  sink.Write("  There are " + IntText(pass.player_count) + " players.\r\n\r\n");
  const Standings& standings = pass.standings;
  const size_t lines = standings.Order().size();
  const size_t parts = (lines + kReportPart - 1) / kReportPart;
  const unsigned threads = PassThreads(options.threads);
  std::vector<std::string> texts(std::min<size_t>(parts, 2 * size_t{threads} + 2));
  std::atomic<int64_t> written{0};
  std::atomic<uint64_t> written_bytes{0};
  OrderedWork work;
  // A part's text is kept in the slot of its number modulo the window, which
  // is free again once the part that held it is written.
  work.work = [&](size_t i) {
    std::string& out = texts[i % texts.size()];
    out.clear();
    out.reserve(kReportPart * (2 * kLineStart));
    FormatStandingLines(standings, i * kReportPart, std::min(lines, (i + 1) * kReportPart),
                        through_round, out);
    return true;
  };
  work.commit = [&](size_t i) {
    sink.Write(texts[i % texts.size()]);
    written_bytes.fetch_add(texts[i % texts.size()].size(), std::memory_order_relaxed);
    written.store(static_cast<int64_t>(std::min(lines, (i + 1) * kReportPart)),
                  std::memory_order_relaxed);
  };
  if (options.progress)
    work.tick = [&] {
      options.progress(written.load(std::memory_order_relaxed),
                       written_bytes.load(std::memory_order_relaxed));
    };
  RunOrdered(parts, threads, texts.size(), work);
}

StandingEntry MakeStanding(std::string_view player_line, const EntryScore& score) {
  StandingEntry entry;
  std::string_view name = StandingNameOf(player_line);
  entry.NameLength = static_cast<uint8_t>(name.size());
  std::memcpy(entry.Name, name.data(), name.size());
  // A cut that splits a UTF-8 character leaves its first bytes at the end
  // (never a quote, so StripQuotes kept them): blanks take their place, to
  // the same width, so that the report stays valid UTF-8.
  if (player_line.size() > StandingName::kMaxLength) {
    size_t split = StandingName::kMaxLength - Utf8CutLength(player_line, StandingName::kMaxLength);
    std::memset(entry.Name + entry.NameLength - split, ' ', split);
  }
  entry.Score = score.score;
  entry.StillPossible = score.still_possible;
  entry.MaxPossible = score.max_possible;
  return entry;
}

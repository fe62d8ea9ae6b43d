// The pass on many threads against the one-thread reader: the same entries,
// lines and reports, however the pieces cut the file.
#include "pool/entry_scan.h"

#include <mutex>
#include <string>
#include <vector>

#include "pool/all_picks.h"
#include "pool/picks_file.h"
#include "pool/standings.h"
#include "tests/pools.h"

namespace {

using Entries = std::vector<std::vector<std::string>>;

class EntryScanTest : public PoolTest {};

// The entries as EntryReader hands them out: the reference.
Entries ReadInOrder() {
  Entries entries;
  EntryReader reader;
  EXPECT_EQ(reader.Open(""), 0);
  for (LineSpan lines = reader.Next(); !lines.empty(); lines = reader.Next()) {
    for (size_t i = 0; i < lines.size(); i += kEntryLines) {
      const LineSpan entry = lines.Sub(i, std::min(kEntryLines, lines.size() - i));
      std::vector<std::string>& out = entries.emplace_back();
      for (size_t l = 0; l < entry.size(); ++l) out.emplace_back(entry[l]);
    }
  }
  EXPECT_FALSE(reader.Failure());
  return entries;
}

// Keeps the entries of a piece, and puts them in their place at its commit,
// checking their numbers and that pieces are committed in order.
class Collect : public PieceWork {
 public:
  explicit Collect(Entries& all) : all_(all) {}
  void Entry(int64_t number, const LineSpan& lines) override {
    numbers_.push_back(number);
    std::vector<std::string>& out = entries_.emplace_back();
    for (size_t l = 0; l < lines.size(); ++l) out.emplace_back(lines[l]);
  }
  void Commit() override {
    for (size_t i = 0; i < entries_.size(); ++i) {
      EXPECT_EQ(numbers_[i], static_cast<int64_t>(all_.size()));
      all_.push_back(std::move(entries_[i]));
    }
  }

 private:
  Entries& all_;
  std::vector<int64_t> numbers_;
  Entries entries_;
};

Entries ScanAll(const PassOptions& options, EntryScan* scan_out = nullptr) {
  Entries entries;
  EntryScan scan = ScanEntries("", options, [&] { return std::make_unique<Collect>(entries); });
  EXPECT_EQ(scan.open_code, 0);
  EXPECT_FALSE(scan.io);
  EXPECT_EQ(scan.entries, static_cast<int64_t>(entries.size()));
  if (scan_out) *scan_out = scan;
  return entries;
}

// Two whole entries and a third: lines of every length and line end.
std::string Lines(const std::vector<std::string>& lines, const std::string& end) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + end;
  return bytes;
}

std::vector<std::string> SomeEntry(const std::string& player, int seed) {
  std::vector<std::string> lines{player};
  for (int i = 1; i < 64; ++i) lines.push_back("Team " + std::to_string((i * seed) % 97));
  return lines;
}

TEST_F(EntryScanTest, SameLinesAsTheReaderWherEverThePiecesEnd) {
  const std::vector<std::string> a = SomeEntry("Ann", 3), b = SomeEntry("\"Bob\"", 5),
                                 c = SomeEntry("Cy", 7);
  std::vector<std::string> blanks = SomeEntry("", 11);
  blanks[5] = blanks[6] = "";
  const std::string long_line(300, 'x');  // kept to 255
  std::vector<std::string> long_lines = SomeEntry(long_line, 13);
  long_lines[63] = std::string(270, 'y');
  std::string mixed;  // every line end, in turn
  for (size_t i = 0; i < c.size(); ++i)
    mixed += c[i] + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"CR LF", Lines(a, "\r\n") + Lines(b, "\r\n") + Lines(c, "\r\n")},
      {"lone LF", Lines(a, "\n") + Lines(b, "\n")},
      {"lone CR", Lines(a, "\r") + Lines(b, "\r")},
      {"mixed line ends", Lines(a, "\r\n") + mixed + Lines(b, "\r")},
      {"blank lines and an LF CR", Lines(blanks, "\r\n") + Lines(a, "\n\r")},
      {"long lines", Lines(long_lines, "\r\n") + Lines(a, "\r\n")},
      {"Ctrl-Z at the end", Lines(a, "\r\n") + Lines(b, "\r\n") + "\x1a"},
      {"Ctrl-Z ends the file", Lines(a, "\r\n") + "\x1a" + Lines(b, "\r\n")},
      {"Ctrl-Z inside a line", Lines(a, "\r\n") + "Bo\x1a" + Lines(b, "\r\n")},
      {"short last entry", Lines(a, "\r\n") + Lines({b.begin(), b.begin() + 10}, "\r\n")},
      {"short last entry, no line end", Lines(a, "\r\n") + "Bob\r\nTeam 1"},
      {"short last entry, then Ctrl-Z", Lines(a, "\n") + "Bob\nTeam\r\x1a"},
      {"a player line only", "Ann"},
      {"empty", ""},
      {"only Ctrl-Z", "\x1a"},
      {"entries end with the file", Lines(a, "\r\n") + Lines(b, "\r\n")},
  };
  for (const Case& c : cases) {
    WriteFileBytes("TOURNIX.DAT", c.bytes);
    const Entries expected = ReadInOrder();
    // Every piece size up to a long entry cuts the file at every byte: CR
    // and LF apart, a piece without a line end, an entry over many pieces.
    for (size_t piece = 1; piece <= 420; piece += (piece < 80 ? 1 : 37)) {
      for (unsigned threads : {1u, 4u}) {
        PassOptions options;
        options.threads = threads;
        options.piece_size = piece;
        ASSERT_EQ(ScanAll(options), expected)
            << c.what << ", pieces of " << piece << ", " << threads << " threads";
      }
    }
  }
}

// A line longer than a piece and what is read past it: the entry is read
// on its own.
TEST_F(EntryScanTest, EntryLongerThanWhatIsReadOfItsPiece) {
  std::vector<std::string> huge = SomeEntry("Huge", 3);
  // Such an entry is read 64 KiB at a time: its CR LF also falls across two
  // of those reads (the CR last of the first, or the LF first of the next).
  const size_t before = huge[0].size() + 2 + huge[1].size() + 2;
  for (size_t length : {size_t{100000}, 65535 - before, 65536 - before, 65534 - before}) {
    huge[2] = std::string(length, 'h');
    const std::string bytes = Lines(SomeEntry("Ann", 5), "\r\n") + Lines(huge, "\r\n") +
                              Lines(SomeEntry("Cy", 7), "\n") + "\r\nTail";
    WriteFileBytes("TOURNIX.DAT", bytes);
    const Entries expected = ReadInOrder();
    ASSERT_EQ(expected.size(), 4u);
    for (size_t piece : {size_t{100}, size_t{4096}, size_t{70000}, size_t{1} << 20}) {
      PassOptions options;
      options.threads = 3;
      options.piece_size = piece;
      EXPECT_EQ(ScanAll(options), expected) << "a line of " << length << ", pieces of " << piece;
    }
  }
}

// The reports of a generated pool whose line ends vary: the same bytes on one
// thread, on many, and through the one-thread reader (the debug path).
TEST_F(EntryScanTest, ReportsTheSameOnAnyNumberOfThreads) {
  Bracket results = Results2023();
  InstallResults(results, 2);
  for (int r = 3; r <= kRounds; ++r) results[r] = {};
  const Scorer scorer(results, 2, {0, 1, 2, 3, 4, 5, 6});
  const std::vector<std::string> lines = SplitLines(GeneratedPool(Results2023(), 300, 5));
  std::string bytes;
  for (size_t i = 0; i < lines.size(); ++i)
    bytes += lines[i] + (i % 7 == 0 ? "\n" : i % 11 == 0 ? "\r" : "\r\n");
  struct NoTrace : ScoringTrace {
    void BeginEntry(std::string_view) override {}
    void OpenPick(std::string_view, int, std::string_view) override {}
    void EndEntry(int64_t, std::string_view) override {}
  } no_trace;
  for (const std::string& end : {std::string(), std::string("\x1a"), std::string("Last\r\nA")}) {
    WriteFileBytes("TOURNIX.DAT", bytes + end);
    StandingsPass reference = ScorePicksFile("", scorer, &no_trace);
    StringSink expected_standings, expected_picks;
    if (!reference.short_entry) WriteStandingsReport(reference, 2, expected_standings);
    WriteAllPicksReport("", expected_picks, [](int64_t, std::string_view) {});
    ASSERT_GT(expected_picks.text.size(), bytes.size());
    for (unsigned threads : {1u, 2u, 7u}) {
      for (size_t piece : {size_t{997}, size_t{4096}, size_t{0}}) {
        PassOptions options;
        options.threads = threads;
        options.piece_size = piece;
        const std::string what = std::to_string(threads) + " threads, pieces of " +
                                 std::to_string(piece) + ", end " + std::to_string(end.size());
        StandingsPass pass = ScorePicksFile("", scorer, nullptr, options);
        EXPECT_EQ(pass.player_count, reference.player_count) << what;
        EXPECT_EQ(pass.short_entry, reference.short_entry) << what;
        StringSink standings, picks;
        if (!pass.short_entry) WriteStandingsReport(pass, 2, standings, options);
        EXPECT_EQ(FirstDifference(standings.text, expected_standings.text), "") << what;
        const AllPicksPass all = WriteAllPicksReport("", picks, nullptr, options);
        EXPECT_EQ(all.entries, reference.player_count) << what;
        EXPECT_EQ(FirstDifference(picks.text, expected_picks.text), "") << what;
      }
    }
  }
}

// A sink that fails stops the pass on every thread and reaches the caller.
TEST_F(EntryScanTest, AFailingSinkStopsThePass) {
  WriteFileBytes("TOURNIX.DAT", GeneratedPool(Results2023(), 200, 3));
  struct Failing : ByteSink {
    void Write(std::string_view) override {
      if (++writes == 3) throw std::runtime_error("disk full");
    }
    int writes = 0;
  } sink;
  PassOptions options;
  options.threads = 4;
  options.piece_size = 1000;
  EXPECT_THROW(WriteAllPicksReport("", sink, nullptr, options), std::runtime_error);
  EXPECT_EQ(sink.writes, 3);
  EXPECT_NE(ScanEntries("nowhere", options, [] { return std::unique_ptr<PieceWork>(); }).open_code,
            0);
}

// The progress is told on the caller's thread, and the count only grows.
TEST_F(EntryScanTest, ProgressOnTheCallersThread) {
  WriteFileBytes("TOURNIX.DAT", GeneratedPool(Results2023(), 2000, 3));
  const std::thread::id caller = std::this_thread::get_id();
  int64_t last = 0;
  bool elsewhere = false;
  PassOptions options;
  options.threads = 2;
  options.piece_size = 4096;
  options.progress = [&](int64_t done, uint64_t) {
    elsewhere |= std::this_thread::get_id() != caller;
    EXPECT_GE(done, last);
    last = done;
  };
  struct Slow : PieceWork {
    void Entry(int64_t, const LineSpan&) override {}
    void Commit() override { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }
  };
  const EntryScan scan = ScanEntries("", options, [] { return std::make_unique<Slow>(); });
  EXPECT_EQ(scan.entries, 2000);
  EXPECT_FALSE(elsewhere);
  EXPECT_GT(last, 0);
}

}  // namespace

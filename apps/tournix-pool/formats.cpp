// Rows are put together by hand into large writes: a pool may have a
// million entries.
#include "apps/tournix-pool/formats.h"

#include <algorithm>
#include <charconv>
#include <deque>
#include <future>
#include <memory>
#include <thread>

#include "apps/tournix-pool/output.h"
#include "pool/game_results.h"
#include "pool/scoring.h"
#include "pool/tiebreaker.h"

namespace {

constexpr size_t kChunk = 1 << 16;
constexpr size_t kPrefetch = 16;            // rows fetched ahead
constexpr size_t kRowsPerBlock = 1 << 15;  // rows one thread formats at a time

// Appends n in decimal without a temporary string. The longest int64_t, -9223372036854775808,
// takes 20 characters, so 24 suffice and the error code of to_chars needs no check.
void PutInt(std::string& out, int64_t n) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, static_cast<size_t>(end - digits));
}

// Tested after a whole row or entry, so a write may be somewhat longer than kChunk. Text below
// kChunk stays in out, and each caller has to write that rest itself at the end.
void FlushIfFull(std::string& out, ByteSink& sink) {
  if (out.size() >= kChunk) {
    sink.Write(out);
    out.clear();
  }
}

// The CSV rows of report places [begin, end).
void StandingsCsvRows(const StandingsDetail& detail, const std::vector<int64_t>& ranks,
                      bool finished, size_t begin, size_t end, std::string& out) {
  const Standings& standings = detail.pass.standings;
  const std::vector<uint32_t>& order = standings.Order();
  for (size_t n = begin; n < end; ++n) {
    // The records of one rank lie far apart in the file: fetch ahead.
    if (n + kPrefetch < end) {
      // The bound is this block's end, so the index stays inside order; the last 16 rows of a
      // block go without a prefetch.
      __builtin_prefetch(&standings[order[n + kPrefetch]]);
      __builtin_prefetch(&detail.RoundPoints(order[n + kPrefetch]));
      __builtin_prefetch(detail.PlayerLine(order[n + kPrefetch]).data());
    }
    const uint32_t i = order[n];
    const StandingEntry& entry = standings[i];
    PutInt(out, ranks[n]);
    out.push_back(',');
    AppendCsvField(out, detail.PlayerLine(i));
    out.push_back(',');
    PutInt(out, entry.Score);
    out.push_back(',');
    PutInt(out, entry.MaxPossible);
    for (int32_t points : detail.RoundPoints(i)) {
      out.push_back(',');
      PutInt(out, points);
    }
    out += finished && ranks[n] == 1 ? ",true" : ",false";
    out += kCsvLineEnd;
  }
}

}  // namespace

// Blocks of rows are made on all cores and written in report order, so
// the bytes do not depend on the number of threads.
void WriteStandingsCsv(const StandingsDetail& detail, const std::vector<int64_t>& ranks,
                       bool finished, ByteSink& sink) {
  std::string header =
      "rank,name,score,max_possible,round1,round2,round3,round4,round5,round6,winner";
  header += kCsvLineEnd;
  sink.Write(header);
  const size_t rows = detail.pass.standings.Order().size();
  // Rounds up: 40000 rows give 72767 / 32768 = 2 blocks, the second of 7232 rows. An empty pool
  // gives 0 blocks, and only the header is written.
  const size_t blocks = (rows + kRowsPerBlock - 1) / kRowsPerBlock;
  // hardware_concurrency() may return 0; the outer max keeps the count at 1 or more, so that the
  // first fill below can start a block.
  const size_t threads =
      std::max<size_t>(1, std::min<size_t>(std::thread::hardware_concurrency(), blocks));
  std::deque<std::future<std::string>> pending;
  size_t next = 0;
  auto start_block = [&] {
    const size_t begin = next * kRowsPerBlock, end = std::min(rows, begin + kRowsPerBlock);
    ++next;
    // begin and end are copied because they are gone when start_block returns, while the task may
    // still run. detail and ranks are shared by reference and only read. The futures of std::async
    // wait for their tasks when destroyed, so no task outlives these references even when a write
    // throws.
    pending.push_back(std::async(std::launch::async, [&detail, &ranks, finished, begin, end] {
      std::string out;
      out.reserve((end - begin) * 64);
      StandingsCsvRows(detail, ranks, finished, begin, end, out);
      return out;
    }));
  };
  while (next < blocks && pending.size() < 2 * threads) start_block();
  while (!pending.empty()) {
    // The front is the oldest block, so waiting on it keeps the rows in order even when a later
    // block is ready first. get() also rethrows what the task threw.
    const std::string block = pending.front().get();
    pending.pop_front();
    // The next block starts before this one is written, so the threads stay busy during a slow
    // write. One is started for each one taken, which holds pending to 2 * threads blocks, 16 with
    // 8 threads.
    if (next < blocks) start_block();
    sink.Write(block);
  }
}

// Works in one thread, unlike the CSV form. ranks is indexed by the place in the report, the
// standings by the entry number that order gives for that place.
void WriteStandingsJson(const StandingsDetail& detail, const std::vector<int64_t>& ranks,
                        int through_round, int decided_games, std::optional<int64_t> final_points,
                        bool finished, ByteSink& sink) {
  const Standings& standings = detail.pass.standings;
  const std::vector<uint32_t>& order = standings.Order();
  std::string out = "{\"through_round\": ";
  PutInt(out, through_round);
  out += ", \"decided_games\": ";
  PutInt(out, decided_games);
  out += ", \"players\": ";
  PutInt(out, static_cast<int64_t>(order.size()));
  out += ", \"final_points\": ";
  if (final_points) PutInt(out, *final_points); else out += "null";
  out += ", \"standings\": [";
  for (size_t n = 0; n < order.size(); ++n) {
    const uint32_t i = order[n];
    const StandingEntry& entry = standings[i];
    const std::string_view line = detail.PlayerLine(i);
    // The separator goes before a row, so the last one has no comma after it and an empty pool
    // still gives a valid empty array.
    out += n == 0 ? "\n" : ",\n";
    out += "{\"rank\": ";
    PutInt(out, ranks[n]);
    out += ", \"name\": " + JsonString(line) + ", \"score\": ";
    PutInt(out, entry.Score);
    out += ", \"max_possible\": ";
    PutInt(out, entry.MaxPossible);
    out += ", \"still_possible\": ";
    PutInt(out, entry.StillPossible);
    out += ", \"round_points\": [";
    for (int r = 0; r < kRounds; ++r) {
      if (r > 0) out += ", ";
      PutInt(out, detail.RoundPoints(i)[r]);
    }
    out += "], \"tiebreaker\": ";
    // Tests whether there is a tiebreaker, not its value: a tiebreaker of 0 is written as 0, not
    // as null.
    if (const std::optional<int64_t> tiebreaker = TiebreakerOf(line)) PutInt(out, *tiebreaker);
    else out += "null";
    out += finished && ranks[n] == 1 ? ", \"winner\": true}" : ", \"winner\": false}";
    FlushIfFull(out, sink);
  }
  out += "\n]}\n";
  sink.Write(out);
}

// No flush inside the loop: a tournament has at most 63 games, so the whole text stays small.
void WriteGamesCsv(const DecidedResults& decided, ByteSink& sink) {
  std::string out = "round,game,winner,loser";
  out += kCsvLineEnd;
  for (int r = 1; r <= kRounds; ++r) {
    for (const GameResult& game : RoundResults(decided.results, r)) {
      if (!decided.Decided({game.round, game.game})) continue;
      PutInt(out, game.round);
      out.push_back(',');
      PutInt(out, game.game);
      out.push_back(',');
      AppendCsvField(out, game.winner.str());
      out.push_back(',');
      AppendCsvField(out, game.loser.str());
      out += kCsvLineEnd;
    }
  }
  sink.Write(out);
}

void WriteGamesJson(const DecidedResults& decided, ByteSink& sink) {
  std::string out = "{\"through_round\": ";
  PutInt(out, std::max(decided.rounds.through_round, 0));
  out += ", \"decided_games\": ";
  PutInt(out, decided.decided_count);
  out += ", \"games\": [";
  // Skipped games make a loop index useless for the commas: the flag tells whether a game has been
  // written yet.
  bool first = true;
  for (int r = 1; r <= kRounds; ++r) {
    for (const GameResult& game : RoundResults(decided.results, r)) {
      if (!decided.Decided({game.round, game.game})) continue;
      out += first ? "\n" : ",\n";
      first = false;
      out += "{\"round\": ";
      PutInt(out, game.round);
      out += ", \"game\": ";
      PutInt(out, game.game);
      out += ", \"winner\": " + JsonString(game.winner.str()) +
             ", \"loser\": " + JsonString(game.loser.str()) + "}";
    }
  }
  out += "\n]}\n";
  sink.Write(out);
}

namespace {

// Begin sets up the buffer, Entry adds to it and End writes what is left, so the calls must come
// in that order.
class PicksCsvWriter : public PicksWriter {
 public:
  using PicksWriter::PicksWriter;
  void Begin() override {
    out_ = "name,round,game,pick,status";
    out_ += kCsvLineEnd;
  }
  void Entry(const PicksEntry& entry) override {
    std::string name;
    // Quoted once per entry, since the same field opens all 63 of its rows.
    AppendCsvField(name, entry.player);
    // at numbers the games across the rounds and does not restart: game 1.32 is 32, game 2.1 is 33
    // and the final is 63. Status takes this number, not the round and game.
    for (int r = 1, at = 1; r <= kRounds; ++r) {
      for (int g = 1; g <= GamesInRound(r); ++g, ++at) {
        const std::string_view line = entry.picks[r][g];
        out_ += name;
        out_.push_back(',');
        PutInt(out_, r);
        out_.push_back(',');
        PutInt(out_, g);
        out_.push_back(',');
        AppendCsvField(out_, Scorer::PickText(line));
        out_.push_back(',');
        out_ += PickStatusWord(scorer_.Status(at, line));
        out_ += kCsvLineEnd;
      }
    }
    FlushIfFull(out_, sink_);
  }
  void End() override {
    sink_.Write(out_);
    out_.clear();
  }
};

class PicksJsonWriter : public PicksWriter {
 public:
  using PicksWriter::PicksWriter;
  void Begin() override {
    out_ = "{\"through_round\": ";
    PutInt(out_, scorer_.ThroughRound());
    out_ += ", \"entries\": [";
  }
  void Entry(const PicksEntry& entry) override {
    out_ += first_ ? "\n" : ",\n";
    first_ = false;
    out_ += "{\"name\": " + JsonString(entry.player) + ", \"picks\": [";
    for (int r = 1, at = 1; r <= kRounds; ++r) {
      for (int g = 1; g <= GamesInRound(r); ++g, ++at) {
        const std::string_view line = entry.picks[r][g];
        // at is 1 only for the entry's first pick, so commas also fall between the rounds.
        if (at > 1) out_ += ", ";
        out_ += "{\"round\": ";
        PutInt(out_, r);
        out_ += ", \"game\": ";
        PutInt(out_, g);
        out_ += ", \"pick\": " + JsonString(Scorer::PickText(line)) + ", \"status\": \"" +
                PickStatusWord(scorer_.Status(at, line)) + "\"}";
      }
    }
    out_ += "]}";
    FlushIfFull(out_, sink_);
  }
  void End() override {
    out_ += "\n]}\n";
    sink_.Write(out_);
    out_.clear();
  }

 private:
  // Begin does not reset it, so a writer makes a single document.
  bool first_ = true;
};

}  // namespace

// The writer holds a reference to sink, which must outlive it.
std::unique_ptr<PicksWriter> MakePicksCsvWriter(const DecidedResults& decided, ByteSink& sink) {
  return std::make_unique<PicksCsvWriter>(decided, sink);
}

std::unique_ptr<PicksWriter> MakePicksJsonWriter(const DecidedResults& decided, ByteSink& sink) {
  return std::make_unique<PicksJsonWriter>(decided, sink);
}

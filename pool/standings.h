// standings.h: every entry of TOURNIX.DAT scored, put in order, and the
// standings report.
//
// The order: highest max possible first, equal values in the order of the
// picks file; the rank: 1 + the number of entries with a strictly higher max
// possible. The report: "  There are N players.", a blank line, then one
// line per entry, "After round k with M possible points (S so far) Name",
// with a blank line before each group of equal M (none before a first group
// of 0). Nothing is printed; the report goes to a ByteSink. Cost: one pass
// over the file, 52 bytes of memory an entry, a linear sort.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pool/byte_sink.h"
#include "pool/entry_scan.h"
#include "pool/picks_file.h"
#include "pool/scoring.h"

using StandingName = BoundedString<32>;

// One player's standing, compact so that a million fit in little memory.
struct StandingEntry {
  int32_t Score = 0;          // points earned by correct picks
  int32_t StillPossible = 0;  // points that picks of undecided rounds can still earn
  int32_t MaxPossible = 0;    // Score + StillPossible, the sort key
  uint8_t NameLength = 0;
  char Name[StandingName::kMaxLength] = {};  // the player line cut to 32, quotes stripped
  std::string_view NameText() const { return std::string_view(Name, NameLength); }
};

// The player line as the standings show it: its first 32 characters, then
// one leading and one trailing double quote removed.
inline std::string_view StandingNameOf(std::string_view player_line) {
  return StripQuotes(player_line.substr(0, StandingName::kMaxLength));
}

// The standing of the entry whose player line is `player_line` and whose
// score is `score`: its name as StandingNameOf gives it, a UTF-8 character
// the cut splits blanked to the same width.
StandingEntry MakeStanding(std::string_view player_line, const EntryScore& score);

// Standings in file order, kept in blocks so that a million of them are
// never moved as they grow, and the order to report them in.
class Standings {
 public:
  Standings();
  ~Standings();
  Standings(Standings&&) noexcept;
  Standings& operator=(Standings&&) noexcept;

  void Add(const StandingEntry& entry);
  void Add(const StandingEntry* entries, size_t count);
  size_t size() const { return size_; }
  const StandingEntry& operator[](size_t i) const { return blocks_[i >> kShift][i & kMask]; }
  // Puts the standings in report order; Order()[n] is the file index of the
  // n-th. A stable radix sort, linear in the entries.
  void Sort();
  const std::vector<uint32_t>& Order() const { return order_; }
  // Replaces the report order with `order`, a permutation of the file
  // indexes that keeps equal MaxPossible together (a finer order of ties).
  void SetOrder(std::vector<uint32_t> order) { order_ = std::move(order); }
  void Clear();

 private:
  static constexpr int kShift = 14;
  static constexpr size_t kMask = (size_t{1} << kShift) - 1;
  std::vector<std::unique_ptr<StandingEntry[]>> blocks_;
  size_t size_ = 0;
  std::vector<uint32_t> keys_;  // the sort key of each, so that the sort reads 4 bytes, not 48
  std::vector<uint32_t> order_;
};

// The rank of each standing in report order (Order()[n] has ranks[n]): 1 +
// the number of standings before it that it is not tied with. Tied: the same
// max possible points and, when `also_tied` is given, also_tied(a, b) of
// their file indexes (the tiebreaker's distance, once the final is played).
// In the sorted order that is 1 + the number with a strictly higher max
// possible. Every output that shows a rank takes it from here.
std::vector<int64_t> StandingRanks(
    const Standings& standings, const std::function<bool(uint32_t, uint32_t)>& also_tied = nullptr);

// What a debug trace is told while the picks file is scored, entry by entry.
class ScoringTrace {
 public:
  virtual ~ScoringTrace() = default;
  virtual void BeginEntry(std::string_view name) = 0;  // the standing's name
  virtual void OpenPick(std::string_view name, int round, std::string_view pick) = 0;
  virtual void EndEntry(int64_t number, std::string_view name) = 0;  // only a whole entry
};

struct StandingsPass {
  int open_code = 0;         // DOS code when TOURNIX.DAT could not be opened
  int64_t player_count = 0;  // entries read, one cut short included
  // The name of an entry that the file ends inside; it gets no standing and
  // ends the pass.
  std::optional<std::string> short_entry;
  std::optional<IoFailure> io;  // a failed read, which ends the pass
  Standings standings;          // sorted, unless the pass failed
};

// Scores every entry of TOURNIX.DAT in `dir` with `scorer`, on the threads
// of `options` (ScanEntries); the standings are the same on any number.
// `trace`, when given, is told every step, and the pass goes one entry at a
// time in file order on the caller's thread.
StandingsPass ScorePicksFile(std::string_view dir, const Scorer& scorer,
                             ScoringTrace* trace = nullptr, const PassOptions& options = {});

// Fills `pass` from the scan that made its standings: the counts and the
// failures, and the report order once nothing failed.
void FinishStandingsPass(StandingsPass& pass, const EntryScan& scan);

// Writes the standings report of `pass` (sorted): nothing for 0 players.
// Parts of the report are formatted on the threads of `options` and written
// in order; `options.progress` is told the lines written so far.
void WriteStandingsReport(const StandingsPass& pass, int through_round, ByteSink& sink,
                          const PassOptions& options = {});

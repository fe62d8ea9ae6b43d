// endings.h: every way the last games of a pool can go, and for each the
// top places and what each entry wins.
//
// With m <= kEndingsMaxGamesLeft games left there are 2^m outcomes (the
// winners of the games left). Each outcome decides every game; its scores
// are Scorer's, its order and ranks the standings' (StandingRanks: equal
// points tie), ordered by the tiebreaker only when the final's points are
// recorded (FINAL.DAT, once the final is decided), as the standings do. Tied
// entries share the prizes of the places they occupy (Payouts). Outcomes are
// grouped by champion, the champions in field order. Nothing is printed.
// Cost: 2^m x (entries scored, sorted and ranked), on every core; memory:
// every entry's lines.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_file.h"
#include "pool/game_syntax.h"
#include "pool/picks_file.h"
#include "pool/prizes.h"
#include "pool/standings.h"
#include "pool/tournament.h"
#include "pool/weights.h"

// Every outcome is listed when at most this many games are left (128).
constexpr int kEndingsMaxGamesLeft = 7;
// Places shown in each outcome when no place is paid (no prizes file).
constexpr int kEndingsTopPlaces = 3;

// Whole entries (64 lines each) kept in memory, to be scored many times.
class KeptEntries {
 public:
  // REQUIRES: `entry` has kEntryLines lines.
  void Add(const LineSpan& entry);
  void Append(const KeptEntries& other);
  size_t size() const { return ranges_.size() / kEntryLines; }
  // Entry i's lines; valid until the next Add or Append.
  LineSpan operator[](size_t i) const {
    return LineSpan(bytes_.data(), ranges_.data() + i * kEntryLines, kEntryLines);
  }

 private:
  std::string bytes_;  // each entry's lines, then kLineSlack bytes
  std::vector<LineRange> ranges_;
};

// The entries of TOURNIX.DAT in `dir` in file order, read on every core.
// `pass` gets the counts and failures as ScorePicksFile gives them (no
// standings): the entries are those read before a failure or a short entry.
KeptEntries ReadKeptEntries(std::string_view dir, StandingsPass& pass);

// The pool: its decided games (DecidedResults' results, through_round,
// decided and final_points) and its entries.
struct EndingsPool {
  Bracket results;
  int through_round = 0;
  std::array<bool, kGames + 1> decided{};  // by game number 1..63
  RoundWeights weights;
  std::optional<int64_t> final_points;
  KeptEntries entries;
};

struct EndingPlace {
  uint32_t entry = 0;  // file index
  int64_t rank = 0;    // 1 + the entries strictly ahead
  bool tied = false;   // another entry has the same rank
  int32_t points = 0;
  Cents wins = 0;  // 0 without prizes
};

struct Ending {
  std::vector<TeamName> winners;  // the winner of each of EndingsResult::games
  TeamName champion;
  // The entries ranked within the top places, then any other entry that
  // wins something, in the standings' order.
  std::vector<EndingPlace> places;
};

struct EndingWin {
  uint32_t ending = 0;  // index into EndingsResult::endings
  Cents amount = 0;     // 0 without prizes
};

struct EndingsResult {
  std::vector<GameRef> games;        // the games left, in game order
  bool prizes = false;               // a prize plan was given
  std::vector<Cents> place_amounts;  // PlaceAmounts for the entries; empty without prizes
  int top_places = kEndingsTopPlaces;
  std::vector<Ending> endings;  // grouped by champion, 2^m in all
  // By file index: the endings in which the entry wins a prize (without
  // prizes: comes first, alone or tied), in the order of `endings`.
  std::vector<std::vector<EndingWin>> wins;
};

// The games not decided in `pool`.
std::vector<GameRef> EndingsGamesLeft(const EndingsPool& pool);

// The top places of a plan: the last place paid by its shares (a fee given
// back to the last place aside); kEndingsTopPlaces when none is.
int EndingsTopPlaces(const std::vector<Cents>& place_amounts, const PrizePlan& plan);

// Every ending of `pool`, with `plan`'s prizes when given, on `threads`
// threads (0: every core). Returns "" or why there are none listed (more
// than kEndingsMaxGamesLeft games left).
std::string ComputeEndings(const EndingsPool& pool, const PrizePlan* plan, unsigned threads,
                           EndingsResult* out);

// formats.h: the CSV and JSON forms of the standings, the game results and
// the picks (the text forms are the console's reports, made by pool/).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pool/all_picks.h"
#include "pool/byte_sink.h"
#include "pool/decided_games.h"
#include "pool/scoring.h"
#include "pool/standings_detail.h"
#include "pool/tournament.h"

// The ranks are StandingRanks' (or TiebreakRanks' with --final-points),
// one per standing in report order.

// Header "rank,name,score,max_possible,round1,..,round6,winner", then one
// row per entry in report order; name is the whole player line; winner is
// true for the entries of rank 1 once the pool is `finished` (the final
// decided), else false.
void WriteStandingsCsv(const StandingsDetail& detail, const std::vector<int64_t>& ranks,
                       bool finished, ByteSink& sink);
// {"through_round", "decided_games", "players", "final_points",
// "standings": [{"rank", "name", "score", "max_possible", "still_possible",
// "round_points": [6], "tiebreaker", "winner"}]}, in report order.
void WriteStandingsJson(const StandingsDetail& detail, const std::vector<int64_t>& ranks,
                        int through_round, int decided_games, std::optional<int64_t> final_points,
                        bool finished, ByteSink& sink);

// "round,game,winner,loser", one row per decided game, round by round:
// those of the round files and those recorded beyond them (GAMES.DAT).
void WriteGamesCsv(const DecidedResults& decided, ByteSink& sink);
// {"through_round", "decided_games", "games": [{"round", "game", "winner",
// "loser"}]}: through_round counts the round files only.
void WriteGamesJson(const DecidedResults& decided, ByteSink& sink);

// The picks of entries, written one entry at a time; each pick with its
// status as Scorer::Status gives it, every decided game counted (GAMES.DAT
// too).
class PicksWriter {
 public:
  PicksWriter(const DecidedResults& decided, ByteSink& sink)
      : scorer_(decided.results, decided.rounds.through_round, RoundWeights{}, decided.decided),
        sink_(sink) {}
  virtual ~PicksWriter() = default;
  virtual void Begin() = 0;
  virtual void Entry(const PicksEntry& entry) = 0;
  virtual void End() = 0;

 protected:
  const Scorer scorer_;  // for the statuses alone: no weights
  ByteSink& sink_;
  std::string out_;
};
// "name,round,game,pick,status": 63 rows per entry.
std::unique_ptr<PicksWriter> MakePicksCsvWriter(const DecidedResults& decided, ByteSink& sink);
// {"through_round", "entries": [{"name", "picks": [{"round", "game",
// "pick", "status"}]}]}.
std::unique_ptr<PicksWriter> MakePicksJsonWriter(const DecidedResults& decided, ByteSink& sink);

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
#include "pool/standings_detail.h"
#include "pool/tournament.h"

// The rank of each standing in report order: 1 + the number of entries
// before it that it is not tied with. Tied: the same max possible points,
// and, when `final_points` is given, the same distance of the tiebreaker.
std::vector<int64_t> ReportRanks(const StandingsDetail& detail,
                                 std::optional<int64_t> final_points);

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

// "round,game,winner,loser", one row per decided game, round by round.
void WriteGamesCsv(const Bracket& results, int through_round, ByteSink& sink);
// {"through_round", "games": [{"round", "game", "winner", "loser"}]}.
void WriteGamesJson(const Bracket& results, int through_round, ByteSink& sink);

// right: the round is decided and the pick (cut to 19, quotes stripped)
// equals its game's winner; wrong: decided and not equal; open: undecided.
const char* PickStatus(const Bracket& results, int through_round, int round, int game,
                       std::string_view pick_line);

// The picks of entries, written one entry at a time.
class PicksWriter {
 public:
  PicksWriter(const Bracket& results, int through_round, ByteSink& sink)
      : results_(results), through_(through_round), sink_(sink) {}
  virtual ~PicksWriter() = default;
  virtual void Begin() = 0;
  virtual void Entry(const PicksEntry& entry) = 0;
  virtual void End() = 0;

 protected:
  const Bracket& results_;
  int through_;
  ByteSink& sink_;
  std::string out_;
};
// "name,round,game,pick,status": 63 rows per entry.
std::unique_ptr<PicksWriter> MakePicksCsvWriter(const Bracket& results, int through_round,
                                                ByteSink& sink);
// {"through_round", "entries": [{"name", "picks": [{"round", "game",
// "pick", "status"}]}]}.
std::unique_ptr<PicksWriter> MakePicksJsonWriter(const Bracket& results, int through_round,
                                                 ByteSink& sink);

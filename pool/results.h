// results.h: reading FIELD.DAT and the round files ROUND1.DAT .. ROUND6.DAT.
//
// Each file holds one team name per line, the field in bracket order or the
// winners of one round's games in order. A name keeps its first 19
// characters, then one leading and one trailing double quote go. A winner
// must be one of the two teams of its game. Nothing is printed; each failure
// comes back as a value for the caller to report. Cost: one pass over the
// file, at most 64 lines kept.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pool/pool_files.h"
#include "pool/tournament.h"

struct RoundFileRead {
  enum class Status {
    kMissing,       // the file could not be opened: the round is not entered yet
    kComplete,      // every game of the round read (and checked)
    kShort,         // the file ended before its last game
    kInconsistent,  // a winner that is not one of its game's two teams
    kIoFailure,     // a read failed: `io` says where
  };
  Status status = Status::kMissing;
  int games_read = 0;  // teams[1..games_read] hold what was read
  std::array<TeamName, kFieldSize + 1> teams;
  // kInconsistent: game `games_read` was between `first` and `second`, and
  // the file names teams[games_read] as its winner.
  TeamName first, second;
  IoFailure io;
};

// Reads round `round` (0 the field) of the pool in `dir`; the winners of
// rounds >= 1 are checked against `previous`, the slots of round - 1.
RoundFileRead ReadRoundFile(std::string_view dir, int round,
                            const std::array<TeamName, kFieldSize + 1>& previous);

// The field and every round file, read as the console loads them at
// start-up: each round in turn, a missing one skipped, up to the first
// failure.
struct PoolResults {
  Bracket results;
  int through_round = -1;  // -1 no field; n: the last round whose file opened
  // The first failure, with its round; none when every file read cleanly.
  std::optional<RoundFileRead> failure;
  int failure_round = 0;
};
PoolResults ReadPoolResults(std::string_view dir);

// The bytes of a round file (or of FIELD.DAT) that holds `teams` in order:
// each name exactly as stored, CR LF after each. Every writer of a round
// file writes these bytes, option R as `tournix-pool result`.
std::string RoundFileBytes(const std::vector<TeamName>& teams);

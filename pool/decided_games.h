// decided_games.h: GAMES.DAT, the games decided after the last complete
// round, and FINAL.DAT, the final's total points (doc/games-dat.md); and
// the results of a pool as every reader counts them: the round files, then
// the games recorded beyond them.
//
// GAMES.DAT holds one game per line, "ROUND.GAME WINNER" ("2.3 Houston"),
// in the order they were recorded; blank lines are skipped. The winner is
// the rest of the line after the blanks that follow the game, one leading
// and one trailing double quote removed, cut to 19 characters. FINAL.DAT
// holds one whole number. The console reads neither: a round counts for it
// once its ROUNDn.DAT is there. What GAMES.DAT holds for a round whose
// ROUNDn.DAT exists is not counted: a game the round file agrees with is
// settled (the next writer drops it), one it disagrees with is a conflict
// (check lists it), as is a game whose teams are not known or whose winner
// is neither of them. Nothing is printed; each failure comes back as a
// value with its file and line. Cost: one pass over each file, 63 games.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pool/game_syntax.h"
#include "pool/results.h"

struct RecordedGame {
  GameRef game;
  TeamName winner;
  int64_t line = 0;  // its line in GAMES.DAT; 0 for one not written yet
};

struct GamesFileRead {
  enum class Status {
    kMissing,    // no GAMES.DAT: no game recorded beyond the round files
    kComplete,   // every line read
    kBadLine,    // a line that is no game and winner, or a game twice: `line`, `problem`
    kIoFailure,  // a read failed: `io`
  };
  Status status = Status::kMissing;
  std::vector<RecordedGame> games;  // in file order, up to a bad line
  int64_t line = 0;
  std::string problem;
  IoFailure io;
};
GamesFileRead ReadGamesFile(std::string_view dir);
// The bytes of GAMES.DAT holding `games` in that order, CR LF line ends.
std::string GamesFileBytes(const std::vector<RecordedGame>& games);

struct FinalPointsRead {
  enum class Status { kMissing, kComplete, kBad, kIoFailure };
  Status status = Status::kMissing;
  int64_t points = 0;
  std::string problem;  // kBad: why line 1 is not the points
  IoFailure io;
};
FinalPointsRead ReadFinalPoints(std::string_view dir);
std::string FinalPointsBytes(int64_t points);

// A game of GAMES.DAT that is not counted and not settled.
struct GameConflict {
  RecordedGame recorded;
  std::string what;  // "ROUND2.DAT has Auburn", "its teams are not known yet", ...
};

// The pool's results with every decided game.
struct DecidedResults {
  PoolResults rounds;  // the field and round files, as the console reads them
  Bracket results;     // rounds' winners, then the winners of games counted from GAMES.DAT
  std::array<bool, kGames + 1> decided{};  // by game number 1..63
  int decided_count = 0;                   // games decided in all
  int recorded = 0;                        // of them counted from GAMES.DAT
  GamesFileRead games_file;
  std::vector<RecordedGame> settled;  // of GAMES.DAT, for a round file that agrees
  std::vector<GameConflict> conflicts;
  FinalPointsRead final_file;
  // FINAL.DAT's points once the final is decided.
  std::optional<int64_t> final_points;

  bool Decided(const GameRef& ref) const { return decided[GameNumber(ref)]; }
  // The two teams of a game, as far as they are known ("" where not).
  TeamName FirstTeam(const GameRef& ref) const {
    return TeamsOfGame(results, ref.round, ref.game).first;
  }
  TeamName SecondTeam(const GameRef& ref) const {
    return TeamsOfGame(results, ref.round, ref.game).second;
  }
  // True when both teams of the game are known: the field's for round 1,
  // else the two games before it are decided.
  bool TeamsKnown(const GameRef& ref) const;
  // The games counted from GAMES.DAT, in game order.
  std::vector<RecordedGame> Counted() const;
  // The round files failed (or there is no field): nothing beyond them counts.
  bool RoundsFailed() const { return rounds.through_round < 0 || rounds.failure.has_value(); }
  // GAMES.DAT or FINAL.DAT could not be read or has a bad line.
  bool FilesFailed() const;
};
DecidedResults ReadDecidedResults(std::string_view dir);

// What check says of these files: a bad line or a failed read, each
// conflict (errors), and FINAL.DAT while the final is not decided (a
// warning). Settled games are none: the next writer drops them.
struct DecidedFinding {
  bool error = true;
  std::string file;  // the path as PoolPath gives it
  int64_t line = 0;
  std::string what;
};
std::vector<DecidedFinding> DecidedFindings(std::string_view dir, const DecidedResults& decided);
// The first of them that makes FilesFailed() true: "GAMES.DAT:3: ..." as
// one line; "" when none does.
std::string DecidedFilesProblem(std::string_view dir, const DecidedResults& decided);

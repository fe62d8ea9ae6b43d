// pool_view.h: everything the pool's web pages show, already computed.
//
// The web layer never reads the pool files (FIELD.DAT, ROUNDn.DAT, ...): whoever
// runs it fills a PoolView from the pool and hands it over, and the pages only
// lay it out. Strings are the bytes of the pool files (UTF-8 expected, never
// trusted: every page escapes them). A part that could not be computed has an
// empty value and a reason, which the page shows instead.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pool/endings.h"
#include "pool/rooting.h"
#include "pool/scoring.h"
#include "pool/tournament.h"

namespace web {

// The bracket's shape is the pool's (pool/tournament.h: kRounds,
// GamesInRound, GameIndex); these are the pages' names for it.
constexpr int kTeams = kFieldSize;
constexpr int kPicks = kGames;  // round 1 game 1 to round 6 game 1
// Index of game g (1-based) of round r (1-based) in a 63-pick list.
constexpr int PickIndex(int r, int g) { return GameIndex(r, g); }

using PickState = PickStatus;  // the core's one rule (Scorer::Status)
enum class Tristate { kUnknown, kNo, kYes };

struct GameResult {
  int round = 0, game = 0;  // 1-based
  std::string winner, loser;
};

struct StandingsRow {
  int rank = 0;      // 1-based; equal max possible shares a rank
  int entry = 0;     // index into PoolView::entries
  std::string name;  // the player line
  long score = 0;
  long max_possible = 0;
  std::array<long, kRounds> per_round{};  // points won in each round
};

// The 63 picks of an entry, round by round. Each distinct text is held once
// for the whole process and every entry points at it: a pool of 100,000
// entries costs 0.5 KB an entry, not 2 KB. Thread-safe.
class PickTexts {
 public:
  PickTexts();  // every pick ""
  const std::string& operator[](int i) const { return *text_[i]; }
  void Set(int i, std::string_view text);

 private:
  std::array<const std::string*, kPicks> text_;
};

struct Entry {
  std::string player;  // the player line, "Name [tiebreaker]"
  PickTexts picks;
  std::array<PickState, kPicks> state{};  // right, wrong or still open
};

struct EntryOutlook {
  int entry = 0;  // index into PoolView::entries
  Tristate can_win = Tristate::kUnknown;
  std::optional<double> chance_first;  // 0..1, ties shared; none when unknown
  std::vector<std::string> champions;  // champions with which it can still win
  // With prizes (Outlook::prizes): the chance of finishing in a paid place
  // and the expected winnings in currency units; none when unknown.
  std::optional<double> chance_prize;
  std::optional<double> expected_winnings;
};

// For one game of the next round: each entry's chance to finish first if the
// first team wins and if the second does.
struct RootingGame {
  int round = 0, game = 0;
  std::string team_a, team_b;
  struct Row {
    int entry = 0;
    double if_a = 0, if_b = 0;
    RootFor root = RootFor::kEither;  // pool/rooting.h's answer
  };
  std::vector<Row> rows;
};

struct Outlook {
  bool computing = false;  // being computed, nothing to show yet
  std::string reason;      // why there is none, when not computing and empty
  std::string summary;     // the outlook's heading sentence (pool/outlook_words.h)
  std::string method;      // e.g. "exact, every one of the 32768 outcomes"
  std::string model;       // e.g. "coin (every game even)"
  int games_left = 0;
  std::string computed_at;  // local time the result was computed
  // The results it was computed on, as the pages head it: "round 2", or
  // "no results" before round 1 (PoolView::ResultsWords).
  std::string as_of;
  bool updating = false;  // shown while a newer one is computed on newer results
  bool decided = false;   // the tournament is over: each entry's place is known
  bool prizes = false;    // the outlook counted the prizes of the pool's prizes file
  std::vector<EntryOutlook> entries;
  std::vector<RootingGame> rooting;  // the games of the next round
  // Every way the games left can go, when at most kEndingsMaxGamesLeft are
  // left (its entries are indexes into PoolView::entries); else none, and
  // why in `endings_reason`.
  std::shared_ptr<const EndingsResult> endings;
  std::string endings_reason;
};

struct PoolView {
  std::string title = "Office pool";
  std::string read_at;  // local time the pool files were read

  // The field: 64 names in bracket order, or none and the reason.
  std::vector<std::string> field;
  std::string field_reason;

  int results_through = 0;  // rounds with results, 0..6
  // The games of those rounds, then those of GAMES.DAT beyond them, in game order.
  std::vector<GameResult> results;
  // The field and the winners of every decided game, in the core's bracket
  // (other games empty): the teams of each game still to be played come
  // from it (TeamsOfGame).
  Bracket bracket;

  std::optional<std::array<int, kRounds>> weights;  // points a right pick wins per round
  std::string weights_reason;

  std::vector<StandingsRow> standings;
  std::string standings_reason;  // e.g. "Did not find enough picks for player X"
  // The standings by points, highest first (equal points by max possible):
  // each an index into `standings` and its rank by points. The loader fills
  // it; the pages compute it when it is empty.
  std::vector<std::pair<int, int>> by_score;
  // Entry -> index into `standings`, so that an entry's page finds its row
  // at once; filled by the loader, looked for in `standings` when empty.
  std::vector<int> standing_of;

  std::vector<Entry> entries;
  std::string entries_reason;

  // The player lines of the .PIX files that wait for option F and that its
  // check would take, in file name order.
  std::vector<std::string> waiting;

  Outlook outlook;

  // The final's points (FINAL.DAT) once the final is played: ties on points
  // in the standings are then ordered by the tiebreaker.
  std::optional<long> final_points;

  int recorded_games = 0;  // games of GAMES.DAT beyond the round files (tournix-pool result)

  // True when the entry form should not take brackets any more for reasons
  // of the pool itself (round 1 has results, or a game's result is
  // recorded); the server adds its close time.
  // The results the standings count, as an outlook's "as of" says them:
  // "round 2", or "game 3.4" (the last game recorded) when GAMES.DAT holds
  // games of a round not yet whole.
  std::string ResultsWords() const {
    if (recorded_games > 0 && !results.empty()) {
      const GameResult& last = results.back();
      if (static_cast<int>(results.size()) != GameIndex(last.round, GamesInRound(last.round)) + 1)
        return "game " + std::to_string(last.round) + "." + std::to_string(last.game);
      return "round " + std::to_string(last.round);
    }
    return results_through > 0 ? "round " + std::to_string(results_through) : "no results";
  }
  bool Over() const { return results_through >= kRounds; }

  bool Round1Decided() const { return results_through >= 1 || recorded_games > 0; }
};

// The order of `standings` (in the pool's order) by points, highest first,
// equal points in the pool's order, with the ranks it gives: each an index
// into `standings` and its rank. Cost: one sort.
std::vector<std::pair<int, int>> StandingsByScore(const std::vector<StandingsRow>& standings);

}  // namespace web

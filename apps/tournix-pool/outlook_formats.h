// outlook_formats.h: the outlook as text, CSV and JSON; the ratings file of
// --ratings; and the shard files of --shard / --merge.
//
// Nothing here prints or reads a file: the command does. Every number is
// written from the engine's integers, or from its doubles with a fixed
// format, so the bytes follow from the result alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pool/byte_sink.h"
#include "pool/outlook.h"

// What the reports need beside the engine's result: the pool it ran on and
// each entry's standing, by file index.
struct OutlookReport {
  const OutlookPool* pool = nullptr;
  const OutlookResult* result = nullptr;
  std::vector<int32_t> scores;      // points from the decided games
  std::vector<int32_t> max_scores;  // max possible, as the standings give it
};

// "coin", "seed" or "ratings".
const char* OutlookModelName(OutlookModel model);
// The line that heads the text forms: the round, the games left, the method
// (exact over 2^m outcomes, or simulated with N and the seed) and the model.
std::string OutlookMethodLine(const OutlookResult& result, int through_round);

// One line per entry in file order under the method line; each followed by
// the champions with which it can still come first.
void WriteOutlookText(const OutlookReport& report, ByteSink& sink);
// name,score,max_score,outcomes,first_alone,first_shared,best_finish,
// worst_finish,can_win (and first_alone_margin,first_shared_margin when
// simulated), one row per entry in file order.
void WriteOutlookCsv(const OutlookReport& report, ByteSink& sink);
// The document described in the manual page: the method, the model, the
// entries with the CSV's fields, champions, chance_first and share, and with
// `rooting` the guide for the next round's games.
void WriteOutlookJson(const OutlookReport& report, bool rooting, ByteSink& sink);

// The two teams of each of the result's next games (field names).
struct RootingGame {
  int round = 0, game = 0;  // the game's number in its round, from 1
  std::string first, second;
};
std::vector<RootingGame> RootingGames(const OutlookPool& pool, const OutlookResult& result);
// The rooting guide: per next game, per entry, the chance of first place if
// the one team wins and if the other does, and whom to root for.
void WriteRootingText(const OutlookReport& report, ByteSink& sink);
// round,game,first_team,second_team,name,chance_if_first,chance_if_second,root_for
void WriteRootingCsv(const OutlookReport& report, ByteSink& sink);

// A ratings file: CSV (RFC 4180) rows "team,rating", an optional header row
// "team,rating", Elo ratings. Fills `ratings` by team id; false with a
// reason ("line 3: ...", "no rating for Duke") when a row is bad or a team
// of the field has none. Names not in the field are ignored.
bool ParseRatingsCsv(std::string_view text, const std::vector<std::string>& team_names,
                     std::vector<double>* ratings, std::string* error);

// One shard file: the pool's content hash, the options that change the
// answer, and the engine's part with its exact integers.
struct OutlookShard {
  std::string pool_hash;        // hex SHA-256, see PoolContentHash
  bool rooting = false;         // computed with --next
  std::vector<double> ratings;  // by team id, the ratings model only
  OutlookResult result;         // a part: shard_index of shard_count
};
std::string OutlookShardJson(const OutlookShard& shard);
// False with a reason when `text` is not a shard file.
bool ParseOutlookShard(std::string_view text, OutlookShard* shard, std::string* error);

// record_result.h: the winner of one game recorded as soon as it ends
// (`tournix-pool result`): what it changes in the pool, worked out before
// anything is written, then written.
//
// A game is under way when both its teams are known and it is not decided.
// Its winner goes into GAMES.DAT; when it is the last game of the round
// after the round files, that round's file is created with the bytes that
// option R writes (RoundFileBytes), and so on for any later round that the
// games already recorded complete, and the games of complete rounds leave
// GAMES.DAT (the file goes when none is left). Games that GAMES.DAT holds
// for a round file that agrees with them go too; those it disagrees with
// stay for check to list. The final can carry its total points (FINAL.DAT),
// also once the final is decided. Nothing is printed. Cost: one read of the
// round files, GAMES.DAT and FINAL.DAT; the write of the files changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pool/decided_games.h"

// One file of the pool replaced whole, or removed.
struct PoolFileChange {
  std::string name;                  // the standard name, "ROUND2.DAT"
  std::optional<std::string> bytes;  // the new content; nullopt removes the file
  bool create = false;               // the file must not exist when it is written
  friend bool operator==(const PoolFileChange&, const PoolFileChange&) = default;
};

class PoolWrite;
// Makes `changes` as one PoolChange (all the files or none) with `held`, the
// lock of the pool taken and the pool recovered. Returns "" or why:
// CommitFailure's words.
std::string CommitFileChanges(const PoolWrite& held, const std::vector<PoolFileChange>& changes);
// What a writer says when PoolChange::Commit failed with `code` in `dir`:
// a round file made meanwhile (kDosFileExists), a change committed whose
// files the next writer puts in place, or nothing changed.
std::string CommitFailure(std::string_view dir, int code);

struct ResultPlan {
  enum class Refusal {
    kNone,
    kUsage,  // the command line names no game under way, or no team of it
    kPool,   // the pool's files have errors
  };
  Refusal refusal = Refusal::kNone;
  std::string error;                    // why, when refused
  std::vector<PoolFileChange> changes;  // in the order to write them; none: nothing to do
  std::vector<std::string> review;      // what changes, a line each, for the user
};

// What recording `winner` (as typed: MatchTeam) for `game` changes in the
// pool read as `pool`; `points`, the final's total points, only for 6.1.
ResultPlan PlanResult(std::string_view dir, const DecidedResults& pool, const GameRef& game,
                      std::string_view winner, std::optional<int64_t> points);

// Records the result in `dir` through the pool's write path (PoolWrite,
// PoolChange: all the files or none): under the pool's lock the pool is
// read again, and the changes are made only while they are still `shown`,
// what the user agreed to. Returns "" or why nothing was changed.
std::string CommitResult(std::string_view dir, const GameRef& game, std::string_view winner,
                         std::optional<int64_t> points, const std::vector<PoolFileChange>& shown);

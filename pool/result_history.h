// result_history.h: HISTORY.DAT, the results that `tournix-pool result`
// recorded, oldest first, which `result --undo` takes back newest first
// (doc/games-dat.md).
//
// One line a result, as a line of GAMES.DAT ("2.3 Houston"), CR LF line
// ends; a star before the game ("*2.16 Houston") when recording it created
// its round's file. A round file written by option R at the console has no
// star: --undo leaves it. A correction keeps the file true: a corrected
// game's winner is changed in place, a cleared game leaves the file, and a
// star goes when its round file is removed. Nothing is printed. Cost: one
// pass over at most 63 lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pool/decided_games.h"
#include "pool/record_result.h"

struct HistoryEntry {
  GameRef game;
  TeamName winner;
  bool made_round = false;  // recording it created its round's file
  friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
};

struct HistoryRead {
  enum class Status { kMissing, kComplete, kBadLine, kIoFailure };
  Status status = Status::kMissing;
  std::vector<HistoryEntry> entries;  // oldest first, up to a bad line
  int64_t line = 0;                   // kBadLine: where, and why
  std::string problem;
  IoFailure io;
};
HistoryRead ReadHistory(std::string_view dir);
std::string HistoryBytes(const std::vector<HistoryEntry>& entries);
// "HISTORY.DAT:3: ..." for a bad line or a failed read; "" otherwise.
std::string HistoryProblem(std::string_view dir, const HistoryRead& read);

// The change of HISTORY.DAT that recording `winner` for `game` makes, added
// to `changes`; `made_round`: the record creates the game's round file.
// Returns "" or why HISTORY.DAT cannot be read (nothing is added then).
std::string AddResultToHistory(std::string_view dir, const GameRef& game, const TeamName& winner,
                               bool made_round, std::vector<PoolFileChange>& changes);

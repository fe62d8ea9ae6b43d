// pool_files.h: the names of the pool's files and where they lie.
//
// A pool is a directory. Every function here takes the directory as given
// ("" is the current directory, as the console uses it) and returns the path
// to open. The pool's files may lie there in any letter case (copied from
// another system as field.dat, 1234.pix): FindPoolFile finds a file under
// its own spelling, and a new file takes the standard one. Only the lookups
// touch the disk: one read of the directory each; the rest cost constant.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/errors.h"

// One failure that ends the work at hand: a runtime error code (100 read,
// 101 write, 103 file not open, 106 invalid number) and where it happened,
// as in "WEIGHTS.DAT line 3". The console shows it as "Runtime error <code>
// at <location>."; other programs report it their own way.
struct IoFailure {
  int code = 0;
  std::string location;
};

// Runs `reading` (the reading of a pool file); a RuntimeError it throws
// comes back as the IoFailure it names, except an interruption, which goes on.
template <class Reading>
std::optional<IoFailure> CatchIoFailure(Reading&& reading) {
  try {
    reading();
    return std::nullopt;
  } catch (const RuntimeError& e) {
    if (e.IsInterruption()) throw;
    return IoFailure{e.ExitStatus(), e.Location()};
  }
}

inline constexpr char kFieldFileName[] = "FIELD.DAT";
inline constexpr char kWeightsFileName[] = "WEIGHTS.DAT";
inline constexpr char kPicksFileName[] = "TOURNIX.DAT";
inline constexpr char kSynonymsFileName[] = "SYNONYMS.DAT";
inline constexpr char kPixExtension[] = ".PIX";
// Kept by tournix-pool only (doc/games-dat.md): the games decided after the
// last complete round, and the final's total points.
inline constexpr char kGamesFileName[] = "GAMES.DAT";
inline constexpr char kFinalFileName[] = "FINAL.DAT";
inline constexpr char kHistoryFileName[] = "HISTORY.DAT";  // what `result --undo` takes back
// Kept by tournix-pool only (doc/prizes-dat.md): the fee and the prizes by place.
inline constexpr char kPrizesFileName[] = "PRIZES.DAT";

// FIELD.DAT for round 0, ROUND1.DAT .. ROUND6.DAT for rounds 1 to 6.
std::string RoundDataFileName(int round);

// `name` in the pool directory `dir`: `name` itself when `dir` is empty.
std::string PoolPath(std::string_view dir, std::string_view name);

// True for a base name that the pool keeps data in: FIELD.DAT, ROUND1.DAT ..
// ROUND6.DAT, WEIGHTS.DAT, TOURNIX.DAT, SYNONYMS.DAT, GAMES.DAT, FINAL.DAT, HISTORY.DAT,
// PRIZES.DAT, any *.PIX, the import's PIXBATCH.JNL and claimed *.PIX.IMPORTING files,
// and the journal of a change, POOLCHNG.JNL, in any letter case.
bool IsPoolDataName(std::string_view base);

// The pool file of standard name `name` (FIELD.DAT, 12345678.PIX) as it lies
// in `dir`, in any letter case.
struct PoolFileLookup {
  std::string path;    // the path to open: of the spelling found, else of `name`
  std::string found;   // that spelling; "" when there is none
  std::string second;  // a second spelling of the same name there, an error
                       // that FindSpellingClash reports ("" when none)
};
// When two spellings are there, `found` is the standard one if it is among
// them, else the first in name order.
PoolFileLookup FindPoolFile(std::string_view dir, std::string_view name);
// FindPoolFile(dir, name).path: where every reader and writer of the pool's
// files opens them.
std::string PoolFilePath(std::string_view dir, std::string_view name);

// Two names in `dir` that are one pool data file (IsPoolDataName) in two
// letter cases, the first such pair in name order; none when every pool file
// is there once.
std::optional<std::pair<std::string, std::string>> FindSpellingClash(std::string_view dir);

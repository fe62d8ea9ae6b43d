// pool_check.h: a health check of a pool, every problem with its file and
// line.
//
// Errors are what would make a report wrong or a file fail to load: a
// missing field or weights file, a file that ends early, a winner that is
// not one of its game's teams, a round file after a missing one, a weight
// that is no 16-bit whole number, a short last entry, a pick that is none
// of the field's teams that can reach its game (compared as the standings
// compare: cut to 19, quotes stripped), blank lines inside the data and
// stray lines after it, a bad line of GAMES.DAT or FINAL.DAT, a game of
// GAMES.DAT that its round file contradicts or that fits no game
// (doc/games-dat.md), a bad line of HISTORY.DAT, a bad line of PRIZES.DAT or prizes
// that cannot be (doc/prizes-dat.md). Warnings are what the pool allows but a manager
// wants to know: the same player line twice, identical brackets, a field team twice, a name longer
// than 19 characters, blank lines after the data, a blank player line, FINAL.DAT before the final,
// or a journal that a writer cut short left (POOLCHNG.JNL, PIXBATCH.JNL), with what the next writer
// does with it. Nothing is printed.
// Cost: one pass over each file; memory about 40 bytes an entry.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct PoolFinding {
  enum class Severity { kError, kWarning };
  Severity severity = Severity::kError;
  std::string file;  // the path as PoolPath gives it
  int64_t line = 0;  // 1-based; 0 for the file as a whole
  std::string what;
};

struct PoolCheck {
  std::vector<PoolFinding> findings;  // by file (field, rounds, games, history, prizes, weights,
                                      // picks, journals), then line
  int64_t entries = 0;                // entries read from TOURNIX.DAT
  bool HasErrors() const;
};

// Checks the pool in `dir`. `on_batch(entries, bytes)`, when given, is told
// after each batch how many entries and about how many bytes of TOURNIX.DAT
// have been read.
PoolCheck CheckPool(std::string_view dir,
                    const std::function<void(int64_t, uint64_t)>& on_batch = nullptr);

// "FILE:LINE: error: what" (no ":LINE" for a whole file).
std::string FindingText(const PoolFinding& finding);

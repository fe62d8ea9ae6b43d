// game_results.h: the games decided so far and SYNONYMS.DAT, the words the
// game results report uses in place of "defeated".
//
// SYNONYMS.DAT is optional: one word per line, each kept to 24 characters,
// at most 256 lines read. The report of round r: a blank line, "  In round r
// ...", a blank line, then "  <winner> <word> <loser>" per game, the word
// drawn by the caller's random source. Nothing is printed. Cost: linear in
// the games.
#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "pool/byte_sink.h"
#include "pool/pool_files.h"
#include "pool/tournament.h"

using Synonym = BoundedString<24>;
constexpr int kMaxSynonyms = 256;

struct SynonymsRead {
  std::vector<Synonym> words;  // none when the file is missing
  std::optional<IoFailure> io;  // a failed read
};
SynonymsRead ReadSynonyms(std::string_view dir);

// A uniform random integer from 0 to n - 1.
using RandomSource = std::function<int(int n)>;
// "defeated" without synonyms, else one of them, each equally likely.
Synonym ChooseVictoryWord(const std::vector<Synonym>& words, const RandomSource& random);

struct GameResult {
  int round = 0, game = 0;
  TeamName winner, loser;
};
// The games of round r (1..6) of `results`, in order.
std::vector<GameResult> RoundResults(const Bracket& results, int round);

// Writes the section of round r to `sink`, one word drawn per game.
void WriteRoundReport(const Bracket& results, int round, const std::vector<Synonym>& words,
                      const RandomSource& random, ByteSink& sink);

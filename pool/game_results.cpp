/*
 * Loads the optional replacement words and turns a bracket into the text of one round's report.
 * WriteRoundReport takes the games from RoundResults, asks ChooseVictoryWord for the word between
 * winner and loser, and hands the finished section to the sink in a single Write.
 */
#include "pool/game_results.h"

#include "platform/errors.h"
#include "platform/text.h"
#include "platform/text_file.h"

SynonymsRead ReadSynonyms(std::string_view dir) {
  SynonymsRead read;
  TextFile file;
  if (file.OpenRead(PoolFilePath(dir, kSynonymsFileName)) != 0) return read;
  try {
    while (!file.Eof() && read.words.size() < kMaxSynonyms)
      read.words.push_back(file.ReadLine(Synonym::kMaxLength));
    file.Close();
  } catch (const RuntimeError& e) {
    // An interruption passes on to the caller; another RuntimeError is recorded in io, and the
    // words read before it are kept.
    if (e.IsInterruption()) throw;
    read.io = IoFailure{e.ExitStatus(), e.Location()};
  }
  return read;
}

Synonym ChooseVictoryWord(const std::vector<Synonym>& words, const RandomSource& random) {
  if (words.empty()) return "defeated";
  return words[random(static_cast<int>(words.size()))];
}

std::vector<GameResult> RoundResults(const Bracket& results, int round) {
  std::vector<GameResult> games;
  for (int g = 1; g <= GamesInRound(round); ++g) {
    const TeamName& winner = results[round][g];
    const GameTeams teams = TeamsOfGame(results, round, g);
    // The loser is the other of the game's two teams, told apart by name.
    games.push_back({round, g, winner, winner == teams.first ? teams.second : teams.first});
  }
  return games;
}

void WriteRoundReport(const Bracket& results, int round, const std::vector<Synonym>& words,
                      const RandomSource& random, ByteSink& sink) {
  std::string out = "\r\n  In round " + IntText(round) + " ...\r\n\r\n";
  for (const GameResult& game : RoundResults(results, round)) {
    out += "  " + game.winner.str() + " " + ChooseVictoryWord(words, random).str() + " " +
           game.loser.str() + "\r\n";
  }
  sink.Write(out);
}

/*
 * Reads HISTORY.DAT into entries, turns entries back into its bytes, and works out how the file
 * changes when a result is recorded. ReadHistory keeps a failure as a status, HistoryProblem puts
 * it into words, and AddResultToHistory stops on those words, so a damaged file is not replaced by
 * the part that could be read.
 */
#include "pool/result_history.h"

#include <array>

#include "platform/errors.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "pool/pool_problems.h"

HistoryRead ReadHistory(std::string_view dir) {
  HistoryRead read;
  TextFile file;
  // A file that does not open stays kMissing, for which HistoryProblem returns "", so the first
  // recorded result starts from an empty list.
  if (file.OpenRead(PoolFilePath(dir, kHistoryFileName)) != 0) return read;
  read.status = HistoryRead::Status::kComplete;
  std::array<bool, kGames + 1> seen{};
  try {
    while (!file.Eof()) {
      const int64_t line = file.LineNumber();
      const std::string whole = file.ReadLine();
      std::string_view text = whole;
      if (text.find_first_not_of(" \t") == std::string_view::npos) continue;
      HistoryEntry entry;
      const size_t start = text.find_first_not_of(" \t");
      if (text[start] == '*') {
        entry.made_round = true;
        // Drops the blanks before the star too: for " *2.16 Houston" start is 1, two characters
        // go, and "2.16 Houston" is parsed.
        text.remove_prefix(start + 1);
      }
      RecordedGame game;
      std::string problem = ParseGameLine(text, game);
      if (problem.empty() && seen[GameNumber(game.game)])
        problem = "game " + GameText(game.game) + " is recorded twice";
      if (!problem.empty()) {
        read.status = HistoryRead::Status::kBadLine;
        read.line = line;
        read.problem = problem;
        break;
      }
      seen[GameNumber(game.game)] = true;
      entry.game = game.game;
      entry.winner = game.winner;
      read.entries.push_back(entry);
    }
    file.Close();
  } catch (const RuntimeError& e) {
    // An interruption must reach the caller, not pass for a failed read.
    if (e.IsInterruption()) throw;
    read.status = HistoryRead::Status::kIoFailure;
    read.io = {e.ExitStatus(), e.Location()};
  }
  return read;
}

std::string HistoryBytes(const std::vector<HistoryEntry>& entries) {
  std::string bytes;
  for (const HistoryEntry& entry : entries)
    bytes += (entry.made_round ? "*" : "") + GamesFileBytes({{entry.game, entry.winner, 0}});
  return bytes;
}

std::string HistoryProblem(std::string_view dir, const HistoryRead& read) {
  const std::string path = PoolPath(dir, kHistoryFileName);
  if (read.status == HistoryRead::Status::kBadLine)
    return path + ":" + IntText(read.line) + ": " + read.problem;
  if (read.status == HistoryRead::Status::kIoFailure) return IoProblem(read.io);
  return "";
}

std::string AddResultToHistory(std::string_view dir, const GameRef& game, const TeamName& winner,
                               bool made_round, std::vector<PoolFileChange>& changes) {
  HistoryRead history = ReadHistory(dir);
  if (std::string problem = HistoryProblem(dir, history); !problem.empty()) return problem;
  // A game taken out of the pool by hand may still stand here; the new one
  // takes its place.
  std::erase_if(history.entries, [&game](const HistoryEntry& e) { return e.game == game; });
  // Goes last, as the newest. Were the game's old entry still there, the next ReadHistory would
  // stop at the second one with kBadLine.
  history.entries.push_back({game, winner, made_round});
  changes.push_back({kHistoryFileName, HistoryBytes(history.entries), false});
  return "";
}

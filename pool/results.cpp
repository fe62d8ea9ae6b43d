/*
 * Loads a pool's field and round winners from disk, and turns a list of teams into file bytes.
 * Rounds are read in ascending order because each one is checked against the slots filled by the
 * round before. A round that stops early still hands over the teams it read, then ends the load.
 */
#include "pool/results.h"

#include "platform/errors.h"
#include "platform/text_file.h"

RoundFileRead ReadRoundFile(std::string_view dir, int round,
                            const std::array<TeamName, kFieldSize + 1>& previous) {
  RoundFileRead read;
  TextFile file;
  if (file.OpenRead(PoolFilePath(dir, RoundDataFileName(round))) != 0) return read;
  read.status = RoundFileRead::Status::kComplete;
  try {
    for (int g = 1; g <= GamesInRound(round); ++g) {
      if (file.Eof()) {
        read.status = RoundFileRead::Status::kShort;
        break;
      }
      TeamName name19 = file.ReadLine(TeamName::kMaxLength);
      TeamName team = StripQuotes(name19.str());
      read.teams[g] = team;
      read.games_read = g;
      // The teams of game g sit in slots 2g - 1 and 2g of the round before: game 3 is between
      // slots 5 and 6. Round 0 skips the test.
      if (round >= 1 && !(team == previous[2 * g]) && !(team == previous[2 * g - 1])) {
        read.status = RoundFileRead::Status::kInconsistent;
        read.first = previous[2 * g - 1];
        read.second = previous[2 * g];
        break;
      }
    }
    file.Close();
  } catch (const RuntimeError& e) {
    // An interruption must reach the caller, not pass for a read failure.
    if (e.IsInterruption()) throw;
    read.status = RoundFileRead::Status::kIoFailure;
    read.io = {e.ExitStatus(), e.Location()};
  }
  return read;
}

PoolResults ReadPoolResults(std::string_view dir) {
  PoolResults pool;
  for (int r = 0; r <= kRounds; ++r) {
    // Round 0 passes its own slots merely to fill the parameter.
    RoundFileRead read = ReadRoundFile(dir, r, pool.results[r > 0 ? r - 1 : 0]);
    if (read.status == RoundFileRead::Status::kMissing) continue;
    pool.through_round = r;
    for (int g = 1; g <= read.games_read; ++g) pool.results[r][g] = read.teams[g];
    if (read.status != RoundFileRead::Status::kComplete) {
      pool.failure = read;
      pool.failure_round = r;
      break;
    }
  }
  return pool;
}

std::string RoundFileBytes(const std::vector<TeamName>& teams) {
  std::string bytes;
  for (const TeamName& team : teams) bytes += team.str() + "\r\n";
  return bytes;
}

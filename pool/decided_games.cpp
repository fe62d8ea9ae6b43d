/*
 * Reads GAMES.DAT and FINAL.DAT, merges them with the round files into one bracket, and words
 * whatever does not fit as findings. ReadDecidedResults drives the reading: the round files come
 * first and take precedence, then each recorded game is counted, settled or turned into a
 * conflict. Parse and read failures travel as status values inside DecidedResults, and the
 * findings functions later turn them into text with a path and line. The two Bytes functions
 * produce the text that the readers here take back in.
 */
#include "pool/decided_games.h"

#include <algorithm>

#include "platform/errors.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "pool/pool_problems.h"

namespace {

// An empty line is blank too, since the search finds nothing in it.
bool IsBlankLine(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

// "2.3 Houston" -> the game and the winner; the error otherwise.
std::string ParseGameLine(std::string_view line, RecordedGame& out) {
  // The line must not be blank: start would be npos and substr would throw. ReadGamesFile skips
  // blank lines before it calls this.
  const size_t start = line.find_first_not_of(" \t");
  const size_t end = line.find_first_of(" \t", start);
  const std::string_view game_text = line.substr(start, end - start);
  if (game_text.find('.') == std::string_view::npos)
    return "\"" + std::string(game_text) + "\" is not ROUND.GAME, such as 2.3";
  const GameParse parse = ParseGame(game_text);
  if (!parse.game) return parse.error;
  // With "2.3" alone end is npos, and with "2.3  " the search past the blanks gives npos; both end
  // in the "no winner" error.
  const size_t name = end == std::string_view::npos ? end : line.find_first_not_of(" \t", end);
  if (name == std::string_view::npos) return "game " + GameText(*parse.game) + " has no winner";
  out.game = *parse.game;
  out.winner = StripQuotes(line.substr(name));
  return "";
}

}  // namespace

GamesFileRead ReadGamesFile(std::string_view dir) {
  GamesFileRead read;
  TextFile file;
  if (file.OpenRead(PoolFilePath(dir, kGamesFileName)) != 0) return read;
  read.status = GamesFileRead::Status::kComplete;
  // An entry of 0 means the game has not been read yet, which is what the duplicate test below
  // relies on.
  std::array<int64_t, kGames + 1> line_of{};  // where each game was read
  try {
    while (!file.Eof()) {
      const int64_t line = file.LineNumber();
      const std::string text = file.ReadLine();
      if (IsBlankLine(text)) continue;
      RecordedGame game;
      game.line = line;
      std::string problem = ParseGameLine(text, game);
      // The game is looked up only after a successful parse, because a failed one leaves game.game
      // unset.
      if (problem.empty() && line_of[GameNumber(game.game)] != 0)
        problem = "game " + GameText(game.game) + " is recorded twice, also on line " +
                  IntText(line_of[GameNumber(game.game)]);
      // Reading stops at the first bad line, but the games before it stay in read.games, and
      // ReadDecidedResults still counts them.
      if (!problem.empty()) {
        read.status = GamesFileRead::Status::kBadLine;
        read.line = line;
        read.problem = problem;
        break;
      }
      line_of[GameNumber(game.game)] = line;
      read.games.push_back(game);
    }
    file.Close();
  } catch (const RuntimeError& e) {
    // An interruption is not a fault of the file, so it goes on to the caller instead of becoming
    // kIoFailure.
    if (e.IsInterruption()) throw;
    read.status = GamesFileRead::Status::kIoFailure;
    read.io = {e.ExitStatus(), e.Location()};
  }
  return read;
}

std::string GamesFileBytes(const std::vector<RecordedGame>& games) {
  std::string bytes;
  for (const RecordedGame& game : games) {
    const std::string& name = game.winner.str();
    // Quotes keep a name's blanks or quotes at its ends, as the reader strips them.
    const bool quote =
        !name.empty() && (name.front() == ' ' || name.front() == '\t' || name.front() == '"' ||
                          name.back() == ' ' || name.back() == '\t' || name.back() == '"');
    // A winner with a leading blank, " Iowa", is written as 2.3 " Iowa"; without the quotes the
    // reader would skip that blank with the separator.
    bytes += GameText(game.game) + " " + (quote ? "\"" + name + "\"" : name) + "\r\n";
  }
  return bytes;
}

FinalPointsRead ReadFinalPoints(std::string_view dir) {
  FinalPointsRead read;
  TextFile file;
  if (file.OpenRead(PoolFilePath(dir, kFinalFileName)) != 0) return read;
  try {
    const std::string line = file.ReadLine();
    // On a blank line both searches give npos; word then stays empty, which makes the line kBad.
    const size_t start = line.find_first_not_of(" \t"), end = line.find_last_not_of(" \t");
    const std::string_view word =
        start == std::string::npos ? "" : std::string_view(line).substr(start, end + 1 - start);
    // At most nine digits are accepted, so the largest total is 999999999. A sign or a decimal
    // point makes the line bad.
    bool digits = !word.empty() && word.size() <= 9;
    for (char c : word) {
      digits = digits && c >= '0' && c <= '9';
      // "147" builds up as 1, 14, 147. The value means something only when status ends as
      // kComplete.
      read.points = read.points * 10 + (c - '0');
    }
    read.status = digits ? FinalPointsRead::Status::kComplete : FinalPointsRead::Status::kBad;
    if (!digits) read.problem = "\"" + line + "\" is not the final's total points, a whole number";
    file.Close();
  } catch (const RuntimeError& e) {
    if (e.IsInterruption()) throw;
    read.status = FinalPointsRead::Status::kIoFailure;
    read.io = {e.ExitStatus(), e.Location()};
  }
  return read;
}

std::string FinalPointsBytes(int64_t points) { return IntText(points) + "\r\n"; }

bool DecidedResults::TeamsKnown(const GameRef& ref) const {
  // Round 1 has no games before it; its teams come from the field, which is there unless
  // through_round is negative.
  if (ref.round == 1) return rounds.through_round >= 0;
  // Game g is fed by games 2g - 1 and 2g of the round before: 2.3 needs 1.5 and 1.6.
  return decided[GameNumber({ref.round - 1, 2 * ref.game - 1})] &&
         decided[GameNumber({ref.round - 1, 2 * ref.game})];
}

std::vector<RecordedGame> DecidedResults::Counted() const {
  std::vector<RecordedGame> counted;
  for (int n = 1; n <= kGames; ++n) {
    const GameRef ref = GameOfNumber(n);
    if (ref.round <= rounds.through_round || !decided[n]) continue;
    counted.push_back({ref, results[ref.round][ref.game], 0});
  }
  for (RecordedGame& game : counted) {
    for (const RecordedGame& read : games_file.games)
      if (read.game == game.game) game.line = read.line;
  }
  return counted;
}

// A missing file is no failure: either one may be absent.
bool DecidedResults::FilesFailed() const {
  using G = GamesFileRead::Status;
  using F = FinalPointsRead::Status;
  return games_file.status == G::kBadLine || games_file.status == G::kIoFailure ||
         final_file.status == F::kBad || final_file.status == F::kIoFailure;
}

DecidedResults ReadDecidedResults(std::string_view dir) {
  DecidedResults d;
  d.rounds = ReadPoolResults(dir);
  d.results = d.rounds.results;
  d.games_file = ReadGamesFile(dir);
  d.final_file = ReadFinalPoints(dir);
  // Both files have been read by now, so their own problems can still be reported, but no game is
  // marked decided.
  if (d.RoundsFailed()) return d;
  const int through = d.rounds.through_round;
  for (int n = 1; n <= kGames; ++n) d.decided[n] = GameOfNumber(n).round <= through;
  // By game number: a game's teams are known once the two before it are counted.
  std::array<const RecordedGame*, kGames + 1> by_number{};
  // The pointers refer into d.games_file.games, which must not grow or shrink while by_number is
  // in use.
  for (const RecordedGame& game : d.games_file.games) by_number[GameNumber(game.game)] = &game;
  // File order does not matter: with round 1 complete, 3.1 may stand in GAMES.DAT before 2.1 and
  // 2.2 and still count, as those two are handled first.
  for (int n = 1; n <= kGames; ++n) {
    if (!by_number[n]) continue;
    const RecordedGame& game = *by_number[n];
    const GameRef& ref = game.game;
    // The round file's winner stands either way; a recorded game of a complete round never changes
    // the bracket.
    if (ref.round <= through) {
      const TeamName& in_file = d.rounds.results[ref.round][ref.game];
      if (in_file == game.winner) {
        d.settled.push_back(game);
      } else {
        d.conflicts.push_back(
            {game, RoundDataFileName(ref.round) + " has " + in_file.str() + " as its winner"});
      }
      continue;
    }
    // A conflict carries forward: if 2.1 is rejected, 3.1 has an unknown team and is rejected as
    // well.
    if (!d.TeamsKnown(ref)) {
      d.conflicts.push_back({game, "its teams are not known yet"});
      continue;
    }
    // The teams come from d.results, which already holds the winners counted earlier in this loop.
    if (!(game.winner == d.FirstTeam(ref)) && !(game.winner == d.SecondTeam(ref))) {
      d.conflicts.push_back({game, game.winner.str() + " is not a team of the game, " +
                                       d.FirstTeam(ref).str() + " against " +
                                       d.SecondTeam(ref).str()});
      continue;
    }
    // The winner and the decided mark must be set together: TeamsKnown reads the mark, and
    // FirstTeam and SecondTeam read the winner when the next round's game is checked.
    d.results[ref.round][ref.game] = game.winner;
    d.decided[n] = true;
    ++d.recorded;
  }
  for (int n = 1; n <= kGames; ++n) d.decided_count += d.decided[n];
  if (d.final_file.status == FinalPointsRead::Status::kComplete && through == kRounds)
    d.final_points = d.final_file.points;
  return d;
}

namespace {

std::string FindingLine(const DecidedFinding& f) {
  return f.file + (f.line > 0 ? ":" + IntText(f.line) : "") + ": " + f.what;
}

// The findings of a bad or unreadable GAMES.DAT or FINAL.DAT.
std::vector<DecidedFinding> FileFindings(std::string_view dir, const DecidedResults& d,
                                         bool games) {
  // Holds at most one finding, since each file has a single status. The games flag picks the file,
  // so that DecidedFindings can put the conflicts between the two.
  std::vector<DecidedFinding> findings;
  const std::string games_path = PoolPath(dir, kGamesFileName);
  const std::string final_path = PoolPath(dir, kFinalFileName);
  if (games) {
    if (d.games_file.status == GamesFileRead::Status::kBadLine)
      findings.push_back({true, games_path, d.games_file.line, d.games_file.problem});
    if (d.games_file.status == GamesFileRead::Status::kIoFailure)
      findings.push_back({true, games_path, 0, IoProblem(d.games_file.io)});
  } else {
    if (d.final_file.status == FinalPointsRead::Status::kBad)
      findings.push_back({true, final_path, 1, d.final_file.problem});
    if (d.final_file.status == FinalPointsRead::Status::kIoFailure)
      findings.push_back({true, final_path, 0, IoProblem(d.final_file.io)});
  }
  return findings;
}

}  // namespace

std::string DecidedFilesProblem(std::string_view dir, const DecidedResults& d) {
  // GAMES.DAT is looked at first, so its problem hides one in FINAL.DAT. Conflicts are not
  // considered here.
  for (bool games : {true, false}) {
    const std::vector<DecidedFinding> findings = FileFindings(dir, d, games);
    if (!findings.empty()) return FindingLine(findings.front());
  }
  return "";
}

std::vector<DecidedFinding> DecidedFindings(std::string_view dir, const DecidedResults& d) {
  std::vector<DecidedFinding> findings = FileFindings(dir, d, true);
  const std::string games = PoolPath(dir, kGamesFileName), final = PoolPath(dir, kFinalFileName);
  std::vector<GameConflict> conflicts = d.conflicts;
  // Conflicts were collected in game order; sorting a copy by line lists them as they stand in
  // GAMES.DAT.
  std::sort(conflicts.begin(), conflicts.end(), [](const GameConflict& a, const GameConflict& b) {
    return a.recorded.line < b.recorded.line;
  });
  for (const GameConflict& c : conflicts)
    findings.push_back({true, games, c.recorded.line,
                        "game " + GameText(c.recorded.game) + ": " + c.recorded.winner.str() +
                            " recorded, but " + c.what});
  for (const DecidedFinding& f : FileFindings(dir, d, false)) findings.push_back(f);
  // This is the one warning among the findings. It is held back when the round files failed,
  // because then it is not known whether the final is decided.
  if (d.final_file.status == FinalPointsRead::Status::kComplete && !d.RoundsFailed() &&
      d.rounds.through_round < kRounds)
    findings.push_back({false, final, 0, "the final's points, but the final is not decided"});
  return findings;
}

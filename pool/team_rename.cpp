/*
 * Works out what renaming a team would change in the pool's files, and keeps the result in a plan
 * instead of writing it. PlanTeamRename reads the decided results, settles the old and new names,
 * then goes through the field and round files, the games, the history, the picks and the waiting
 * .PIX files. For each it gives RenameLines a rule that finds the old name in a line, and a file
 * with a hit joins the plan with its complete new bytes. A refusal ends the work at once and can
 * leave earlier changes in the plan, so the refusal is to be looked at before the changes.
 */
#include "pool/team_rename.h"

#include <algorithm>
#include <optional>

#include "platform/durable.h"
#include "platform/text.h"
#include "pool/decided_games.h"
#include "pool/game_syntax.h"
#include "pool/picks_file.h"
#include "pool/pix_waiting.h"
#include "pool/pool_files.h"
#include "pool/pool_problems.h"
#include "pool/results.h"
#include "pool/scoring.h"
#include "pool/standings.h"
#include "pool/text_lines.h"
#include "pool/typed_text.h"

namespace {

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The file `name` with its lines renamed: `where(index, text)` gives, for a
// line that names the old team, the offset in it where the name begins (the
// rest of the line becomes the new name), and nothing for any other line.
// Added to the plan when any line changed.
template <class Where>
void RenameLines(const std::string& name, bool picks, std::string_view bytes,
                 std::string_view new_name, Where&& where, TeamRenamePlan& plan) {
  const TextLines lines = SplitTextLines(bytes);
  TeamRenamePlan::FileChange change;
  change.name = name;
  change.picks = picks;
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  // Starts at -1 so that a hit in entry 0 counts as a new entry.
  int64_t last_entry = -1;
  for (size_t i = 0; i < lines.lines.size(); ++i) {
    const TextLine& line = lines.lines[i];
    const std::optional<size_t> at = where(i, line.text);
    if (at) {
      if (change.lines++ == 0) change.first_line = static_cast<int64_t>(i) + 1;
      // Lines come in rising order, so comparing with the last entry is enough to count each once:
      // hits at indexes 70, 90 and 130 fall in entries 1, 1 and 2, which makes 2 entries.
      const int64_t entry = static_cast<int64_t>(i / kEntryLines);
      if (entry != last_entry) ++change.entries, last_entry = entry;
      out += line.text.substr(0, *at);
      out += new_name;
    } else {
      out += line.text;
    }
    // Each line keeps its own ending, so a file with mixed line ends changes only where the name
    // stood.
    out += line.end;
  }
  // A file without a hit stays out of the plan, even though its text was copied on the way.
  if (change.lines == 0) return;
  out += lines.rest;
  change.bytes = std::move(out);
  plan.changes.push_back(std::move(change));
}

// Reads a file of the pool that is there (`found` its name); false, with
// the plan refused, when it cannot be read.
bool ReadPoolFile(std::string_view dir, const std::string& found, std::string& bytes,
                  TeamRenamePlan& plan) {
  const int code = ReadWholeFile(PoolPath(dir, found), bytes);
  if (code == 0) return true;
  plan.refusal = TeamRenamePlan::Refusal::kPool;
  plan.error =
      PoolPath(dir, found) + " cannot be read (error " + IntText(code) + "): nothing is renamed";
  return false;
}

// Where the winner's name begins in a line of GAMES.DAT: after the game and
// the blanks that follow it (as its reader parses it).
size_t WinnerOffset(std::string_view line) {
  // For "  12 Duke" start is 2, end is 4 and the result is 5. A line with no name gives its full
  // length; the callers ask only about lines whose winner was already parsed and matched.
  const size_t start = line.find_first_not_of(" \t");
  const size_t end = line.find_first_of(" \t", start);
  const size_t name = end == std::string_view::npos ? end : line.find_first_not_of(" \t", end);
  return name == std::string_view::npos ? line.size() : name;
}

}  // namespace

// Returns the reason a name cannot be used, or an empty string when it can. The length limit
// counts bytes, not characters.
std::string TeamNameProblem(std::string_view name) {
  const std::string quoted = Quoted(name);
  switch (CheckTypedText(name, TeamName::kMaxLength)) {
    case TypedTextFault::kNone: break;
    case TypedTextFault::kBlank: return "the new name is blank";
    case TypedTextFault::kNotUtf8:
      return "the new name " + quoted + " has bytes that are not UTF-8 text";
    case TypedTextFault::kControl:
      return "the new name must not contain tabs, line breaks or control characters";
    case TypedTextFault::kTooLong:
      return "the new name " + quoted + " has " + IntText(static_cast<long long>(name.size())) +
             " bytes; a team's name holds at most " + IntText(TeamName::kMaxLength) +
             " (an accented letter takes 2 or 3)";
  }
  // front() and back() need a name that is not empty; a blank one has already returned in the
  // switch above.
  if (name.front() == ' ' || name.back() == ' ')
    return "the new name " + quoted + " has a blank at its start or end";
  if (name.front() == '"' || name.back() == '"')
    return "the new name " + quoted +
           " has a double quote at its start or end, which the pool's "
           "readers take off";
  return "";
}

std::vector<std::string> TeamRenamePlan::Review() const {
  std::vector<std::string> lines;
  for (const FileChange& change : changes) {
    const char* noun = change.picks ? " pick" : " line";
    std::string what = change.lines == 1
                           ? (change.picks ? "1 pick, line " : "line ") + IntText(change.first_line)
                           : IntText(change.lines) + noun + "s";
    if (change.lines > 1 && change.picks && change.entries > 1)
      what += " in " + IntText(change.entries) + " entries";
    if (change.lines > 1) what += ", the first on line " + IntText(change.first_line);
    lines.push_back("  " + change.name + ": " + what);
  }
  return lines;
}

// Refusal kPool means the pool's files stand in the way, kUsage that one of the two names does.
// Without a refusal, an empty list of changes means there is nothing to rename.
TeamRenamePlan PlanTeamRename(std::string_view dir, std::string_view old_typed,
                              std::string_view new_name) {
  TeamRenamePlan plan;
  using Refusal = TeamRenamePlan::Refusal;
  const DecidedResults decided = ReadDecidedResults(dir);
  const PoolResults& pool = decided.rounds;
  if (decided.RoundsFailed()) {
    plan.refusal = Refusal::kPool;
    plan.error = pool.through_round < 0
                     ? PoolPath(dir, kFieldFileName) + ": no field: the pool has not been set up"
                     : RoundProblem(pool.failure_round, *pool.failure);
    return plan;
  }
  const GamesFileRead& games = decided.games_file;
  // The winners to rename are found by the line numbers of the parsed games, so a games file that
  // does not parse stops the plan.
  if (games.status == GamesFileRead::Status::kBadLine) {
    plan.refusal = Refusal::kPool;
    plan.error = PoolPath(dir, kGamesFileName) + ":" + IntText(games.line) + ": " + games.problem;
    return plan;
  }
  if (games.status == GamesFileRead::Status::kIoFailure) {
    plan.refusal = Refusal::kPool;
    plan.error = IoProblem(games.io);
    return plan;
  }
  // Slot 0 of a round is not a team; the field begins at slot 1.
  std::vector<TeamName> field(pool.results[0].begin() + 1, pool.results[0].end());
  const TeamMatch match = MatchTeam(old_typed, field, "the field");
  if (!match.team) {
    plan.refusal = Refusal::kUsage;
    plan.error = match.error;
    return plan;
  }
  // From here on the field's own spelling is used, not what was typed, because the files are
  // searched for that spelling.
  plan.old_team = *match.team;
  if (std::string problem = TeamNameProblem(new_name); !problem.empty()) {
    plan.refusal = Refusal::kUsage;
    plan.error = problem;
    return plan;
  }
  plan.new_team = new_name;
  const std::string old_name = plan.old_team.str();
  const std::string upper_new = UpCaseString(new_name);
  for (const TeamName& team : field) {
    // The old team is passed over, so "Duke" can become "DUKE"; any other team that matches
    // without regard to letter case refuses the rename.
    if (team == plan.old_team || UpCaseString(team.str()) != upper_new) continue;
    plan.refusal = Refusal::kUsage;
    plan.error = "the field has a team " + Quoted(team.str()) + " already: " + Quoted(new_name) +
                 " would be two teams" + (team == new_name ? "" : " in any letter case");
    return plan;
  }
  // Tested only after the checks above, so an unchanged name still has to be a valid one.
  if (old_name == new_name) return plan;

  // The field and the round files: their data lines, as their reader cuts them.
  auto whole_line = [&old_name](std::string_view text) -> std::optional<size_t> {
    // Offset 0 replaces the whole line, along with anything PickText leaves out of the comparison.
    if (Scorer::PickText(text) == old_name) return 0;
    return std::nullopt;
  };
  std::string bytes;
  // Round 0 is the field; a round whose file is not there yet is skipped.
  for (int r = 0; r <= kRounds; ++r) {
    const PoolFileLookup file = FindPoolFile(dir, RoundDataFileName(r));
    if (file.found.empty()) continue;
    if (!ReadPoolFile(dir, file.found, bytes, plan)) return plan;
    const size_t games = static_cast<size_t>(GamesInRound(r));
    RenameLines(
        file.found, false, bytes, new_name,
        [&](size_t i, std::string_view text) {
          // Lines past the round's number of games are not data and stay as they are, even if they
          // hold the old name.
          return i < games ? whole_line(text) : std::nullopt;
        },
        plan);
  }
  if (games.status == GamesFileRead::Status::kComplete) {
    const PoolFileLookup file = FindPoolFile(dir, kGamesFileName);
    std::vector<bool> renamed;  // by line index
    for (const RecordedGame& game : games.games) {
      if (game.winner != plan.old_team) continue;
      if (renamed.size() < static_cast<size_t>(game.line)) renamed.resize(game.line);
      renamed[game.line - 1] = true;
    }
    if (!renamed.empty()) {
      if (!ReadPoolFile(dir, file.found, bytes, plan)) return plan;
      RenameLines(
          file.found, false, bytes, new_name,
          [&](size_t i, std::string_view text) -> std::optional<size_t> {
            if (i >= renamed.size() || !renamed[i]) return std::nullopt;
            return WinnerOffset(text);
          },
          plan);
    }
  }
  // HISTORY.DAT: its winners as its reader parses them, so that result
  // --undo finds the renamed team in the pool still. A line that does not
  // parse stays as it is, for check to report.
  if (const PoolFileLookup file = FindPoolFile(dir, kHistoryFileName); !file.found.empty()) {
    if (!ReadPoolFile(dir, file.found, bytes, plan)) return plan;
    RenameLines(
        file.found, false, bytes, new_name,
        [&](size_t, std::string_view text) -> std::optional<size_t> {
          const size_t start = text.find_first_not_of(" \t");
          if (start == std::string_view::npos) return std::nullopt;
          // The star is left out for the parser and added back to the offset: in "*12 Duke" star
          // is 1, the name is at 3 in the remainder, and the result is 4.
          const size_t star = text[start] == '*' ? start + 1 : 0;
          RecordedGame game;
          if (!ParseGameLine(text.substr(star), game).empty() || game.winner != plan.old_team)
            return std::nullopt;
          return star + WinnerOffset(text.substr(star));
        },
        plan);
  }
  // The picks of TOURNIX.DAT, as scoring compares them; player lines stay.
  if (const PoolFileLookup file = FindPoolFile(dir, kPicksFileName); !file.found.empty()) {
    if (!ReadPoolFile(dir, file.found, bytes, plan)) return plan;
    const TextLines lines = SplitTextLines(bytes);
    if (lines.lines.size() % kEntryLines != 0) {
      const size_t first = lines.lines.size() / kEntryLines * kEntryLines;
      plan.refusal = Refusal::kPool;
      plan.error = PoolPath(dir, file.found) + ":" + IntText(static_cast<long long>(first) + 1) +
                   ": " + ShortEntryProblem(StandingNameOf(lines.lines[first].text));
      return plan;
    }
    RenameLines(
        file.found, true, bytes, new_name,
        [&](size_t i, std::string_view text) {
          // Every 64th line, from index 0, is a player line, so a player who has the team's name
          // keeps it.
          return i % kEntryLines == 0 ? std::nullopt : whole_line(text);
        },
        plan);
  }
  // The picks of the waiting .PIX files, exactly as option F checks them.
  for (const WaitingPix& pix : ListWaitingPixFiles(dir)) {
    if (!IsRegularFile(PoolPath(dir, pix.OnDisk()))) continue;
    if (!ReadPoolFile(dir, pix.OnDisk(), bytes, plan)) return plan;
    RenameLines(
        pix.OnDisk(), true, bytes, new_name,
        [&](size_t i, std::string_view text) -> std::optional<size_t> {
          // The text must equal the old name exactly, without PickText; the player line and
          // anything after the first 64 lines are left alone.
          if (i == 0 || i >= kEntryLines || text != old_name) return std::nullopt;
          return 0;
        },
        plan);
  }
  return plan;
}

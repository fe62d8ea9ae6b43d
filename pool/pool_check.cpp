#include "pool/pool_check.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "platform/directory.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "pool/decided_games.h"
#include "pool/picks_file.h"
#include "pool/pix_import.h"
#include "pool/pool_files.h"
#include "pool/pool_write.h"
#include "pool/prizes.h"
#include "pool/result_history.h"
#include "pool/scoring.h"
#include "pool/tournament.h"

namespace {

using Severity = PoolFinding::Severity;

constexpr int kBadPicksShown = 3;  // the picks of one entry shown one by one

class Checker {
 public:
  explicit Checker(std::string_view dir) : dir_(dir) {}

  void Add(Severity severity, const std::string& name, int64_t line, std::string what) {
    check_.findings.push_back({severity, PoolPath(dir_, name), line, std::move(what)});
  }

  // A pool file that did not open with `code`. One that is not there is
  // `missing` (no finding when that is empty); one that is there but does not
  // open (not a regular file, no permission) is an error whatever the file,
  // for every reader of the pool takes it as missing without a word.
  void NotOpened(const std::string& name, int code, Severity severity, std::string missing) {
    if (code == kDosFileNotFound || code == kDosPathNotFound) {
      if (!missing.empty()) Add(severity, name, 0, std::move(missing));
      return;
    }
    Add(Severity::kError, name, 0,
        "cannot be opened (error " + IntText(code) +
            (code == kDosAccessDenied ? ": not a regular file, or not readable" : "") +
            "): the pool is read as if it were missing");
  }

  // The lines of a pool file (cut to 255); nullopt when it does not open
  // (NotOpened says why), with a finding when a read fails.
  std::optional<std::vector<std::string>> Lines(const std::string& name, Severity severity,
                                                std::string missing) {
    TextFile file;
    if (const int code = file.OpenRead(PoolPath(dir_, name)); code != 0) {
      NotOpened(name, code, severity, std::move(missing));
      return std::nullopt;
    }
    std::vector<std::string> lines;
    const std::optional<IoFailure> failure = CatchIoFailure([&] {
      while (!file.Eof()) lines.push_back(file.ReadLine(kMaxLineLength));
      file.Close();
    });
    if (failure)
      Add(Severity::kError, name, static_cast<int64_t>(lines.size()) + 1,
          "read failed: runtime error " + IntText(failure->code) + " at " + failure->location);
    return lines;
  }

  // Lines after the data of a file: stray text is an error, blanks a warning.
  void AfterData(const std::string& name, const std::vector<std::string>& lines, size_t used,
                 const std::string& data) {
    for (size_t i = used; i < lines.size(); ++i) {
      if (FirstWord(lines[i]).empty()) {
        Add(Severity::kWarning, name, static_cast<int64_t>(i) + 1, "blank line after " + data);
      } else {
        Add(Severity::kError, name, static_cast<int64_t>(i) + 1,
            "stray line after " + data + ": \"" + lines[i] + "\" (ignored when the pool is read)");
      }
    }
  }

  // FIELD.DAT and the round files; false when there is no field.
  bool Results() {
    const std::string field_name = RoundDataFileName(0);
    std::optional<std::vector<std::string>> field =
        Lines(field_name, Severity::kError, "missing: the field has not been set up");
    if (!field) return false;
    std::unordered_map<std::string, int> seen;
    for (int t = 1; t <= kFieldSize; ++t) {
      if (static_cast<size_t>(t) > field->size()) {
        Add(Severity::kError, field_name, t,
            "the file ends after " + IntText(t - 1) + " of the 64 teams");
        break;
      }
      const std::string& line = (*field)[t - 1];
      const std::string team(Scorer::PickText(line));
      results_[0][t] = team;
      if (team.empty()) {
        Add(Severity::kError, field_name, t, "blank line where team " + IntText(t) + " belongs");
        continue;
      }
      if (line.size() > TeamName::kMaxLength) {
        Add(Severity::kWarning, field_name, t,
            "name longer than 19 characters: only \"" + team + "\" counts");
      }
      auto [at, fresh] = seen.emplace(team, t);
      if (!fresh) {
        Add(Severity::kWarning, field_name, t,
            "team \"" + team + "\" also stands at line " + IntText(at->second));
      }
    }
    AfterData(field_name, *field, kFieldSize, "the 64 teams");
    int missing = 0;  // the first round without a file
    for (int r = 1; r <= kRounds; ++r) {
      const std::string name = RoundDataFileName(r);
      std::optional<std::vector<std::string>> lines = Lines(name, Severity::kError, "");
      if (!lines) {
        if (missing == 0) missing = r;
        continue;
      }
      if (missing != 0) {
        // Its winners have no games to be checked against.
        Add(Severity::kError, name, 0,
            "results of round " + IntText(r) + " but none of round " + IntText(missing) + " (" +
                RoundDataFileName(missing) + " is missing)");
        continue;
      }
      for (int g = 1; g <= GamesInRound(r); ++g) {
        if (static_cast<size_t>(g) > lines->size()) {
          Add(Severity::kError, name, g,
              "the file ends after " + IntText(g - 1) + " of the " + IntText(GamesInRound(r)) +
                  " games of round " + IntText(r));
          break;
        }
        const std::string& line = (*lines)[g - 1];
        const TeamName winner = Scorer::PickText(line);
        results_[r][g] = winner;
        const TeamName& first = results_[r - 1][2 * g - 1];
        const TeamName& second = results_[r - 1][2 * g];
        if (winner == first || winner == second) continue;
        if (FirstWord(line).empty()) {
          Add(Severity::kError, name, g,
              "blank line where the winner of game " + IntText(g) + " belongs");
        } else {
          Add(Severity::kError, name, g,
              "inconsistent data: in the game between " + first.str() + " and " + second.str() +
                  ", the results file indicates the winner is " + winner.str());
        }
      }
      AfterData(name, *lines, GamesInRound(r), "the " + IntText(GamesInRound(r)) + " winners");
    }
    return true;
  }

  // GAMES.DAT and FINAL.DAT, as every reader takes them beside the round
  // files: a game that differs from its round file, or that fits no game.
  void DecidedGames() {
    for (const DecidedFinding& f : DecidedFindings(dir_, ReadDecidedResults(dir_)))
      check_.findings.push_back(
          {f.error ? Severity::kError : Severity::kWarning, f.file, f.line, f.what});
  }

  // HISTORY.DAT, as result --undo reads it: a bad line stops the undo.
  void History() {
    const HistoryRead history = ReadHistory(dir_);
    if (history.status == HistoryRead::Status::kBadLine)
      Add(Severity::kError, kHistoryFileName, history.line, history.problem);
    else if (history.status == HistoryRead::Status::kIoFailure)
      Add(Severity::kError, kHistoryFileName, 0,
          "read failed: runtime error " + IntText(history.io.code) + " at " + history.io.location);
  }

  // PRIZES.DAT, as prizes and the outlook read it: a bad line or a plan
  // that cannot be stops them.
  void Prizes() {
    const PrizesRead prizes = ReadPrizes(dir_);
    if (prizes.status == PrizesRead::Status::kBad)
      Add(Severity::kError, kPrizesFileName, prizes.line, prizes.problem);
    else if (prizes.status == PrizesRead::Status::kIoFailure)
      Add(Severity::kError, kPrizesFileName, 0,
          "read failed: runtime error " + IntText(prizes.io.code) + " at " + prizes.io.location);
  }

  // The journals a writer cut short left, with what the next writer of the
  // pool (of any kind) does with them: the readers have read the files as
  // they are.
  void Journals() {
    if (PoolChangePending(dir_)) {
      const std::optional<std::vector<std::string>> lines =
          Lines(kPoolChangeJournalName, Severity::kWarning, "");
      const bool committed = lines && lines->size() > 1 && (*lines)[1] == "COMMITTED";
      Add(Severity::kWarning, kPoolChangeJournalName, 0,
          committed ? "a change of the pool's files was made but not finished: the next writer "
                      "of the pool puts its files in place"
                    : "a change of the pool's files was cut short before it was made: the next "
                      "writer of the pool undoes it");
    }
    if (FileExists(PoolPath(dir_, kPixJournalName)))
      Add(Severity::kWarning, kPixJournalName, 0,
          "an option F import was cut short: the next writer of the pool finishes it (cuts off "
          "TOURNIX.DAT any entry left in part, deletes the files already added, and gives the "
          "others back their .PIX names for the next import)");
  }

  // WEIGHTS.DAT, read as ReadWeights reads it: the first word of each line
  // that has one.
  void Weights() {
    std::optional<std::vector<std::string>> lines = Lines(
        kWeightsFileName, Severity::kError, "missing: no weights have been entered (option W)");
    if (!lines) return;
    int count = 0;
    size_t i = 0;
    for (; i < lines->size() && count < kRounds; ++i) {
      const std::string_view word = FirstWord((*lines)[i]);
      if (word.empty()) {
        Add(Severity::kWarning, kWeightsFileName, static_cast<int64_t>(i) + 1, "blank line");
        continue;
      }
      int16_t value = 0;
      if (word.size() > 32 || !ParseInteger(word, value)) {
        Add(Severity::kError, kWeightsFileName, static_cast<int64_t>(i) + 1,
            "the weight of round " + IntText(count + 1) +
                " is no whole number from -32768 to 32767");
      }
      ++count;
    }
    if (count < kRounds) {
      // A file that still has (blank) lines reads the missing weight as 0.
      Add(Severity::kError, kWeightsFileName, static_cast<int64_t>(lines->size()),
          "only " + IntText(count) + " of the 6 weights");
    }
    AfterData(kWeightsFileName, *lines, i, "the 6 weights");
  }

  void Picks(bool have_field, const std::function<void(int64_t, uint64_t)>& on_batch) {
    EntryReader reader;
    if (const int code = reader.Open(dir_); code != 0) {
      NotOpened(kPicksFileName, code, Severity::kWarning, "missing: no entries yet");
      return;
    }
    std::unordered_map<std::string, std::vector<int>> slots;
    for (int t = 1; t <= kFieldSize; ++t) slots[results_[0][t].str()].push_back(t);
    std::unordered_map<std::string, int64_t> players;   // player line -> its line
    std::unordered_map<std::string, int64_t> brackets;  // the picks -> the player line's line
    std::string bracket;
    uint64_t bytes = 0;
    int64_t entry_number = 0;
    for (LineSpan lines = reader.Next(); !lines.empty(); lines = reader.Next()) {
      for (size_t i = 0; i < lines.size(); i += kEntryLines) {
        const LineSpan entry = lines.Sub(i, std::min(kEntryLines, lines.size() - i));
        const int64_t first_line = entry_number * static_cast<int64_t>(kEntryLines) + 1;
        ++entry_number;
        const std::string player(entry[0]);
        if (entry.size() < kEntryLines) {
          Add(Severity::kError, kPicksFileName, first_line,
              "the entry of \"" + player + "\" ends after " + IntText(entry.size() - 1) +
                  " of its 63 picks (the file ends inside it: lines lost or added by hand?)");
          continue;
        }
        if (FirstWord(player).empty())
          Add(Severity::kWarning, kPicksFileName, first_line, "blank player line");
        auto [at, fresh] = players.emplace(player, first_line);
        if (!fresh) {
          Add(Severity::kWarning, kPicksFileName, first_line,
              "the same player line as line " + IntText(at->second) + ": \"" + player + "\"");
        }
        bracket.clear();
        int bad_picks = 0;  // beyond a few, one line says how many more
        int line = 1;
        for (int r = 1; r <= kRounds; ++r) {
          for (int g = 1; g <= GamesInRound(r); ++g, ++line) {
            const std::string_view pick = Scorer::PickText(entry[line]);
            bracket.append(pick);
            bracket.push_back('\n');
            if (!have_field) continue;
            const int64_t at_line = first_line + line;
            if (FirstWord(entry[line]).empty()) {
              Add(Severity::kError, kPicksFileName, at_line,
                  "blank line where the pick of round " + IntText(r) + " game " + IntText(g) +
                      " of \"" + player + "\" belongs");
              continue;
            }
            if (!CanReach(slots, pick, r, g) && ++bad_picks <= kBadPicksShown) {
              Add(Severity::kError, kPicksFileName, at_line,
                  "the pick of round " + IntText(r) + " game " + IntText(g) + " of \"" + player +
                      "\" is \"" + std::string(pick) + "\", none of the teams that can play there");
            }
          }
        }
        if (bad_picks > kBadPicksShown) {
          Add(Severity::kError, kPicksFileName, first_line,
              IntText(bad_picks - kBadPicksShown) + " more picks of \"" + player +
                  "\" fit no game (a line lost or added by hand above?)");
        }
        auto [same, new_bracket] = brackets.emplace(bracket, first_line);
        if (!new_bracket) {
          Add(Severity::kWarning, kPicksFileName, first_line,
              "the same bracket as the entry at line " + IntText(same->second));
        }
      }
      if (on_batch) {
        const std::string_view last = lines[lines.size() - 1];
        const char* end = last.data() + last.size();
        if (end > lines[0].data()) bytes += static_cast<uint64_t>(end - lines[0].data()) + 2;
        on_batch(entry_number, bytes);
      }
    }
    if (const std::optional<IoFailure>& io = reader.Failure()) {
      Add(Severity::kError, kPicksFileName, 0,
          "read failed: runtime error " + IntText(io->code) + " at " + io->location);
    }
    check_.entries = entry_number;
  }

  // A pick of round r game g can be a team of the field slots under it.
  static bool CanReach(const std::unordered_map<std::string, std::vector<int>>& slots,
                       std::string_view pick, int r, int g) {
    const auto at = slots.find(std::string(pick));
    if (at == slots.end()) return false;
    for (int slot : at->second)
      if (((slot - 1) >> r) == g - 1) return true;
    return false;
  }

  PoolCheck Take() { return std::move(check_); }

 private:
  std::string dir_;
  PoolCheck check_;
  Bracket results_;
};

}  // namespace

bool PoolCheck::HasErrors() const {
  return std::any_of(findings.begin(), findings.end(),
                     [](const PoolFinding& f) { return f.severity == Severity::kError; });
}

PoolCheck CheckPool(std::string_view dir, const std::function<void(int64_t, uint64_t)>& on_batch) {
  Checker checker(dir);
  const bool have_field = checker.Results();
  if (have_field) checker.DecidedGames();
  checker.History();
  checker.Prizes();
  checker.Weights();
  checker.Picks(have_field, on_batch);
  checker.Journals();
  return checker.Take();
}

std::string FindingText(const PoolFinding& finding) {
  std::string text = finding.file;
  if (finding.line > 0) text += ":" + IntText(finding.line);
  text += finding.severity == Severity::kError ? ": error: " : ": warning: ";
  return text + finding.what;
}

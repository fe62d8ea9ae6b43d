// tournix-pool result --correct / --undo / --dry-run: a recorded result
// changed or taken back, after a review of everything it changes.
#include "apps/tournix-pool/result_correct.h"

#include "apps/tournix-pool/output.h"
#include "apps/tournix-pool/review.h"
#include "pool/record_result.h"
#include "pool/result_correction.h"
#include "pool/result_review.h"

namespace {

// Only a refusal over the pool itself is a pool error; the others are put down to the command
// line.
int StatusOf(ResultsEdit::Refusal refusal) {
  return refusal == ResultsEdit::Refusal::kPool ? kExitPoolError : kExitUsage;
}

// A plain result under --dry-run: what it would change.
int DryRunResult(const CommandContext& context, const GameRef& game, const std::string& winner,
                 std::optional<int64_t> points) {
  const std::optional<DecidedResults> pool = LoadDecidedResults(context.dir, false);
  if (!pool) return kExitPoolError;
  // The same plan RunResult makes, but this path ends after the review, with no question and no
  // commit.
  const ResultPlan plan = PlanResult(context.dir, *pool, game, winner, points);
  if (plan.refusal != ResultPlan::Refusal::kNone) {
    Complain(plan.error);
    return plan.refusal == ResultPlan::Refusal::kUsage ? kExitUsage : kExitPoolError;
  }
  StandardOutputSink out;
  for (const std::string& line : plan.review) out.Write(line + "\n");
  out.Flush();
  Complain(plan.changes.empty() ? "nothing to change: it is recorded already"
                                : "nothing changed (--dry-run)");
  return kExitOk;
}

}  // namespace

std::shared_ptr<CorrectionOptions> AddCorrectionOptions(CLI::App& command, const std::string& game,
                                                        const std::string& winner,
                                                        const std::optional<int64_t>& points,
                                                        const bool& yes) {
  auto options = std::make_shared<CorrectionOptions>();
  // Addresses, not copies: the values are not parsed yet when this runs. The caller must keep all
  // four alive until the command has run.
  options->game = &game;
  options->winner = &winner;
  options->points = &points;
  options->yes = &yes;
  // Kept in a variable because the options below are tied to it.
  CLI::Option* correct = command.add_flag(
      "--correct", options->correct,
      "changes the winner of a decided game, also in a round file, after a review of the later "
      "results that depend on it and of the standings that change");
  command
      .add_option("--and", options->also,
                  "with --correct: another game corrected with it, such as a later result the "
                  "corrected loser had won (repeatable)")
      ->type_name("GAME WINNER")
      ->needs(correct);
  command
      .add_flag("--clear-later", options->clear_later,
                "with --correct: clears the later results that depend on the correction; a "
                "cleared game's round file and every later one go, their other games move into "
                "GAMES.DAT")
      ->needs(correct);
  // Excluding --correct also rules out --and and --clear-later, which cannot be given without it.
  command
      .add_flag("--undo", options->undo,
                "takes back the newest result recorded by result (one a call), as HISTORY.DAT "
                "has them")
      ->excludes(correct);
  command.add_flag("--dry-run", options->dry_run, "shows what would change, and changes nothing");
  // GAME and WINNER are required unless --undo is given, which takes neither.
  for (const char* name : {"GAME", "WINNER"}) command.get_option(name)->required(false);
  // CLI11's own check of required arguments cannot depend on another flag, so it is turned off
  // above and made here once the command is parsed. An argument given as an empty string counts as
  // missing. The errors thrown reach the handlers in RunPoolProgram, which turn them into the
  // usage status.
  command.parse_complete_callback([options] {
    if (options->undo) {
      if (!options->game->empty() || !options->winner->empty())
        throw CLI::ValidationError("--undo",
                                   "takes no GAME or WINNER: it takes back the newest "
                                   "result");
      return;
    }
    if (options->game->empty()) throw CLI::RequiredError("GAME");
    if (options->winner->empty()) throw CLI::RequiredError("WINNER");
  });
  return options;
}

// Serves three cases: an undo, a correction, and a plain result under --dry-run, which branches
// off to DryRunResult. The first two share one path, from the plan through the review to the
// commit.
int RunCorrection(const CommandContext& context, const CorrectionOptions& options) {
  // A correction or an undo has no place for the final's points: refused
  // rather than dropped unseen.
  if (options.points->has_value() && (options.correct || options.undo)) {
    Complain("--points goes with a plain result of the final (6.1), not with --correct or --undo");
    return kExitUsage;
  }
  std::vector<GameChoice> choices;
  if (!options.undo) {
    // The command's own game comes first, then those of --and in the order given. All are parsed
    // before the pool is read, so one bad game refuses the whole command.
    std::vector<std::pair<std::string, std::string>> named = {{*options.game, *options.winner}};
    named.insert(named.end(), options.also.begin(), options.also.end());
    for (const auto& [game_text, winner] : named) {
      const GameParse parse = ParseGame(game_text);
      if (!parse.game) {
        Complain(parse.error);
        return kExitUsage;
      }
      choices.push_back({*parse.game, winner});
    }
    // With neither --undo nor --correct, it was --dry-run that led here, so the first choice is
    // the plain result to show.
    if (!options.correct)
      return DryRunResult(context, choices.front().game, choices.front().winner, *options.points);
  }
  const std::optional<DecidedResults> pool = LoadDecidedResults(context.dir, false);
  if (!pool) return kExitPoolError;
  const std::string dir = context.dir;
  const bool clear_later = options.clear_later;
  // The plan is a function rather than a single result: it is run below on the pool as loaded, and
  // handed to CommitResultsEdit along with the changes that were shown. It refers to `dir` and
  // `choices` in this call, so it must not be kept beyond it.
  const std::function<ResultsEdit(const DecidedResults&)> plan =
      [&dir, &choices, clear_later, undo = options.undo](const DecidedResults& now) {
        // An undo names no games: `choices` is empty then and is not passed on.
        return undo ? PlanUndo(dir, now) : PlanCorrection(dir, now, choices, clear_later);
      };
  const ResultsEdit edit = plan(*pool);
  if (edit.refusal != ResultsEdit::Refusal::kNone) {
    Complain(edit.error);
    return StatusOf(edit.refusal);
  }
  if (edit.changes.empty()) {
    Complain("nothing to change: it is recorded already");
    return kExitOk;
  }
  // Compares the standings of the pool as loaded with those after the edit. This comes before any
  // output, so a problem here leaves no half review on standard output.
  const StandingsReview standings = ReviewStandingsChanges(context.dir, *pool, edit.after);
  if (!standings.problem.empty()) {
    Complain(standings.problem);
    return kExitPoolError;
  }
  StandardOutputSink out;
  for (const std::string& line : edit.review) out.Write(line + "\n");
  for (const std::string& line : standings.lines) out.Write(line + "\n");
  out.Flush();
  // Tested before the question, so --dry-run wins over --yes: the review is shown in full and
  // nothing is committed.
  if (options.dry_run) {
    Complain("nothing changed (--dry-run)");
    return kExitOk;
  }
  if (const int status = AskToWrite(*options.yes); status != kExitOk) return status;
  // An empty text means the commit succeeded; otherwise it is the reason to show.
  if (const std::string failure = CommitResultsEdit(context.dir, plan, edit.changes);
      !failure.empty()) {
    Complain(failure);
    return kExitPoolError;
  }
  return kExitOk;
}

// tournix-pool result: the winner of one game, recorded as soon as it ends.
#include <optional>
#include <string>

#include "apps/tournix-pool/output.h"
#include "apps/tournix-pool/pool_command.h"
#include "apps/tournix-pool/result_correct.h"
#include "apps/tournix-pool/review.h"
#include "pool/record_result.h"

namespace {

// Filled while the command line is parsed and read when the command runs; `points` stays empty
// without --points, which is different from 0.
struct ResultOptions {
  std::string game;
  std::string winner;
  std::optional<int64_t> points;
  bool yes = false;
};

// Only a usage refusal blames the command line; every other refusal counts as a pool error.
int RefusalStatus(ResultPlan::Refusal refusal) {
  return refusal == ResultPlan::Refusal::kUsage ? kExitUsage : kExitPoolError;
}

// Works in a fixed order: parse the game, load the pool, plan, show the review, ask, commit. Each
// step before the commit can end the command with nothing written by it.
int RunResult(const CommandContext& context, const ResultOptions& options) {
  const GameParse parse = ParseGame(options.game);
  if (!parse.game) {
    Complain(parse.error);
    return kExitUsage;
  }
  // The console's reasons for bad round files, or a bad GAMES.DAT or FINAL.DAT.
  const std::optional<DecidedResults> pool = LoadDecidedResults(context.dir, false);
  if (!pool) return kExitPoolError;
  const ResultPlan plan =
      PlanResult(context.dir, *pool, *parse.game, options.winner, options.points);
  if (plan.refusal != ResultPlan::Refusal::kNone) {
    Complain(plan.error);
    return RefusalStatus(plan.refusal);
  }
  // Recording the same result twice is a success, so a script may repeat the command; no question
  // is asked.
  if (plan.changes.empty()) {
    Complain("nothing to change: it is recorded already");
    return kExitOk;
  }
  StandardOutputSink out;
  for (const std::string& line : plan.review) out.Write(line + "\n");
  // The review must be out before the question, which goes to standard error and would otherwise
  // be able to overtake it.
  out.Flush();
  if (const int status = AskToWrite(options.yes); status != kExitOk) return status;
  const std::string failure =
      CommitResult(context.dir, *parse.game, options.winner, options.points, plan.changes);
  if (!failure.empty()) {
    Complain(failure);
    return kExitPoolError;
  }
  return kExitOk;
}

}  // namespace

void AddResultCommand(CLI::App& app, CommandContext& context) {
  // Shared, because the parser writes into these fields and the callbacks read them after this
  // function has returned.
  auto options = std::make_shared<ResultOptions>();
  CLI::App* command = app.add_subcommand(
      "result",
      "records the winner of one game as soon as it ends; the round's file is made when its "
      "last game is in");
  command
      ->add_option("GAME", options->game, "ROUND.GAME (such as 3.2) or the game's number, 1 to 63")
      ->required();
  command
      ->add_option("WINNER", options->winner,
                   "a team of the game: its name in any letter case, or the start of it")
      ->required();
  command
      ->add_option_function<int64_t>(
          "--points", [options](const int64_t& n) { options->points = n; },
          "with the final (6.1): its total points, for the tiebreaker")
      ->type_name("N")
      ->check(CLI::Range(int64_t{0}, int64_t{999999999}));
  AddYesOption(*command, options->yes);
  const auto correction =
      AddCorrectionOptions(*command, options->game, options->winner, options->points, options->yes);
  // This only chooses what to run; RunPoolProgram calls context.run later, after its own checks of
  // the directory. The callback keeps its own hold on `options`, since `correction` has only plain
  // pointers into them and would not keep them alive.
  command->callback([&context, options, correction] {
    context.run = [&context, options] { return RunResult(context, *options); };
    if (correction->Wanted())
      context.run = [&context, correction] { return RunCorrection(context, *correction); };
  });
}

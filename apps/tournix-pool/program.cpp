// The command line of tournix-pool and the messages shared by its
// subcommands; the reasons for a bad pool are the console's, with the file
// and line in front.
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>

#include "apps/tournix-pool/output.h"
#include "apps/tournix-pool/pool_command.h"
#include "platform/errors.h"
#include "platform/terminal_text.h"
#include "platform/text.h"
#include "pool/pool_files.h"
#include "pool/pool_problems.h"
#include "pool/pool_write.h"

void Complain(std::string_view message) {
  // A player line or a file name in the message is the pool's text: on a
  // terminal its control bytes would act, so they are shown as stdout shows them.
  const std::string shown =
      isatty(STDERR_FILENO) == 1 ? PrintableText(message) : std::string(message);
  std::fprintf(stderr, "tournix-pool: %.*s\n", static_cast<int>(shown.size()), shown.data());
}

void AddFormatOption(CLI::App& command, Format& format) {
  command
      .add_option_function<std::string>(
          "--format",
          [&format](const std::string& name) {
            format = name == "csv" ? Format::kCsv : name == "json" ? Format::kJson : Format::kText;
          },
          "text (the console's report, the default), csv or json")
      ->type_name("FORMAT")
      ->check(CLI::IsMember({"text", "csv", "json"}));
}

namespace {

// True when the field and the round files read cleanly; else false, with
// the console's reason on standard error.
bool RoundsReadCleanly(std::string_view dir, const PoolResults& pool) {
  using Status = RoundFileRead::Status;
  if (pool.through_round < 0) {
    Complain(PoolPath(dir, kFieldFileName) +
             ": no field: the pool has not been set up (tournix, option S)");
    return false;
  }
  if (!pool.failure) return true;
  const RoundFileRead& read = *pool.failure;
  const int r = pool.failure_round;
  const std::string file = PoolPath(dir, RoundDataFileName(r));
  const std::string problem = RoundProblem(r, read);
  switch (read.status) {
    case Status::kShort:
      Complain(file + ":" + IntText(read.games_read + 1) + ": " + problem);
      break;
    case Status::kInconsistent:
      Complain(file + ":" + IntText(read.games_read) + ": " + problem);
      break;
    default: Complain(problem); break;
  }
  return false;
}

}  // namespace

std::optional<PoolResults> LoadPoolResults(std::string_view dir) {
  PoolResults pool = ReadPoolResults(dir);
  if (!RoundsReadCleanly(dir, pool)) return std::nullopt;
  return pool;
}

std::optional<DecidedResults> LoadDecidedResults(std::string_view dir, bool whole_rounds) {
  DecidedResults decided = ReadDecidedResults(dir);
  if (!RoundsReadCleanly(dir, decided.rounds)) return std::nullopt;
  const std::string problem = DecidedFilesProblem(dir, decided);
  if (problem.empty()) return decided;
  Complain(problem);
  if (whole_rounds) return decided;
  return std::nullopt;
}

void NoteGamesLeftOut(const DecidedResults& decided, std::string_view what) {
  if (decided.recorded == 0) return;
  std::string note = std::string(what) +
                     " counts whole rounds, as the console's does: " + IntText(decided.recorded) +
                     (decided.recorded == 1 ? " game" : " games") + " of " + kGamesFileName +
                     " left out";
  note +=
      std::string(" (--format csv or json counts ") + (decided.recorded == 1 ? "it" : "them") + ")";
  Complain(note);
}

std::optional<RoundWeights> LoadPoolWeights(std::string_view dir) {
  const WeightsRead read = ReadWeights(dir);
  if (read.status == WeightsRead::Status::kComplete) return read.weights;
  Complain(WeightsFileProblem(dir, read));
  return std::nullopt;
}

bool StandingsPassSucceeded(std::string_view dir, const StandingsPass& pass) {
  const std::string problem = StandingsPassProblem(dir, pass);
  if (problem.empty()) return true;
  Complain(problem);
  return false;
}

int RunPoolProgram(int argc, char** argv) {
  // Text for a terminal is shown in its character set, as the console
  // shows it (StandardOutputSink, Complain).
  if (isatty(STDOUT_FILENO) == 1 || isatty(STDERR_FILENO) == 1) std::setlocale(LC_CTYPE, "");
  CommandContext context;
  CLI::App app{
      "tournix-pool: the office pool of a tournix directory as data: standings, game "
      "results, picks and a health check, as text, CSV or JSON.",
      "tournix-pool"};
  app.option_defaults()->always_capture_default();
  app.add_option("--dir", context.dir, "the pool directory (default: the current one)")
      ->type_name("DIR");
  app.add_flag("-q,--quiet", context.quiet, "no progress bar on standard error");
  app.require_subcommand(1);
  app.fallthrough();
  AddStandingsCommand(app, context);
  AddGamesCommand(app, context);
  AddPicksCommand(app, context);
  AddCheckCommand(app, context);
  AddOutlookCommand(app, context);
  AddServeCommand(app, context);
  AddPageCommand(app, context);
  AddResultCommand(app, context);
  AddEntryCommand(app, context);
  AddTeamCommand(app, context);
  AddPrizesCommand(app, context);
  AddEndingsCommand(app, context);
  try {
    app.parse(argc, argv);
  } catch (const CLI::RequiredError& e) {
    // A word where the subcommand belongs is the mistake to name, not the
    // subcommand it leaves missing.
    if (app.get_subcommands().empty() && !app.remaining().empty())
      app.exit(CLI::ExtrasError(app.remaining()));
    else
      app.exit(e);
    return kExitUsage;
  } catch (const CLI::ParseError& e) {
    const int status = app.exit(e);
    return status == 0 ? kExitOk : kExitUsage;
  }
  if (!context.run) return kExitUsage;
  // As at the console's start-up: which of two spellings of one pool file is
  // meant cannot be told, so no subcommand reads either.
  if (const auto clash = FindSpellingClash(context.dir)) {
    Complain(PoolPath(context.dir, clash->first) + " and " + PoolPath(context.dir, clash->second) +
             " are one pool file in two spellings. Rename or remove one of them.");
    return kExitPoolError;
  }
  try {
    // Every subcommand reads the pool whole: a change being made, or one a
    // killed writer left, is finished first (a writer's own lock does the
    // same).
    SettlePoolForReading(context.dir);
    return context.run();
  } catch (const OutputFailure& failure) {
    Complain(std::string("standard output: ") + std::strerror(failure.error));
  } catch (const RuntimeError& e) {
    Complain(e.Message());
  }
  return kExitPoolError;
}

// tournix-pool standings: the report of option P, or its data.
#include <sys/stat.h>

#include "apps/tournix-pool/formats.h"
#include "apps/tournix-pool/output.h"
#include "apps/tournix-pool/pool_command.h"
#include "apps/tournix-pool/progress.h"
#include "platform/text.h"
#include "pool/pool_files.h"
#include "pool/standings_detail.h"

namespace {

// Scores every entry of the picks file against the decided results and writes the standings to
// standard output as text, CSV or JSON. AddStandingsCommand only registers the options and leaves
// a closure in the context; RunStandings does the work when that closure is called. It loads
// results and weights first, then makes one pass over the picks: a plain one for text without a
// tiebreaker, a detailed one otherwise. A failed load or pass returns its exit status before
// anything reaches the sink.
struct StandingsOptions {
  Format format = Format::kText;
  std::optional<int64_t> final_points;
};

// Gives the progress display its total; a file that cannot be examined counts as 0 here, and the
// pass itself decides whether that is a failure.
uint64_t FileSize(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

int RunStandings(const CommandContext& context, const StandingsOptions& options) {
  const bool text = options.format == Format::kText;
  const std::optional<DecidedResults> decided = LoadDecidedResults(context.dir, text);
  if (!decided) return kExitPoolError;
  const PoolResults* pool = &decided->rounds;
  // Checked before the picks are read, so a refusal costs no pass over a large pool.
  if (options.final_points && pool->through_round < kRounds) {
    Complain("--final-points needs the final's result: " +
             PoolPath(context.dir, RoundDataFileName(kRounds)) + " is not there yet");
    return kExitUsage;
  }
  const std::optional<RoundWeights> weights = LoadPoolWeights(context.dir);
  if (!weights) return kExitPoolError;
  // The text is the console's report, of whole rounds; the data counts
  // every decided game.
  if (text) NoteGamesLeftOut(*decided);
  // The empty array is all false, so for the text no game is marked as decided on its own.
  const Scorer scorer(decided->results, pool->through_round, *weights,
                      text ? std::array<bool, kGames + 1>{} : decided->decided);
  // --final-points wins over FINAL.DAT; the text orders by the tiebreaker
  // only when it is given, as before.
  const std::optional<int64_t> final_points =
      options.final_points || text ? options.final_points : decided->final_points;
  StandardOutputSink sink;
  if (text && !options.final_points) {
    const StandingsPass pass = ScorePicksFile(context.dir, scorer);
    if (!StandingsPassSucceeded(context.dir, pass)) return kExitPoolError;
    WriteStandingsReport(pass, pool->through_round, sink);
    sink.Flush();
    return kExitOk;
  }
  Progress progress(ProgressWanted(context.quiet), FileSize(PoolPath(context.dir, kPicksFileName)));
  // The pass reports entries first and bytes second, while Update takes them the other way round.
  StandingsDetail detail = ScorePicksFileInDetail(
      context.dir, scorer, true,
      [&progress](int64_t entries, uint64_t bytes) { progress.Update(bytes, entries); });
  progress.Finish();
  if (!StandingsPassSucceeded(context.dir, detail.pass)) return kExitPoolError;
  // The text report below is not given the ranks, so the tiebreaker can reach it only through the
  // order this call leaves in detail.
  const std::vector<int64_t> ranks = OrderAndRank(detail, final_points);
  const bool finished = pool->through_round == kRounds;
  switch (options.format) {
    case Format::kText: WriteStandingsReport(detail.pass, pool->through_round, sink); break;
    case Format::kCsv: WriteStandingsCsv(detail, ranks, finished, sink); break;
    case Format::kJson:
      WriteStandingsJson(detail, ranks, pool->through_round, decided->decided_count, final_points,
                         finished, sink);
      break;
  }
  sink.Flush();
  return kExitOk;
}

}  // namespace

void AddStandingsCommand(CLI::App& app, CommandContext& context) {
  auto options = std::make_shared<StandingsOptions>();
  CLI::App* command = app.add_subcommand(
      "standings",
      "the pool standings of option P: every entry scored, highest max possible first");
  AddFormatOption(*command, options->format);
  // Stored through a function into an optional, so that a total of 0 stays distinct from no option
  // at all.
  command
      ->add_option_function<int64_t>(
          "--final-points", [options](const int64_t& n) { options->final_points = n; },
          "the final's total points: ties on points go to the tiebreaker closest to N (needs "
          "ROUND6.DAT)")
      ->type_name("N")
      ->check(CLI::NonNegativeNumber);
  command->callback([&context, options] {
    context.run = [&context, options] { return RunStandings(context, *options); };
  });
}

// tournix-pool games: the game results report of option G, or its data.
#include <chrono>
#include <cinttypes>
#include <cstdio>

#include "apps/tournix-pool/formats.h"
#include "apps/tournix-pool/output.h"
#include "apps/tournix-pool/pool_command.h"
#include "apps/tournix-pool/seeded_random.h"
#include "pool/game_results.h"
#include "pool/pool_problems.h"

namespace {

struct GamesOptions {
  Format format = Format::kText;
  std::optional<uint64_t> seed;
};

int RunGames(const CommandContext& context, const GamesOptions& options) {
  const bool text = options.format == Format::kText;
  const std::optional<DecidedResults> decided = LoadDecidedResults(context.dir, text);
  if (!decided) return kExitPoolError;
  const PoolResults* pool = &decided->rounds;
  if (text) NoteGamesLeftOut(*decided);
  StandardOutputSink sink;
  switch (options.format) {
    case Format::kText: {
      const SynonymsRead synonyms = ReadSynonyms(context.dir);
      if (synonyms.io) {
        Complain(IoProblem(*synonyms.io));
        return kExitPoolError;
      }
      uint64_t seed = 0;
      if (options.seed) {
        seed = *options.seed;
      } else {
        seed = static_cast<uint64_t>(
            std::chrono::system_clock::now().time_since_epoch().count());
        // Printed so that the same draw can be made again by passing this seed; standard error
        // keeps it out of the report.
        std::fprintf(stderr, "tournix-pool: games: --seed %" PRIu64 "\n", seed);
      }
      // One generator serves all rounds, so each round goes on from the draws of the rounds before
      // it.
      SeededRandom random(seed);
      const RandomSource draw = [&random](int n) { return random.Below(n); };
      // The text report ends with the last round of the round files; the data formats also give
      // decided games beyond it.
      for (int r = 1; r <= pool->through_round; ++r)
        WriteRoundReport(pool->results, r, synonyms.words, draw, sink);
      break;
    }
    case Format::kCsv: WriteGamesCsv(*decided, sink); break;
    case Format::kJson: WriteGamesJson(*decided, sink); break;
  }
  sink.Flush();
  return kExitOk;
}

}  // namespace

void AddGamesCommand(CLI::App& app, CommandContext& context) {
  // Shared, because the lambdas below run after this function has returned: their copies keep
  // options alive, and with it the format that AddFormatOption was given.
  auto options = std::make_shared<GamesOptions>();
  CLI::App* command = app.add_subcommand(
      "games", "the game results of option G: every decided game, round by round");
  AddFormatOption(*command, options->format);
  command
      ->add_option_function<uint64_t>(
          "--seed", [options](const uint64_t& s) { options->seed = s; },
          "fixes the draw of the victory words of the text report (default: from the clock, "
          "printed on standard error)")
      ->type_name("S");
  // Parsing only records what to run; the work starts when context.run is called. context is held
  // by reference and must outlive the callback.
  command->callback([&context, options] {
    context.run = [&context, options] { return RunGames(context, *options); };
  });
}

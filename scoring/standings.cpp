// Option P: every entry of the picks file scored by the pool core, and the
// pool standings; this side holds the messages and the debug trace.
#include <optional>
#include <string>

#include "console/console.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "scoring/scoring.h"

int64_t PlayerCount = 0;

namespace {

// The last scoring pass, kept until its standings are printed.
std::optional<StandingsPass> g_pass;

// The lines of the debug mode, as each entry is scored.
class DebugTrace : public ScoringTrace {
 public:
  void BeginEntry(std::string_view name) override {
    WriteLn("  Processing entries for " + std::string(name));
  }
  void OpenPick(std::string_view name, int round, std::string_view pick) override {
    WriteLn(std::string(name) + " " + IntText(round) + " " + std::string(pick));
  }
  void EndEntry(int64_t number, std::string_view name) override {
    WriteLn("  Player number " + IntText(number) + ": " + std::string(name));
  }
};

}  // namespace

void ReportPoolResults() {
  ClrScr();
  ScoreAllEntries();
  if (KeepRunning) OpenReport();
  if (KeepRunning) PrintStandings();
  CloseReport();
  g_pass.reset();  // after a fatal error the standings are not printed
}

void ScoreAllEntries() {
  g_pass.reset();
  LoadWeights();
  if (!KeepRunning) return;
  RoundWeights weights{};
  for (int r = 1; r <= kRounds; ++r) weights[r] = Weights[r];
  const Scorer scorer(Results, ResultsThroughRound, weights);
  DebugTrace trace;
  StandingsPass pass;
  {
    ProgressRow progress("Scoring the entries", "entries");
    PassOptions options;
    options.threads = PassThreadCount;
    options.progress = [&progress](int64_t done, uint64_t) { progress.Show(done); };
    pass = ScorePicksFile("", scorer, Debug ? &trace : nullptr, options);
  }
  PlayerCount = pass.player_count;
  if (pass.open_code != 0) {
    WriteLn("  Not able to open file containing picks.");
    WriteLn("  You must enter at least one entry before using this option.");
    KeepRunning = false;
    return;
  }
  if (pass.io) FailWith(*pass.io);
  if (pass.short_entry) {
    WriteLn("  Did not find enough picks for player " + *pass.short_entry);
    WriteLn("  This indicates a fatal error in your " + std::string(kPicksFileName) + " file");
    KeepRunning = false;
    return;
  }
  g_pass = std::move(pass);
}

void PrintStandings() {
  if (!g_pass) return;
  ReportFileSink sink;
  {
    ProgressRow progress("Writing the standings", "players", g_pass->player_count);
    WriteStandingsReport(*g_pass, ResultsThroughRound, sink, ReportPassOptions(&progress));
  }
  g_pass.reset();
}

void ResetStandings() {
  PlayerCount = 0;
  g_pass.reset();
}

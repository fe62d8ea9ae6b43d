// tournix-pool check: the health check of a pool, one line per problem.
#include <sys/stat.h>

#include <cstdio>

#include "apps/tournix-pool/output.h"
#include "apps/tournix-pool/pool_command.h"
#include "apps/tournix-pool/progress.h"
#include "pool/pool_check.h"
#include "pool/pool_files.h"

namespace {

// The stat is there to give the progress display a total: a picks file that can't be read this way
// counts as 0 bytes and the check still runs. CheckPool reports entries then bytes,
// Progress::Update takes bytes then entries, so the lambda swaps them. Findings are printed after
// the progress is finished, and the exit status follows HasErrors(), not whether a line was
// printed.
int RunCheck(const CommandContext& context) {
  const std::string path = PoolPath(context.dir, kPicksFileName);
  struct stat st;
  Progress progress(ProgressWanted(context.quiet),
                    stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0);
  const PoolCheck check = CheckPool(
      context.dir, [&](int64_t entries, uint64_t bytes) { progress.Update(bytes, entries); });
  progress.Finish();
  StandardOutputSink sink;
  for (const PoolFinding& finding : check.findings) sink.Write(FindingText(finding) + "\n");
  sink.Flush();
  return check.HasErrors() ? kExitPoolError : kExitOk;
}

}  // namespace

void AddCheckCommand(CLI::App& app, CommandContext& context) {
  CLI::App* command = app.add_subcommand(
      "check", "checks the pool's files: one line per problem, FILE:LINE: error|warning: what");
  // Parsing just stores the run in context.run. The context is held by reference, so it must
  // outlive both the parse and the run.
  command->callback([&context] { context.run = [&context] { return RunCheck(context); }; });
}

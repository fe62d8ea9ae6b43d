// tournix-pool picks: the all-picks report of option A, or its data.
#include <sys/stat.h>

#include "apps/tournix-pool/formats.h"
#include "apps/tournix-pool/output.h"
#include "apps/tournix-pool/pool_command.h"
#include "apps/tournix-pool/progress.h"
#include "platform/text.h"
#include "pool/all_picks.h"
#include "pool/picks_file.h"
#include "pool/pool_files.h"
#include "pool/pool_problems.h"

namespace {

struct PicksOptions {
  Format format = Format::kText;
};

int OpenFailure(const CommandContext& context, int code) {
  Complain("Unable to open file " + PoolPath(context.dir, kPicksFileName) + " due to error " +
           IntText(code));
  return kExitPoolError;
}

// Text goes through WriteAllPicksReport in one pass; CSV and JSON share the loop below, which cuts
// each batch of lines into entries of kEntryLines and hands them to the writer.
int RunPicks(const CommandContext& context, const PicksOptions& options) {
  const bool text = options.format == Format::kText;
  const std::optional<DecidedResults> decided = LoadDecidedResults(context.dir, text);
  if (!decided) return kExitPoolError;
  StandardOutputSink sink;
  if (text) {
    NoteGamesLeftOut(*decided);
    const AllPicksPass pass = WriteAllPicksReport(context.dir, sink);
    // Flushed before any complaint, so what was written of the report comes out ahead of the
    // error.
    sink.Flush();
    if (pass.open_code != 0) return OpenFailure(context, pass.open_code);
    if (pass.io) {
      Complain(IoProblem(*pass.io));
      return kExitPoolError;
    }
    return kExitOk;
  }
  std::unique_ptr<PicksWriter> writer = options.format == Format::kCsv
                                            ? MakePicksCsvWriter(*decided, sink)
                                            : MakePicksJsonWriter(*decided, sink);
  EntryReader reader;
  // Opened before writer->Begin, so a file that can't be opened leaves no half-started data
  // behind.
  if (const int code = reader.Open(context.dir); code != 0) return OpenFailure(context, code);
  struct stat st;
  const std::string path = PoolPath(context.dir, kPicksFileName);
  Progress progress(ProgressWanted(context.quiet),
                    stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0);
  writer->Begin();
  PicksEntry entry;
  int64_t entries = 0;
  uint64_t bytes = 0;
  for (LineSpan lines = reader.Next(); !lines.empty(); lines = reader.Next()) {
    for (size_t i = 0; i < lines.size(); i += kEntryLines) {
      const LineSpan span = lines.Sub(i, std::min(kEntryLines, lines.size() - i));
      ++entries;
      // Fewer lines than an entry needs: the output is still closed and flushed before the
      // complaint. `entries` already counts this one, so the line named is its first: for the
      // third entry, 2 * kEntryLines + 1.
      if (span.size() < kEntryLines) {
        writer->End();
        sink.Flush();
        progress.Finish();
        Complain(path + ":" + IntText((entries - 1) * static_cast<int64_t>(kEntryLines) + 1) +
                 ": " + ShortEntryProblem(StandingNameOf(span[0])));
        return kExitPoolError;
      }
      ReadPicksEntry(span, entry);
      writer->Entry(entry);
    }
    const std::string_view last = lines[lines.size() - 1];
    const char* end = last.data() + last.size();
    // The distance from the first line's start to the last line's end includes the line ends
    // between them; the 2 stands for the last line's own CR LF. This count only feeds the progress
    // display.
    if (end > lines[0].data()) bytes += static_cast<uint64_t>(end - lines[0].data()) + 2;
    progress.Update(bytes, entries);
  }
  progress.Finish();
  writer->End();
  sink.Flush();
  // Checked after the loop because an empty batch ends it both at the end of the file and on a
  // read failure.
  if (const std::optional<IoFailure>& io = reader.Failure()) {
    Complain(IoProblem(*io));
    return kExitPoolError;
  }
  return kExitOk;
}

}  // namespace

void AddPicksCommand(CLI::App& app, CommandContext& context) {
  // Shared by both lambdas, since the options must outlive this function: CLI11 fills them while
  // parsing and RunPicks reads them later. `context` is held by reference and must live as long.
  auto options = std::make_shared<PicksOptions>();
  CLI::App* command =
      app.add_subcommand("picks", "every entry's picks, as option A prints them, or as data");
  AddFormatOption(*command, options->format);
  // Parsing only stores the work in context.run; nothing is read or written until that is called.
  command->callback([&context, options] {
    context.run = [&context, options] { return RunPicks(context, *options); };
  });
}

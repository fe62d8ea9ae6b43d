// tournix-pool entry: the entries of TOURNIX.DAT and the .PIX files that
// wait for option F: list, pending, import, remove, rename.
#include <cstdio>

#include "apps/tournix-pool/output.h"
#include "apps/tournix-pool/pool_command.h"
#include "apps/tournix-pool/review.h"
#include "platform/durable.h"
#include "platform/text.h"
#include "pool/entry_edit.h"
#include "pool/entry_review.h"
#include "pool/picks_file.h"
#include "pool/pix_waiting.h"
#include "pool/pool_files.h"
#include "pool/pool_problems.h"
#include "pool/scoring.h"
#include "pool/standings.h"
#include "pool/tiebreaker.h"

namespace {

// Text as wide as the column or wider comes back uncut, so a large number shifts its row but loses
// no digit. The subtraction is made when the text is shorter, so it can't wrap. "65" at width 7
// gets five blanks.
std::string PaddedLeft(std::string text, size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// Takes the nonzero code of EntryReader::Open and returns the exit status, so the caller can
// complain and leave in one statement.
int PicksOpenFailure(const CommandContext& context, int code) {
  Complain(PoolPath(context.dir, kPicksFileName) +
           ": Not able to open file containing picks (error " + IntText(code) + ").");
  return kExitPoolError;
}

// ---- entry list ----

struct ListOptions {
  Format format = Format::kText;
};

// Appends one entry to out in the chosen format. The caller keeps first across calls, because the
// JSON form needs it to place the commas.
void WriteListRow(Format format, int64_t line, std::string_view player, std::string_view champion,
                  std::string& out, bool& first) {
  // A player line need not carry a tiebreaker: the text form then shows blanks, CSV an empty field
  // and JSON null.
  const std::optional<int64_t> tiebreaker = TiebreakerOf(player);
  switch (format) {
    case Format::kText:
      // Widths 7 and 10 match the LINE and TIEBREAKER headings written by RunList. The champion's
      // length is capped at kMaxLength before the subtraction, so an overlong pick can't wrap it
      // and still gets two blanks behind it.
      out += PaddedLeft(IntText(line), 7) + " " +
             PaddedLeft(tiebreaker ? IntText(*tiebreaker) : "", 10) + "  " + std::string(champion) +
             std::string(
                 TeamName::kMaxLength + 2 - std::min<size_t>(champion.size(), TeamName::kMaxLength),
                 ' ') +
             std::string(player) + "\n";
      break;
    case Format::kCsv:
      out += IntText(line) + ",";
      AppendCsvField(out, player);
      out += "," + (tiebreaker ? IntText(*tiebreaker) : "") + ",";
      AppendCsvField(out, champion);
      out += kCsvLineEnd;
      break;
    case Format::kJson:
      // The comma goes before an entry and not after it, because while the file is being streamed
      // nothing tells which entry is the last.
      out += first ? "\n" : ",\n";
      out += "{\"line\": " + IntText(line) + ", \"player\": " + JsonString(player) +
             ", \"tiebreaker\": " + (tiebreaker ? IntText(*tiebreaker) : "null") +
             ", \"champion\": " + JsonString(champion) + "}";
      break;
  }
  first = false;
}

// Streams the picks file: the rows of each block of lines are written before the next block is
// read. A fault found on the way is therefore reported after the rows before it have been printed,
// and the exit status alone marks the listing as incomplete.
int RunList(const CommandContext& context, const ListOptions& options) {
  EntryReader reader;
  if (const int code = reader.Open(context.dir); code != 0) return PicksOpenFailure(context, code);
  StandardOutputSink sink;
  std::string out;
  switch (options.format) {
    case Format::kText: out = "   LINE TIEBREAKER  CHAMPION             PLAYER\n"; break;
    case Format::kCsv: out = std::string("line,player,tiebreaker,champion") + kCsvLineEnd; break;
    case Format::kJson: out = "{\"entries\": ["; break;
  }
  bool first = true;
  int64_t entries = 0;
  std::optional<std::string> short_entry;
  // An empty span ends the loop both at the end of the file and on a failed read; reader.Failure()
  // tells the two apart afterwards.
  for (LineSpan lines = reader.Next(); !lines.empty() && !short_entry; lines = reader.Next()) {
    // entries runs on over the blocks while i starts again in each. A break skips the increment,
    // so after a short entry it is still that entry's index, which the message below turns into a
    // line number.
    for (size_t i = 0; i < lines.size(); i += kEntryLines, ++entries) {
      const LineSpan entry = lines.Sub(i, std::min(kEntryLines, lines.size() - i));
      if (entry.size() < kEntryLines) {
        // Copied because reader.Next() is called once more before the outer loop tests
        // short_entry, and the name is needed after that.
        short_entry = std::string(entry[0]);
        break;
      }
      // The first line of an entry is its player line and the last holds the champion picked.
      // Entries 0, 1 and 2 have their player lines at 1, 65 and 129 of the file.
      WriteListRow(options.format, PlayerLineNumber(entries), entry[0],
                   Scorer::PickText(entry[kEntryLines - 1]), out, first);
    }
    sink.Write(out);
    out.clear();
  }
  // The brackets are closed after a failed read or a short entry too, so what was printed is still
  // a complete JSON document.
  if (options.format == Format::kJson) sink.Write("\n]}\n");
  sink.Flush();
  // Tested before the short entry, so when both happened the read failure is the one reported.
  if (const std::optional<IoFailure>& io = reader.Failure()) {
    Complain(IoProblem(*io));
    return kExitPoolError;
  }
  if (short_entry) {
    Complain(PoolPath(context.dir, kPicksFileName) + ":" + IntText(PlayerLineNumber(entries)) +
             ": " + ShortEntryProblem(StandingNameOf(*short_entry)));
    return kExitPoolError;
  }
  return kExitOk;
}

// ---- entry pending ----

struct PendingOptions {
  Format format = Format::kText;
};

// A listing that takes neither the import lock nor the hold on the pool itself, so an import
// running beside it can make it out of date. Damaged files are part of the answer and not a
// failure: the exit status is still kExitOk.
int RunPending(const CommandContext& context, const PendingOptions& options) {
  const std::optional<PoolResults> pool = LoadPoolResults(context.dir);
  if (!pool) return kExitPoolError;
  const WaitingChecks pending = CheckWaitingPixFiles(context.dir, pool->results);
  StandardOutputSink sink;
  std::string out;
  switch (options.format) {
    case Format::kText: break;
    case Format::kCsv: out = std::string("file,claimed,status,player,reason") + kCsvLineEnd; break;
    case Format::kJson: out = "{\"files\": ["; break;
  }
  for (size_t i = 0; i < pending.files.size(); ++i) {
    const WaitingPix& file = pending.files[i];
    const PixFileCheck& check = pending.checks[i];
    // An empty reason means that the file fits; the status word, the extra text line and the JSON
    // null all hang on that.
    const std::string reason = PixRejection(check, pool->results);
    // When the player line could not be read, text and CSV show nothing for it, while JSON says
    // null to set it apart from an empty line.
    const std::string_view player = check.player_line_read ? check.PlayerLine() : "";
    const char* status = reason.empty() ? "ready" : "damaged";
    switch (options.format) {
      case Format::kText:
        out += file.name + "  " + (reason.empty() ? "ready    " : "damaged  ") +
               std::string(player) +
               (file.claimed.empty() ? "" : "  (left as " + file.claimed + ")") + "\n";
        // The indent is the length of the file name plus two, which puts the reason right under
        // the status word.
        if (!reason.empty()) out += std::string(file.name.size() + 2, ' ') + reason + "\n";
        break;
      case Format::kCsv:
        AppendCsvField(out, file.name);
        out += ",";
        AppendCsvField(out, file.claimed);
        out += std::string(",") + status + ",";
        AppendCsvField(out, player);
        out += ",";
        AppendCsvField(out, reason);
        out += kCsvLineEnd;
        break;
      case Format::kJson:
        out += i == 0 ? "\n" : ",\n";
        out += "{\"file\": " + JsonString(file.name) +
               ", \"claimed\": " + (file.claimed.empty() ? "null" : JsonString(file.claimed)) +
               ", \"status\": \"" + status +
               "\", \"player\": " + (check.player_line_read ? JsonString(player) : "null") +
               ", \"reason\": " + (reason.empty() ? "null" : JsonString(reason)) + "}";
        break;
    }
  }
  if (options.format == Format::kJson) out += "\n]}\n";
  sink.Write(out);
  sink.Flush();
  return kExitOk;
}

// ---- entry import ----

struct ImportOptions {
  bool yes = false;
};

// Works in two steps: the waiting files are checked under a hold and shown for review, then the
// pool is held again for the writing. The hold is let go while the user is asked, so a slow answer
// does not keep the pool; the import lock stays for the whole command and keeps a second import
// out.
int RunImport(const CommandContext& context, const ImportOptions& options) {
  const std::optional<PoolResults> pool = LoadPoolResults(context.dir);
  if (!pool) return kExitPoolError;
  // One import at a time, option F's included, for the whole command.
  const PixImportLock import_lock(context.dir);
  if (import_lock.Busy()) {
    Complain(
        "another import is adding this pool's .PIX files (tournix option F, or tournix-pool "
        "entry import); try again when it is done");
    return kExitPoolError;
  }
  // Declared outside the block because the review needs it after the end of the block has released
  // the hold.
  WaitingChecks pending;
  {
    const std::unique_ptr<PoolWrite> held = HoldPool(context.dir);
    if (!held) return kExitPoolError;
    pending = CheckWaitingPixFiles(context.dir, pool->results, held->Recovered().batch.not_removed);
  }
  StandardOutputSink out;
  if (pending.files.empty()) {
    out.Write("No .PIX file waits for option F.\n");
    out.Flush();
    return kExitOk;
  }
  const ImportReview planned = ReviewImport(context.dir, pending, pool->results);
  std::string review =
      "Import the .PIX files waiting for option F into " + std::string(kPicksFileName) + ":\n";
  for (const std::string& line : planned.lines) review += "  " + line + "\n";
  out.Write(review);
  out.Flush();
  // The review with its lines on the files is already on the screen, so this ends without a
  // question, and with kExitOk.
  if (planned.fits == 0) {
    Complain("nothing to add: no waiting file fits the field");
    return kExitOk;
  }
  // Any answer but kExitOk leaves here, before the import has begun.
  if (const int status = AskToWrite(options.yes); status != kExitOk) return status;
  const std::unique_ptr<PoolWrite> held = HoldPool(context.dir);
  if (!held) return kExitPoolError;
  // Does not get the list that was reviewed, so the report below is built from the outcome and not
  // from the plan.
  const PixImportOutcome outcome = ImportWaitingPixFiles(*held, pool->results, true);
  const std::vector<std::string> lines = ImportReport(outcome);
  std::string report = "Imported:\n";
  // The last line closes the report without an indent and is written apart, so ImportReport has to
  // return at least one line.
  for (size_t i = 0; i + 1 < lines.size(); ++i) report += "  " + lines[i] + "\n";
  report += lines.back() + "\n";
  out.Write(report);
  out.Flush();
  // Comes after the report, so a run that failed midway still tells what its outcome holds before
  // the error.
  if (outcome.failure) {
    Complain(IoProblem(*outcome.failure));
    return kExitPoolError;
  }
  return kExitOk;
}

// ---- entry remove, entry rename ----

struct EditOptions {
  // Serves both remove and rename; remove says which one it is, and to is read for a rename. line
  // and player are optionals so that an option not given differs from 0 or an empty text.
  bool remove = false;
  std::optional<int64_t> line;
  std::optional<std::string> player;
  std::string to;
  bool yes = false;
};

// The request of the command line; `line` or `player` is given.
EntryEditRequest RequestOf(const EditOptions& options) {
  // The values are matched by position, so their order must follow the fields of EntryEditRequest.
  return EntryEditRequest{options.line, options.player, options.remove, options.to};
}

// The plan, or the exit status of a refusal (said on standard error).
int Refused(const EntryEditPlan& plan) {
  if (plan.refusal == EntryEditPlan::Refusal::kNone) return kExitOk;
  Complain(plan.error);
  return plan.refusal == EntryEditPlan::Refusal::kUsage ? kExitUsage : kExitPoolError;
}

// Plans the edit under a hold, shows it, asks, then holds the pool again and plans a second time
// before writing. Bad options are refused before a file is touched. The pool is free while the
// user decides, which is why the first plan can't simply be written.
int RunEdit(const CommandContext& context, const EditOptions& options) {
  // The parser already refuses both options together, but not the lack of both, so that is caught
  // here.
  if (!options.line && !options.player) {
    Complain(
        "name the entry with --line N (the line of its player line) or --player \"PLAYER "
        "LINE\"");
    return kExitUsage;
  }
  // Just a rename brings a new player line; for a remove, to is empty and must not be judged.
  if (!options.remove) {
    if (const std::string problem = PlayerLineProblem(options.to); !problem.empty()) {
      Complain(problem);
      return kExitUsage;
    }
  }
  const EntryEditRequest request = RequestOf(options);
  EntryEditPlan plan;
  {
    const std::unique_ptr<PoolWrite> held = HoldPool(context.dir);
    if (!held) return kExitPoolError;
    if (ImportedFilesLeft(*held)) return kExitPoolError;
    plan = PlanEntryEdit(context.dir, request);
  }
  if (const int status = Refused(plan); status != kExitOk) return status;
  // Taken from the plan and not from the options, so an entry named with --player also gets its
  // line number in the messages.
  const int64_t line = PlayerLineNumber(plan.entry);
  StandardOutputSink out;
  // A rename to the same player line ends without a question and without a write, and counts as
  // success.
  if (plan.unchanged) {
    Complain("nothing to change: the entry at line " + IntText(line) + " has that player line");
    return kExitOk;
  }
  std::string review;
  for (const std::string& text : EntryEditReview(context.dir, request, plan)) review += text + "\n";
  out.Write(review);
  out.Flush();
  if (const int status = AskToWrite(options.yes); status != kExitOk) return status;
  const std::unique_ptr<PoolWrite> held = HoldPool(context.dir);
  if (!held || ImportedFilesLeft(*held)) return kExitPoolError;
  const EntryEditPlan again = PlanEntryEdit(context.dir, request);
  if (const int status = Refused(again); status != kExitOk) return status;
  // Another program may have changed the picks file during the question. If an entry before this
  // one has gone, the index or the new bytes differ from what the user agreed to, so nothing is
  // written.
  if (again.entry != plan.entry || again.bytes != plan.bytes) return ChangedMeanwhile();
  PoolChange change(context.dir);
  change.Replace(kPicksFileName, again.bytes);
  if (const int status = CommitChange(change, *held); status != kExitOk) return status;
  // Said after the commit succeeded, so this line on standard output means that the change was
  // made.
  out.Write(options.remove
                ? "Removed the entry at line " + IntText(line) + ".\n"
                : "Changed the player line of the entry at line " + IntText(line) + ".\n");
  out.Flush();
  return kExitOk;
}

// The setters fill the optionals just when the option is given. They hold options by reference, so
// the object must live until parsing is over; the callers keep it in a shared pointer.
void AddEntryNaming(CLI::App& command, EditOptions& options) {
  CLI::Option* line =
      command
          .add_option_function<int64_t>(
              "--line", [&options](const int64_t& n) { options.line = n; },
              "the entry whose player line is line N of TOURNIX.DAT (1, 65, 129, ...)")
          ->type_name("N");
  CLI::Option* player =
      command
          .add_option_function<std::string>(
              "--player", [&options](const std::string& s) { options.player = s; },
              "the entry whose player line is exactly this (an error when two entries have it)")
          ->type_name("\"PLAYER LINE\"");
  // With this the parser refuses a command line that names the entry in both ways, so RunEdit sees
  // at most one of them set.
  line->excludes(player);
}

}  // namespace

// Registers the five subcommands, each with an options object of its own. Parsing fills that
// object and stores the matching run in context.run; the work starts when the stored function is
// called.
void AddEntryCommand(CLI::App& app, CommandContext& context) {
  CLI::App* entry = app.add_subcommand(
      "entry", "the entries of TOURNIX.DAT and the .PIX files waiting for option F");
  // The word entry alone does nothing: exactly one subcommand must follow, or the parser refuses
  // the line.
  entry->require_subcommand(1);

  // Shared because the parser writes into it and the run reads it after this function has
  // returned; the stored lambda keeps it alive. The other subcommands do the same.
  auto list = std::make_shared<ListOptions>();
  CLI::App* list_command = entry->add_subcommand(
      "list",
      "every entry in file order: the line of its player line, the player line, the "
      "tiebreaker and the champion picked");
  AddFormatOption(*list_command, list->format);
  list_command->callback(
      [&context, list] { context.run = [&context, list] { return RunList(context, *list); }; });

  auto pending = std::make_shared<PendingOptions>();
  CLI::App* pending_command = entry->add_subcommand(
      "pending",
      "the .PIX files waiting for option F, with their player lines, and why a "
      "damaged one would not be added");
  AddFormatOption(*pending_command, pending->format);
  pending_command->callback([&context, pending] {
    context.run = [&context, pending] { return RunPending(context, *pending); };
  });

  auto import = std::make_shared<ImportOptions>();
  CLI::App* import_command = entry->add_subcommand(
      "import",
      "option F from the command line: the waiting .PIX files that fit the field are "
      "added to TOURNIX.DAT, each exactly once, and their files deleted");
  AddYesOption(*import_command, import->yes);
  import_command->callback([&context, import] {
    context.run = [&context, import] { return RunImport(context, *import); };
  });

  auto remove = std::make_shared<EditOptions>();
  // Set here and not by an option: it is what makes RunEdit remove the entry, while rename leaves
  // it false.
  remove->remove = true;
  CLI::App* remove_command =
      entry->add_subcommand("remove", "removes one entry from TOURNIX.DAT, after a review");
  AddEntryNaming(*remove_command, *remove);
  AddYesOption(*remove_command, remove->yes);
  remove_command->callback([&context, remove] {
    context.run = [&context, remove] { return RunEdit(context, *remove); };
  });

  auto rename = std::make_shared<EditOptions>();
  CLI::App* rename_command = entry->add_subcommand(
      "rename",
      "gives one entry a new player line (such as a tiebreaker added: \"Pat Doe "
      "[131]\"), after a review");
  AddEntryNaming(*rename_command, *rename);
  // The parser just insists that the option is there; whether the text will do as a player line is
  // decided by PlayerLineProblem in RunEdit.
  rename_command->add_option("--to", rename->to, "the new player line, at most 255 bytes")
      ->type_name("\"NEW PLAYER LINE\"")
      ->required();
  AddYesOption(*rename_command, rename->yes);
  rename_command->callback([&context, rename] {
    context.run = [&context, rename] { return RunEdit(context, *rename); };
  });
}

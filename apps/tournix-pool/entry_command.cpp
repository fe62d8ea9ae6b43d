// tournix-pool entry: the entries of TOURNIX.DAT and the .PIX files that
// wait for option F: list, pending, import, remove, rename.
#include <cstdio>

#include "apps/tournix-pool/output.h"
#include "apps/tournix-pool/pool_command.h"
#include "apps/tournix-pool/review.h"
#include "platform/durable.h"
#include "platform/text.h"
#include "pool/entry_edit.h"
#include "pool/picks_file.h"
#include "pool/pix_waiting.h"
#include "pool/pool_files.h"
#include "pool/pool_problems.h"
#include "pool/scoring.h"
#include "pool/standings.h"
#include "pool/tiebreaker.h"

namespace {

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string PaddedLeft(std::string text, size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

int PicksOpenFailure(const CommandContext& context, int code) {
  Complain(PoolPath(context.dir, kPicksFileName) +
           ": Not able to open file containing picks (error " + IntText(code) + ").");
  return kExitPoolError;
}

// ---- entry list ----

struct ListOptions {
  Format format = Format::kText;
};

void WriteListRow(Format format, int64_t line, std::string_view player, std::string_view champion,
                  std::string& out, bool& first) {
  const std::optional<int64_t> tiebreaker = TiebreakerOf(player);
  switch (format) {
    case Format::kText:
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
      out += first ? "\n" : ",\n";
      out += "{\"line\": " + IntText(line) + ", \"player\": " + JsonString(player) +
             ", \"tiebreaker\": " + (tiebreaker ? IntText(*tiebreaker) : "null") +
             ", \"champion\": " + JsonString(champion) + "}";
      break;
  }
  first = false;
}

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
  for (LineSpan lines = reader.Next(); !lines.empty() && !short_entry; lines = reader.Next()) {
    for (size_t i = 0; i < lines.size(); i += kEntryLines, ++entries) {
      const LineSpan entry = lines.Sub(i, std::min(kEntryLines, lines.size() - i));
      if (entry.size() < kEntryLines) {
        short_entry = std::string(entry[0]);
        break;
      }
      WriteListRow(options.format, PlayerLineNumber(entries), entry[0],
                   Scorer::PickText(entry[kEntryLines - 1]), out, first);
    }
    sink.Write(out);
    out.clear();
  }
  if (options.format == Format::kJson) sink.Write("\n]}\n");
  sink.Flush();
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

// Every waiting file checked as option F would check it, without claiming it.
struct Pending {
  std::vector<WaitingPix> files;
  std::vector<PixFileCheck> checks;  // by file; kCannotOpen for what is no file
};

Pending CheckWaiting(std::string_view dir, const Bracket& field,
                     const std::vector<std::string>& skip = {}) {
  Pending pending;
  pending.files = ListWaitingPixFiles(dir, skip);
  std::vector<std::string> paths;
  std::vector<size_t> which;
  for (size_t i = 0; i < pending.files.size(); ++i) {
    const std::string path = PoolPath(dir, pending.files[i].OnDisk());
    if (!IsRegularFile(path)) continue;
    paths.push_back(path);
    which.push_back(i);
  }
  std::vector<PixFileCheck> checks = CheckPixFiles(paths, field);
  pending.checks.resize(pending.files.size());
  for (size_t k = 0; k < which.size(); ++k) pending.checks[which[k]] = std::move(checks[k]);
  return pending;
}

int RunPending(const CommandContext& context, const PendingOptions& options) {
  const std::optional<PoolResults> pool = LoadPoolResults(context.dir);
  if (!pool) return kExitPoolError;
  const Pending pending = CheckWaiting(context.dir, pool->results);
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
    const std::string reason = PixRejection(check, pool->results);
    const std::string_view player = check.player_line_read ? check.PlayerLine() : "";
    const char* status = reason.empty() ? "ready" : "damaged";
    switch (options.format) {
      case Format::kText:
        out += file.name + "  " + (reason.empty() ? "ready    " : "damaged  ") +
               std::string(player) +
               (file.claimed.empty() ? "" : "  (left as " + file.claimed + ")") + "\n";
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

std::string RepairText(const TextFile::AppendReport& report) {
  const std::string file = kPicksFileName;
  if (report.empty_lines_cut == 1) return file + " ended in an empty line; it was removed.";
  if (report.empty_lines_cut > 1)
    return file + " ended in " + IntText(report.empty_lines_cut) +
           " empty lines; they were removed.";
  if (report.line_end_added) return file + " lacked its last line end; it was added.";
  return "";
}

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
  Pending pending;
  {
    const std::unique_ptr<PoolWrite> held = HoldPool(context.dir);
    if (!held) return kExitPoolError;
    pending = CheckWaiting(context.dir, pool->results, held->Recovered().batch.not_removed);
  }
  StandardOutputSink out;
  if (pending.files.empty()) {
    out.Write("No .PIX file waits for option F.\n");
    out.Flush();
    return kExitOk;
  }
  int fits = 0;
  std::string review =
      "Import the .PIX files waiting for option F into " + std::string(kPicksFileName) + ":\n";
  for (size_t i = 0; i < pending.files.size(); ++i) {
    const std::string reason = PixRejection(pending.checks[i], pool->results);
    fits += reason.empty();
    review += "  " + pending.files[i].name + ": " +
              (reason.empty() ? Quoted(pending.checks[i].PlayerLine()) + " to be added"
                              : "not added: " + reason) +
              "\n";
  }
  if (fits > 0 && FindPoolFile(context.dir, kPicksFileName).found.empty())
    review += "  " + std::string(kPicksFileName) + " is not there: it will be made\n";
  out.Write(review);
  out.Flush();
  if (fits == 0) {
    Complain("nothing to add: no waiting file fits the field");
    return kExitOk;
  }
  if (const int status = AskToWrite(options.yes); status != kExitOk) return status;
  const std::unique_ptr<PoolWrite> held = HoldPool(context.dir);
  if (!held) return kExitPoolError;
  const PixImportOutcome outcome = ImportWaitingPixFiles(*held, pool->results, true);
  std::string report = "Imported:\n";
  for (const std::string& name : outcome.finished)
    report += "  " + name + " had been added before; it is removed now.\n";
  if (const std::string repair = RepairText(outcome.repair); !repair.empty())
    report += "  " + repair + "\n";
  if (outcome.created) report += "  " + std::string(kPicksFileName) + " was made.\n";
  for (const PixImportOutcome::File& file : outcome.files) {
    report += "  " + file.name + ": " +
              (file.added ? Quoted(file.player) + " added" : "not added: " + file.reason) + "\n";
  }
  for (const std::string& claimed : outcome.not_deleted)
    report += "  WARNING: unable to delete " + claimed +
              "; it has been added, so remove it from the pool's directory.\n";
  report += IntText(outcome.Added()) + (outcome.Added() == 1 ? " entry" : " entries") +
            " added to " + kPicksFileName + ".\n";
  out.Write(report);
  out.Flush();
  if (outcome.failure) {
    Complain(IoProblem(*outcome.failure));
    return kExitPoolError;
  }
  return kExitOk;
}

// ---- entry remove, entry rename ----

struct EditOptions {
  bool remove = false;
  std::optional<int64_t> line;
  std::optional<std::string> player;
  std::string to;
  bool yes = false;
};

// What a remove or rename would write, read from the pool as it is now.
struct EditPlan {
  int status = kExitOk;  // not kExitOk: refused, and said why
  int64_t entry = 0;
  std::string old_player;
  std::string bytes;  // the new TOURNIX.DAT; empty with `unchanged`
  bool unchanged = false;
  int64_t entries = 0;
};

EditPlan PlanEdit(const CommandContext& context, const EditOptions& options) {
  EditPlan plan;
  const std::string file = PoolPath(context.dir, kPicksFileName);
  PicksFileText text;
  if (const int code = ReadPicksFileText(context.dir, text); code != 0) {
    plan.status = PicksOpenFailure(context, code);
    return plan;
  }
  if (!text.Whole()) {
    const int64_t last = text.Entries() - 1;
    Complain(file + ":" + IntText(PlayerLineNumber(last)) + ": " +
             ShortEntryProblem(StandingNameOf(text.PlayerLine(last))));
    plan.status = kExitPoolError;
    return plan;
  }
  const EntryLookup lookup = options.line ? FindEntryAtLine(text, *options.line, file)
                                          : FindEntryOfPlayer(text, *options.player, file);
  if (!lookup.entry) {
    Complain(lookup.error);
    plan.status = kExitUsage;
    return plan;
  }
  plan.entry = *lookup.entry;
  plan.entries = text.Entries();
  plan.old_player = std::string(text.PlayerLine(plan.entry));
  if (options.remove) {
    plan.bytes = WithoutEntry(text, plan.entry);
  } else if (plan.old_player == options.to) {
    plan.unchanged = true;
  } else {
    plan.bytes = WithPlayerLine(text, plan.entry, options.to);
  }
  return plan;
}

// "rank 3 of 12 in the standings after round 2 (45 points, 120 possible)",
// as option P ranks it; the reason when the standings cannot be made.
std::string RankText(std::string_view dir, int64_t entry) {
  const PoolBasics basics = ReadPoolBasics(dir);
  if (!basics.Usable()) {
    return "no standings: " +
           (basics.results_problem.empty() ? basics.weights_problem : basics.results_problem);
  }
  const Scorer scorer(basics.results.results, basics.results.through_round, basics.weights.weights);
  const StandingsPass pass = ScorePicksFile(dir, scorer);
  if (pass.open_code != 0 || pass.io || pass.short_entry)
    return "no standings: " + std::string(kPicksFileName) + " could not be scored";
  const std::vector<int64_t> ranks = StandingRanks(pass.standings);
  const std::vector<uint32_t>& order = pass.standings.Order();
  for (size_t n = 0; n < order.size(); ++n) {
    if (order[n] != entry) continue;
    const StandingEntry& standing = pass.standings[order[n]];
    const int through = basics.results.through_round;
    return "rank " + IntText(ranks[n]) + " of " + IntText(static_cast<long long>(order.size())) +
           " in the standings " +
           (through == 0 ? std::string("before round 1") : "after round " + IntText(through)) +
           " (" + IntText(standing.Score) + " points, " + IntText(standing.MaxPossible) +
           " possible)";
  }
  return "no standings";
}

int RunEdit(const CommandContext& context, const EditOptions& options) {
  if (!options.line && !options.player) {
    Complain(
        "name the entry with --line N (the line of its player line) or --player \"PLAYER "
        "LINE\"");
    return kExitUsage;
  }
  if (!options.remove) {
    if (const std::string problem = PlayerLineProblem(options.to); !problem.empty()) {
      Complain(problem);
      return kExitUsage;
    }
  }
  EditPlan plan;
  {
    const std::unique_ptr<PoolWrite> held = HoldPool(context.dir);
    if (!held) return kExitPoolError;
    if (ImportedFilesLeft(*held)) return kExitPoolError;
    plan = PlanEdit(context, options);
  }
  if (plan.status != kExitOk) return plan.status;
  const int64_t line = PlayerLineNumber(plan.entry);
  StandardOutputSink out;
  if (plan.unchanged) {
    Complain("nothing to change: the entry at line " + IntText(line) + " has that player line");
    return kExitOk;
  }
  std::string review;
  if (options.remove) {
    const int64_t after = plan.entries - plan.entry - 1;
    review = "Remove from " + std::string(kPicksFileName) + " the entry at line " + IntText(line) +
             ":\n  " + Quoted(plan.old_player) + ", " + RankText(context.dir, plan.entry) +
             "\n  lines " + IntText(line) + " to " + IntText(line + kEntryLines - 1) + " go";
    if (after > 0)
      review += "; the " + (after == 1 ? std::string("entry") : IntText(after) + " entries") +
                " after it move up " + IntText(kEntryLines) + " lines";
    review += "\n";
  } else {
    review = "Change the player line of the entry at line " + IntText(line) + " of " +
             kPicksFileName + ":\n  " + Quoted(plan.old_player) + " -> " + Quoted(options.to) +
             "\n";
  }
  out.Write(review);
  out.Flush();
  if (const int status = AskToWrite(options.yes); status != kExitOk) return status;
  const std::unique_ptr<PoolWrite> held = HoldPool(context.dir);
  if (!held || ImportedFilesLeft(*held)) return kExitPoolError;
  const EditPlan again = PlanEdit(context, options);
  if (again.status != kExitOk) return again.status;
  if (again.entry != plan.entry || again.bytes != plan.bytes) return ChangedMeanwhile();
  PoolChange change(context.dir);
  change.Replace(kPicksFileName, again.bytes);
  if (const int status = CommitChange(change, *held); status != kExitOk) return status;
  out.Write(options.remove
                ? "Removed the entry at line " + IntText(line) + ".\n"
                : "Changed the player line of the entry at line " + IntText(line) + ".\n");
  out.Flush();
  return kExitOk;
}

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
  line->excludes(player);
}

}  // namespace

void AddEntryCommand(CLI::App& app, CommandContext& context) {
  CLI::App* entry = app.add_subcommand(
      "entry", "the entries of TOURNIX.DAT and the .PIX files waiting for option F");
  entry->require_subcommand(1);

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
  rename_command->add_option("--to", rename->to, "the new player line, at most 255 bytes")
      ->type_name("\"NEW PLAYER LINE\"")
      ->required();
  AddYesOption(*rename_command, rename->yes);
  rename_command->callback([&context, rename] {
    context.run = [&context, rename] { return RunEdit(context, *rename); };
  });
}

// tournix-pool team rename: a team's name changed everywhere in the pool at
// once, or nowhere.
#include "apps/tournix-pool/output.h"
#include "apps/tournix-pool/pool_command.h"
#include "apps/tournix-pool/review.h"
#include "platform/text.h"
#include "pool/console_presence.h"
#include "pool/team_rename.h"
#include "web/link_store.h"

namespace {

// Renames one team in all the pool's files as a single change. RunRename plans twice: the first
// plan, made under a brief hold of the pool, feeds the review shown to the user. The pool is free
// while the question is answered, so a second plan is made under a new hold and must match the
// first before it is committed. AddTeamCommand fills the options and leaves the run as a closure
// in the context.
struct RenameOptions {
  std::string old_name;
  std::string new_name;
  bool yes = false;
};

int ConsoleRuns() {
  Complain(
      "a tournix console is running on this pool: it would write the old name from "
      "memory; end it, then rename the team");
  return kExitPoolError;
}

// The plan, or the exit status of a refusal (said on standard error).
int Refused(const TeamRenamePlan& plan) {
  Complain(plan.error);
  // Meant for a plan whose refusal is not kNone: that value would come out as a pool error too.
  return plan.refusal == TeamRenamePlan::Refusal::kUsage ? kExitUsage : kExitPoolError;
}

int RunRename(const CommandContext& context, const RenameOptions& options) {
  // Loaded only to see that the results can be read; the value itself is not used.
  if (!LoadPoolResults(context.dir)) return kExitPoolError;
  TeamRenamePlan plan;
  {
    // This hold ends with the block, before the user is asked, so a slow answer does not keep
    // others out of the pool. The plan is declared outside to outlive it.
    const std::unique_ptr<PoolWrite> held = HoldPool(context.dir);
    if (!held) return kExitPoolError;
    if (ConsoleRunsOn(context.dir)) return ConsoleRuns();
    if (ImportedFilesLeft(*held)) return kExitPoolError;
    plan = PlanTeamRename(context.dir, options.old_name, options.new_name);
  }
  if (plan.refusal != TeamRenamePlan::Refusal::kNone) return Refused(plan);
  // A team that already bears the new name is a success: no question is asked and no file is
  // written.
  if (plan.changes.empty()) {
    Complain("nothing to change: the team is " + plan.old_team.str() + " already");
    return kExitOk;
  }
  StandardOutputSink out;
  std::string review = "Rename \"" + plan.old_team.str() + "\" to \"" + plan.new_team.str() +
                       "\" everywhere in the pool:\n";
  for (const std::string& line : plan.Review()) review += line + "\n";
  out.Write(review);
  // Flushed so that the list of changes is out before the question about it.
  out.Flush();
  // Any status but kExitOk ends the run here, with the pool not held and nothing changed.
  if (const int status = AskToWrite(options.yes); status != kExitOk) return status;
  const std::unique_ptr<PoolWrite> held = HoldPool(context.dir);
  if (!held || ImportedFilesLeft(*held)) return kExitPoolError;
  // The pool's lock is held until the change is made: a console that
  // starts meanwhile waits for it, then reads the new names.
  if (ConsoleRunsOn(context.dir)) return ConsoleRuns();
  const TeamRenamePlan again = PlanTeamRename(context.dir, options.old_name, options.new_name);
  if (again.refusal != TeamRenamePlan::Refusal::kNone) return Refused(again);
  // OLD may be only the start of a name, so after an edit of the field the same text could pick
  // another team; the planned changes are compared as well, because the user agreed to those
  // alone.
  if (again.old_team != plan.old_team || again.changes != plan.changes) return ChangedMeanwhile();
  PoolChange change(context.dir);
  // Every replaced file goes in here with the bytes the change will write, not only the .PIX
  // files; FollowRewrittenPixFiles gets the whole list.
  std::vector<std::pair<std::string, std::string>> rewritten;
  for (const TeamRenamePlan::FileChange& file : again.changes) {
    change.Replace(file.name, file.bytes);
    rewritten.emplace_back(file.name, file.bytes);
  }
  // The web's private links follow their .PIX files, in the same change.
  if (!web::FollowRewrittenPixFiles(change, context.dir, rewritten)) {
    Complain(PoolPath(context.dir, web::kPixLinksName) +
             " cannot be read: the web's private links would lose their brackets");
    return kExitPoolError;
  }
  if (const int status = CommitChange(change, *held); status != kExitOk) return status;
  out.Write("Renamed \"" + plan.old_team.str() + "\" to \"" + plan.new_team.str() + "\" in " +
            IntText(static_cast<long long>(again.changes.size())) +
            (again.changes.size() == 1 ? " file.\n" : " files.\n"));
  out.Flush();
  return kExitOk;
}

}  // namespace

void AddTeamCommand(CLI::App& app, CommandContext& context) {
  CLI::App* team = app.add_subcommand("team", "the teams of the field");
  // With exactly one subcommand required, a bare "team" is a parse error, so team itself needs no
  // callback.
  team->require_subcommand(1);
  // The parser writes into these fields after this function has returned; the callback's copy of
  // the pointer keeps them alive until then, and the stored run keeps them after it.
  auto options = std::make_shared<RenameOptions>();
  CLI::App* rename = team->add_subcommand(
      "rename",
      "changes a team's name everywhere at once: FIELD.DAT, the round files, GAMES.DAT and every "
      "pick of TOURNIX.DAT and of the waiting .PIX files; refused while a tournix console runs "
      "on the pool");
  rename
      ->add_option("OLD", options->old_name,
                   "the team: its name in any letter case, or the start of it")
      ->required();
  rename->add_option("NEW", options->new_name, "its new name, at most 19 bytes")->required();
  AddYesOption(*rename, options->yes);
  rename->callback([&context, options] {
    context.run = [&context, options] { return RunRename(context, *options); };
  });
}

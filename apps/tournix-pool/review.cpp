/*
 * Helpers for the steps around a change to the pool: locking, asking and committing. Each reports
 * its own failure through Complain and returns a plain answer, so a caller only has to stop and
 * pass the status on.
 */
#include "apps/tournix-pool/review.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "apps/tournix-pool/pool_command.h"
#include "platform/text.h"
#include "pool/pix_waiting.h"
#include "pool/record_result.h"

void AddYesOption(CLI::App& command, bool& yes) {
  command.add_flag("-y,--yes", yes,
                   "writes without asking (for scripts); without it the command asks on the "
                   "terminal, and changes nothing when there is none");
}

std::unique_ptr<PoolWrite> HoldPool(std::string_view dir) {
  auto write = std::make_unique<PoolWrite>(dir);
  // A busy lock is never handed out: the caller gets one it holds, or null.
  if (!write->Busy()) return write;
  Complain(write->BusyMessage());
  return nullptr;
}

bool ImportedFilesLeft(const PoolWrite& held) {
  const std::string problem = ImportedFilesLeftProblem(held);
  if (problem.empty()) return false;
  Complain("nothing changed: " + problem + "; delete them, then run the command again");
  return true;
}

int AskToWrite(bool yes) {
  if (yes) return kExitOk;
  if (!isatty(STDIN_FILENO)) {
    Complain("nothing changed: standard input is not a terminal to ask on; --yes writes it");
    return kExitUsage;
  }
  // Asked on standard error, so redirected standard output holds the review alone.
  std::fputs("Write these changes? [y/N] ", stderr);
  std::fflush(stderr);
  std::string answer;
  // Only the first character counts, in either case: "y" and "Yes" agree, while " y", an empty
  // line or the end of input declines.
  if (std::getline(std::cin, answer) && !answer.empty() && UpCase(answer[0]) == 'Y') return kExitOk;
  Complain("nothing changed");
  return kExitPoolError;
}

int CommitChange(PoolChange& change, const PoolWrite& held) {
  const int code = change.Commit(held);
  if (code == 0) return kExitOk;
  Complain(CommitFailure(held.Dir(), code));
  return kExitPoolError;
}

int ChangedMeanwhile() {
  Complain(
      "nothing changed: the pool changed while the question was asked; run the command "
      "again to see what it would change now");
  return kExitPoolError;
}

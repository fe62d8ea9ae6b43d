// review.h: how a subcommand that changes the pool writes: the pool's lock
// held only while it reads and writes, the review on standard output, the
// question asked on the terminal between the two (never with the lock
// held), --yes for scripts.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "apps/tournix-pool/cli11.h"
#include "pool/pool_write.h"

// -y,--yes on `command`.
void AddYesOption(CLI::App& command, bool& yes);

// The pool's lock of `dir`, taken and the pool recovered; null, with the
// reason on standard error, when another program held it all along.
std::unique_ptr<PoolWrite> HoldPool(std::string_view dir);

// True, with the reason on standard error, when the pool of `held` keeps an
// option F journal after its recovery: files added whose deletion failed,
// whose entries the journal finds by their place in TOURNIX.DAT. A change
// that moves entries would make the next import add them again, so it is
// refused until those files are deleted.
bool ImportedFilesLeft(const PoolWrite& held);

// After the review: 0 to write (--yes, or the user said yes on the
// terminal); else nothing is to be written and this is the exit status: 2
// without --yes and without a terminal on standard input, 1 for any answer
// but yes. Says why on standard error.
int AskToWrite(bool yes);

// Commits `change` with `held`; 0, or 1 with the reason on standard error
// (a failure before the change was made: nothing changed; after: the next
// writer finishes it).
int CommitChange(PoolChange& change, const PoolWrite& held);

// "the pool changed while the question was asked": what a command says when
// what it would write under the lock is not what it showed; exit 1.
int ChangedMeanwhile();

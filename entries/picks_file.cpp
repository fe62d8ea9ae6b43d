// The picks file TOURNIX.DAT and option I.
#include "entries/entries.h"

TextFile PicksFile;

void AddPlayersInteractively() {}

void ResetEntriesState() { PicksFile.Abandon(); }
void AbandonEntriesFiles() { PicksFile.Abandon(); }

// entries.h: players' entries: picking a bracket, the picks file TOURNIX.DAT,
// and the .PIX files that players make and the manager imports.
#pragma once

#include "bracket/bracket.h"

extern TextFile PicksFile;  // TOURNIX.DAT, open only within one operation

// Option I: add players one by one to the picks file.
void AddPlayersInteractively();
// Option C: write one player's picks to a new .PIX file.
void CreatePixFile();
// Option F: add the players of every .PIX file in the current directory.
void ImportPixFiles();

// Start-up values of this subsystem's state.
void ResetEntriesState();
// Closes this subsystem's files at an abrupt end without writing anything.
void AbandonEntriesFiles();

// entries.h: players' entries: picking a bracket, the picks file TOURNIX.DAT,
// and the .PIX files that players make and the manager imports.
//
// An entry is 64 lines: the player line, then the 63 picks, round 1 game 1
// to round 6 game 1. Every entry written is a consistent bracket, appended
// whole and synced to disk before the program says it was added.
#pragma once

#include <string>

#include "bracket/bracket.h"
#include "platform/text_file.h"
#include "pool/pix.h"

extern TextFile PicksFile;  // TOURNIX.DAT, open only within one operation
extern TextFile PixFile;    // the .PIX file option C writes, open only within one operation

// Bracket picks entry. Copies the field into Picks round 0, then takes the
// games of `round` on the game screens until the listing is confirmed (true)
// or ESC is pressed at game 1 (false, the round incomplete).
bool EnterRoundPicks(int8_t round);
// Returns only when rounds 1 to 6 of Picks form a confirmed, consistent
// bracket for PlayerName.
void EnterBracketPicks();

// True when PicksFile is open for appending: TOURNIX.DAT existed, or the
// manager agreed to create it and no file of that name was there.
bool OpenPicksFileForAppend();
// Writes PlayerName and Picks rounds 1 to 6 to `file` as one entry.
void WriteEntry(TextFile& file);
// Appends the entry to `file` whole and makes it durable, under the file's
// lock, so that entries other processes append stay whole too, into the
// file that has the name now (see TextFile::AppendRecord), after mending a
// tail of empty lines or a missing line end. A failed write cuts the file
// back to its size before the entry, so no part of it stays, and the
// RuntimeError goes on.
TextFile::AppendReport AppendEntry(TextFile& file);
// Picks a whole bracket for PlayerName, then asks whether all responses are
// right; true for yes.
bool PickAndConfirmBracket();
// Option I: add players one by one to the picks file.
void AddPlayersInteractively();

// The name of a new .PIX file from the time of day, HHMMSSCC.PIX, moved on
// by hundredths until no file of that name exists; shows it and pauses.
std::string MakePixFileName();
// Option C: write one player's picks to a new .PIX file; never touches
// TOURNIX.DAT.
void CreatePixFile();

// Option F: add the players of every .PIX file in the current directory,
// each file of the listing made at the start once, in name order. First
// finishes an import that a crash cut short; each file is claimed before it
// is read (one that cannot be is skipped and stays); all are checked in
// parallel, the screens follow file by file; the accepted entries are
// appended in one write and synced before the last file's "added" line,
// and only then are their files deleted. Ends with the list of the files
// skipped or left in place, with their reasons.
void ImportPixFiles();
// The same for the one file `name`, without the list (what a crash left is
// finished, as by every writer).
void ImportPixFile(const std::string& name);
// One line on the screen when an append mended the end of TOURNIX.DAT
// (empty lines cut, a missing line end added); nothing otherwise.
void ShowRepair(const TextFile::AppendReport& report);

// Start-up values of this subsystem's state.
void ResetEntriesState();
// Closes this subsystem's files at an abrupt end without writing anything.
void AbandonEntriesFiles();

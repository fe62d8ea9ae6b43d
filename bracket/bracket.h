// bracket.h: the tournament bracket and the program state that every part
// shares: the field and results, one player's picks, the bracket file names
// and the flags that steer the program.
//
// The types of the bracket itself are the pool core's (pool/tournament.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/text.h"
#include "platform/text_file.h"
#include "pool/tournament.h"

// The one-character string ESC that ChooseWinner returns for the escape key.
extern const std::string kEscString;

// Program state.
extern Bracket Results;  // the field and the real winners
extern Bracket Picks;    // one player's bracket
extern int8_t ResultsThroughRound;  // -1 no field; n: results in through round n
extern bool KeepRunning;
extern bool Debug;
extern std::string RoundFileName[kRounds + 1];  // FIELD.DAT, ROUND1.DAT..ROUND6.DAT
extern LongString PlayerName;  // the player line of the entry at hand
extern LongString Tiebreaker;  // typed for a .PIX file
extern LongString Answer;      // yes/no answers and scratch input
extern TextFile ResultsFile;   // FIELD.DAT and the round files
extern int8_t SetupRegionCounter;  // region being typed in by SetUpField, 1..4
extern int8_t SetupTeamCounter;    // team being typed in within that region, 1..16

// True when the first character of the answer, upper-cased, is "Y".
bool IsYes(std::string_view answer);

// Field and results files.
void LoadResults();
// True when FIELD.DAT or a round file was written, replaced, made or
// removed since LoadResults last read them: by another program. Cost: a
// look at each of the seven files (device, inode, size, time).
bool ResultsFilesChanged();
// When ResultsFilesChanged: reads the field and the round files again from
// scratch, as at start-up; true then.
bool ReloadResultsIfChanged();
// Takes the files as they are now for those read (after this console wrote
// one whose content it holds already).
void NoteResultsFilesRead();
// The one line that says so.
void ShowResultsReread();
void LoadRound(int8_t round);

// Option S: type in the 64 teams and write FIELD.DAT.
void SetUpField();
// Shows one game and returns the chosen team (cut to 19), or kEscString
// when escape is allowed and pressed.
TeamName ChooseWinner(std::string_view playerName, int8_t round, int8_t game,
                      std::string_view firstTeam, std::string_view secondTeam, bool escapeAllowed);
// Option R: the winners of round ResultsThroughRound + 1.
void EnterRoundResults();
// Says that another process made `file` meanwhile and lists the teams typed
// for it, which were not saved, in `columns` columns (numbered when fewer
// than four), so that they can be typed again.
void ShowUnsavedTeams(const std::string& file, const std::vector<TeamName>& teams, int columns);
// The same, where the pool's files changed meanwhile, or another program held
// the pool past the wait: "What you typed was not saved:" and the list.
void ListUnsavedTeams(const std::vector<TeamName>& teams, int columns);

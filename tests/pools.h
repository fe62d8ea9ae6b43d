// Pools for the tests of the reports: fields, results and picks files
// written as the program would find them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/test_util.h"

// A field of 64 teams named T1 to T64.
Bracket NumberedField();
// The 2023 field and all six rounds of results.
Bracket Results2023();
// Fills rounds 1..6 of `bracket` from its round 0: the winner of each game is
// the first team when `first_wins(round, game)` holds, else the second.
void PlayOut(Bracket& bracket, const std::function<bool(int, int)>& first_wins);
// Writes FIELD.DAT and ROUND1.DAT..ROUNDn.DAT of `results` (n = through),
// removes the later round files, and loads them as the program does at
// start-up.
void InstallResults(const Bracket& results, int through);
// The 64 lines of one entry: the player line, then the picks of rounds 1..6.
std::vector<std::string> EntryLines(const std::string& player, const Bracket& picks);
// Writes TOURNIX.DAT from entries' lines.
void WritePicksFile(const std::vector<std::vector<std::string>>& entries);
// WEIGHTS.DAT with the six weights.
void WriteWeights(const std::vector<int>& weights);
// A picks file of `entries` entries against the field of `results`, as a
// large pool may hold them: mostly consistent brackets with CR LF line ends,
// and among them quoted, long and empty player lines, quoted picks, picks
// of teams that lost, picks that differ from a team by a blank, the letter
// case or only past the 19th character, empty picks, and entries with LF or
// CR line ends.
std::string GeneratedPool(const Bracket& results, int entries, unsigned seed);
// The lines of a file's bytes split at CR, LF or CR LF.
std::vector<std::string> SplitLines(const std::string& bytes);
// Empty when the two texts are equal, else where they first differ: a
// comparison of large reports that stays short.
std::string FirstDifference(const std::string& got, const std::string& expected);
// Script keys that send a report to `name` (Enter alone: the screen).
inline std::string SendTo(const std::string& name) { return name + "\n"; }

// Runs `work` in a child process that dies (as by SIGKILL, without any
// cleanup) just before write step number `k` of the pool's write path
// (SetWriteStepHookForTesting); true when it died there, false when its work
// was done before reaching step k.
bool RunKilledAtStep(int k, const std::function<void()>& work);

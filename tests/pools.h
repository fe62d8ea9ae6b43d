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
// Script keys that send a report to `name` (Enter alone: the screen).
inline std::string SendTo(const std::string& name) { return name + "\n"; }

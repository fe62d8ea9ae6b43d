// outlook_words.h: the outlook said in words, as tournix-pool and the pages
// both say it: the method, the model and the games left. Values only; nothing
// is printed.
#pragma once

#include <string>

#include "pool/outlook.h"

// "coin", "seed" or "ratings": the model's name in data (JSON, shard files).
const char* OutlookModelName(OutlookModel model);
// The whole rounds decided when `games_left` games are left, the games
// decided counted into rounds in order: 63 left is 0, 31 is 1, 28 is 1
// (and 3 games of round 2), ..., 0 is 6.
int OutlookRoundsDecided(int games_left);
// The games decided beyond those rounds: 3 for 28 left.
int OutlookGamesBeyondRounds(int games_left);
// Sets result's rounds_decided, games_beyond and beyond_round from the games
// `pool` decides, or, without a pool, as counted from games_left alone.
void OutlookSetDecided(const OutlookPool& pool, OutlookResult* result);
void OutlookSetDecided(int games_left, OutlookResult* result);
// "1 game left", "15 games left".
std::string GamesLeftWords(int games_left);
// "exact, every one of the 32768 outcomes" or "simulated, 20000 tournaments
// with seed 3".
std::string OutlookMethodWords(const OutlookResult& result);
// "coin (every game even)", "seed (seed a beats seed b with chance b/(a+b))"
// or "ratings (Elo)".
std::string OutlookModelWords(OutlookModel model);
// The sentence that heads an outlook: "Outlook after round 2, 15 games left:
// <method>; model <model>.", "Outlook after round 1 and 3 games of round 2,
// 28 games left: ..." or, when the games beyond lie in several rounds,
// "Outlook after round 2 and 4 games of later rounds, ..." (no line end).
std::string OutlookSummary(const OutlookResult& result);

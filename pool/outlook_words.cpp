/*
 * Turns an outlook result into the phrases and the heading sentence a reader sees, and works out
 * how far the tournament has come. The two OutlookSetDecided overloads fill rounds_decided,
 * games_beyond and beyond_round, one from a count of games left, the other from the games a pool
 * decides. OutlookSummary reads those three fields, so they must be set before it is called.
 */
#include "pool/outlook_words.h"

#include <array>

#include "pool/tournament.h"

const char* OutlookModelName(OutlookModel model) {
  return model == OutlookModel::kSeed      ? "seed"
         : model == OutlookModel::kRatings ? "ratings"
                                           : "coin";
}

int OutlookRoundsDecided(int games_left) {
  // With 28 games left, 35 are decided: round 1 takes 32, and the 3 over do not fill round 2's 16,
  // so k stays 1.
  int decided = kGames - games_left, k = 0;
  while (k < kRounds && decided >= GamesInRound(k + 1)) decided -= GamesInRound(++k);
  return k;
}

std::string GamesLeftWords(int games_left) {
  return std::to_string(games_left) + (games_left == 1 ? " game left" : " games left");
}

std::string OutlookMethodWords(const OutlookResult& r) {
  if (r.exact)
    return r.outcomes_total == 1
               ? "exact, the one outcome left"
               : "exact, every one of the " + std::to_string(r.outcomes_total) + " outcomes";
  return "simulated, " + std::to_string(r.tournaments) +
         (r.tournaments == 1 ? " tournament" : " tournaments") + " with seed " +
         std::to_string(r.seed);
}

std::string OutlookModelWords(OutlookModel model) {
  return model == OutlookModel::kSeed      ? "seed (seed a beats seed b with chance b/(a+b))"
         : model == OutlookModel::kRatings ? "ratings (Elo)"
                                           : "coin (every game even)";
}

int OutlookGamesBeyondRounds(int games_left) {
  return GamesLeftAfterRound(OutlookRoundsDecided(games_left)) - games_left;
}

void OutlookSetDecided(int games_left, OutlookResult* result) {
  result->rounds_decided = OutlookRoundsDecided(games_left);
  result->games_beyond = OutlookGamesBeyondRounds(games_left);
  // A bare count cannot tell where the extra games lie, so they are taken to be in the next round.
  result->beyond_round = result->games_beyond > 0 ? result->rounds_decided + 1 : 0;
}

void OutlookSetDecided(const OutlookPool& pool, OutlookResult* result) {
  std::array<bool, kGames> decided{};
  for (int g = 0; g < kGames; ++g)
    decided[g] = RoundOfGame(g) <= pool.results_through_round || pool.decided[g];
  int rounds = 0;
  // Stops at the first round with an open game, so a full round after it counts towards `beyond`,
  // not `rounds`.
  while (rounds < kRounds) {
    bool whole = true;
    for (int g = FirstGameOfRound(rounds + 1);
         g < FirstGameOfRound(rounds + 1) + GamesInRound(rounds + 1); ++g)
      whole = whole && decided[g];
    if (!whole) break;
    ++rounds;
  }
  int beyond = 0, round = 0;
  for (int g = rounds < kRounds ? FirstGameOfRound(rounds + 1) : kGames; g < kGames; ++g) {
    if (!decided[g]) continue;
    ++beyond;
    // 0 means no game seen yet, -1 games in several rounds; -1 equals no game's round, so it
    // sticks. Games in rounds 3, 3, 4 give 3, 3, -1, stored below as 0.
    round = round == 0 || round == RoundOfGame(g) ? RoundOfGame(g) : -1;
  }
  result->rounds_decided = rounds;
  result->games_beyond = beyond;
  result->beyond_round = round > 0 ? round : 0;
}

std::string OutlookSummary(const OutlookResult& r) {
  const int more = r.games_beyond;
  std::string after = "round " + std::to_string(r.rounds_decided);
  if (more > 0)
    after += " and " + std::to_string(more) + (more == 1 ? " game" : " games") +
             (r.beyond_round > 0 ? " of round " + std::to_string(r.beyond_round)
                                 : std::string(" of later rounds"));
  return "Outlook after " + after + ", " + GamesLeftWords(r.games_left) + ": " +
         OutlookMethodWords(r) + "; model " + OutlookModelWords(r.model) + ".";
}

#include "pool/outlook_words.h"

#include "pool/tournament.h"

const char* OutlookModelName(OutlookModel model) {
  return model == OutlookModel::kSeed      ? "seed"
         : model == OutlookModel::kRatings ? "ratings"
                                           : "coin";
}

int OutlookRoundsDecided(int games_left) {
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

std::string OutlookSummary(const OutlookResult& r) {
  const int round = OutlookRoundsDecided(r.games_left);
  const int more = OutlookGamesBeyondRounds(r.games_left);
  std::string after = "round " + std::to_string(round);
  if (more > 0)
    after += " and " + std::to_string(more) + (more == 1 ? " game" : " games") + " of round " +
             std::to_string(round + 1);
  return "Outlook after " + after + ", " + GamesLeftWords(r.games_left) + ": " +
         OutlookMethodWords(r) + "; model " + OutlookModelWords(r.model) + ".";
}

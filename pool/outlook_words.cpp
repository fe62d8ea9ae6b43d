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
  return r.exact ? "exact, every one of the " + std::to_string(r.outcomes_total) + " outcomes"
                 : "simulated, " + std::to_string(r.tournaments) + " tournaments with seed " +
                       std::to_string(r.seed);
}

std::string OutlookModelWords(OutlookModel model) {
  return model == OutlookModel::kSeed      ? "seed (seed a beats seed b with chance b/(a+b))"
         : model == OutlookModel::kRatings ? "ratings (Elo)"
                                           : "coin (every game even)";
}

std::string OutlookSummary(const OutlookResult& r) {
  return "Outlook after round " + std::to_string(OutlookRoundsDecided(r.games_left)) + ", " +
         GamesLeftWords(r.games_left) + ": " + OutlookMethodWords(r) + "; model " +
         OutlookModelWords(r.model) + ".";
}

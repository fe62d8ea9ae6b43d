// outlook_rooting.h: the rooting guide of `outlook --next`: for each game of
// the next round and each entry, the chance of first place if the one team
// wins and if the other does, and whom to root for (pool/rooting.h).
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "apps/tournix-pool/outlook_formats.h"

// The two teams of each of the result's next games (field names).
struct RootingGame {
  int round = 0, game = 0;  // the game's number in its round, from 1
  std::string first, second;
};
std::vector<RootingGame> RootingGames(const OutlookReport& report);

// The summary line, then per next game a heading and per entry the two
// chances and whom to root for.
void WriteRootingText(const OutlookReport& report, ByteSink& sink);
// round,game,first_team,second_team,name,chance_if_first,chance_if_second,root_for
void WriteRootingCsv(const OutlookReport& report, ByteSink& sink);
// The "rooting" array of the JSON document: per next game its round, game,
// teams, and per entry the two chances and whom to root for.
nlohmann::ordered_json RootingJson(const OutlookReport& report);

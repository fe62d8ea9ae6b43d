/*
 * Turns the next games of an outlook result into a rooting guide in text, CSV and JSON.
 * RootingGames resolves each game index to a round, a number and two team names, and the three
 * writers walk that list. A game's position n in the list also picks its chances in every entry,
 * so the list must keep the order of next_games. Entry i of the result goes with entry i of the
 * pool, which supplies the name. RootForWord gives the writers the same verdict, so the forms
 * cannot disagree.
 */
#include "apps/tournix-pool/outlook_rooting.h"

#include "apps/tournix-pool/output.h"
#include "pool/outlook_words.h"
#include "pool/rooting.h"

namespace {

using Json = nlohmann::ordered_json;

// The team to root for, or "either".
std::string RootForWord(const OutlookReport& report, const RootingGame& g, size_t entry,
                        size_t game) {
  // The choice is made from the result, not from the printed chances: 50.0001% against 50.0002%
  // prints alike and still names the second team.
  switch (RootingChoice(*report.result, entry, game)) {
    case RootFor::kFirstTeam: return g.first;
    case RootFor::kSecondTeam: return g.second;
    case RootFor::kEither: break;
  }
  return "either";
}

}  // namespace

std::vector<RootingGame> RootingGames(const OutlookReport& report) {
  std::vector<RootingGame> games;
  // No game is skipped or sorted, as callers use the position here as the index into
  // chance_if_first and chance_if_second.
  for (int index : report.result->next_games) {
    // The game's own round: games decided beyond it do not move it.
    const int round = RoundOfGame(index);
    RootingGame g;
    g.round = round;
    // Indices run through all rounds from 0, game numbers start at 1 in each round: index 62, the
    // final, gives 62 - 62 + 1 = 1.
    g.game = index - FirstGameOfRound(round) + 1;
    // The teams come from the results of the round before: game 1 of round 6 is played by
    // results[5][1] and results[5][2].
    const GameTeams teams = TeamsOfGame(*report.results, round, g.game);
    g.first = teams.first.str();
    g.second = teams.second.str();
    games.push_back(std::move(g));
  }
  return games;
}

void WriteRootingText(const OutlookReport& report, ByteSink& sink) {
  const OutlookResult& r = *report.result;
  sink.Write(WhatIfLine(report) + OutlookSummary(r) + "\n");
  const std::vector<RootingGame> games = RootingGames(report);
  for (size_t n = 0; n < games.size(); ++n) {
    const RootingGame& g = games[n];
    sink.Write("\nRound " + std::to_string(g.round) + ", game " + std::to_string(g.game) + ": " +
               g.first + " against " + g.second + "\n");
    std::vector<std::vector<std::string>> rows{
        {"If " + g.first + " wins", "If " + g.second + " wins", "Root for", "Entry"}};
    for (size_t i = 0; i < r.entries.size(); ++i) {
      const OutlookEntryResult& e = r.entries[i];
      rows.push_back({PercentText(e.chance_if_first[n]), PercentText(e.chance_if_second[n]),
                      RootForWord(report, g, i, n), report.pool->entries[i].name});
    }
    WriteTextTable(rows, {}, sink);
  }
}

void WriteRootingCsv(const OutlookReport& report, ByteSink& sink) {
  const OutlookResult& r = *report.result;
  // The header waits in the buffer and goes out with the rows of the first game.
  std::string out =
      "round,game,first_team,second_team,name,chance_if_first,chance_if_second,root_for";
  out += kCsvLineEnd;
  const std::vector<RootingGame> games = RootingGames(report);
  for (size_t n = 0; n < games.size(); ++n) {
    const RootingGame& g = games[n];
    for (size_t i = 0; i < r.entries.size(); ++i) {
      const OutlookEntryResult& e = r.entries[i];
      out += std::to_string(g.round) + "," + std::to_string(g.game) + ",";
      AppendCsvField(out, g.first);
      out += ",";
      AppendCsvField(out, g.second);
      out += ",";
      AppendCsvField(out, report.pool->entries[i].name);
      out += "," + FixedText(e.chance_if_first[n], 6) + "," + FixedText(e.chance_if_second[n], 6) +
             ",";
      AppendCsvField(out, RootForWord(report, g, i, n));
      out += kCsvLineEnd;
    }
    // Emptying the buffer after each game bounds it to one game's rows and leaves nothing for the
    // last write to repeat.
    sink.Write(out);
    out.clear();
  }
  sink.Write(out);  // the header alone when no game is left to play
}

// Each game carries three parallel arrays in entry order, without names; the chances stay
// unrounded doubles.
Json RootingJson(const OutlookReport& report) {
  const OutlookResult& r = *report.result;
  Json games = Json::array();
  const std::vector<RootingGame> next = RootingGames(report);
  for (size_t n = 0; n < next.size(); ++n) {
    Json g;
    g["round"] = next[n].round;
    g["game"] = next[n].game;
    g["first_team"] = next[n].first;
    g["second_team"] = next[n].second;
    Json a = Json::array(), b = Json::array(), root = Json::array();
    for (size_t i = 0; i < r.entries.size(); ++i) {
      a.push_back(r.entries[i].chance_if_first[n]);
      b.push_back(r.entries[i].chance_if_second[n]);
      root.push_back(RootForWord(report, next[n], i, n));
    }
    g["chance_if_first"] = std::move(a);
    g["chance_if_second"] = std::move(b);
    g["root_for"] = std::move(root);
    games.push_back(std::move(g));
  }
  return games;
}

// GAME and WINNER as typed on a command line.
#include "pool/game_syntax.h"

#include <gtest/gtest.h>

namespace {

// Walks rounds and games in order with a running counter and checks both conversions against it,
// which also makes them inverses of each other.
TEST(GameSyntaxTest, NumbersFollowOptionROrder) {
  // Every game once, in the order option R asks for them.
  int number = 0;
  for (int r = 1; r <= kRounds; ++r) {
    for (int g = 1; g <= GamesInRound(r); ++g) {
      ++number;
      EXPECT_EQ(GameNumber({r, g}), number) << r << "." << g;
      EXPECT_EQ(GameOfNumber(number), (GameRef{r, g})) << number;
    }
  }
  // Guards the loops themselves: 32 + 16 + 8 + 4 + 2 + 1 games must have been visited.
  EXPECT_EQ(number, 63);
}

// Runs a table of typed texts through ParseGame. The valid rows include the edges between rounds,
// such as 32 as the last game of round 1 and 33 as the first of round 2; the others go just past a
// limit or break the form.
TEST(GameSyntaxTest, ParseGame) {
  struct Case {
    const char* text;
    GameRef game;  // {0, 0}: an error that contains `error`
    const char* error;
  } cases[] = {
      {"3.2", {3, 2}, ""},
      {"1.32", {1, 32}, ""},
      {"6.1", {6, 1}, ""},
      {"1", {1, 1}, ""},
      {"32", {1, 32}, ""},
      {"33", {2, 1}, ""},
      {"50", {3, 2}, ""},
      {"63", {6, 1}, ""},
      {"03.02", {3, 2}, ""},
      {"0", {}, "numbered 1 to 63"},
      {"64", {}, "numbered 1 to 63"},
      {"7.1", {}, "rounds are 1 to 6"},
      {"0.1", {}, "rounds are 1 to 6"},
      {"1.33", {}, "round 1 has games 1 to 32"},
      {"6.2", {}, "round 6 has game 1 only"},
      {"3.0", {}, "round 3 has games 1 to 8"},
      {"", {}, "give ROUND.GAME"},
      {"3.", {}, "give ROUND.GAME"},
      {".2", {}, "give ROUND.GAME"},
      {"3.2.1", {}, "give ROUND.GAME"},
      {"-1", {}, "give ROUND.GAME"},
      {"three", {}, "give ROUND.GAME"},
      {"1000", {}, "give ROUND.GAME"},
  };
  for (const Case& c : cases) {
    const GameParse parse = ParseGame(c.text);
    if (c.game.round != 0) {
      // ASSERT rather than EXPECT, because the next check dereferences the optional.
      ASSERT_TRUE(parse.game) << c.text << ": " << parse.error;
      EXPECT_EQ(*parse.game, c.game) << c.text;
    } else {
      EXPECT_FALSE(parse.game) << c.text;
      // Only a fragment is looked for, so the wording around it may change without breaking the
      // row.
      EXPECT_NE(parse.error.find(c.error), std::string::npos) << c.text << ": " << parse.error;
    }
  }
}

// The rows pin the order of MatchTeam's steps as well as its results. With DUKE and Duke in one
// game, Duke fits one team exactly and wins, while duke fits neither exactly and both regardless
// of case, so it is ambiguous.
TEST(GameSyntaxTest, MatchTeam) {
  struct Case {
    std::vector<TeamName> teams;
    const char* typed;
    const char* team;   // "" for an error
    const char* error;  // the error's text, whole
  } cases[] = {
      {{"Kansas", "Kansas State"}, "Kansas", "Kansas", ""},
      {{"Kansas", "Kansas State"}, "kansas", "Kansas", ""},  // any case before a prefix
      {{"Kansas", "Kansas State"}, "kansas s", "Kansas State", ""},
      {{"Kansas", "Kansas State"}, "KANSAS STATE", "Kansas State", ""},
      {{"Texas A&M", "Texas"},
       "tex",
       "",
       "\"tex\" is ambiguous in game 1.5: it fits Texas A&M and Texas"},
      {{"UConn", "Iona"}, "u", "UConn", ""},
      {{"UConn", "Iona"}, "Ion", "Iona", ""},
      {{"UConn", "Iona"},
       "Duke",
       "",
       "\"Duke\" is not a team of game 1.5: its teams are UConn and Iona"},
      {{"UConn", "Iona"},
       "UConn ",
       "",
       "\"UConn \" is not a team of game 1.5: its teams are UConn and Iona"},
      {{"UConn", "Iona"}, "", "", "no winner given: the teams of game 1.5 are UConn and Iona"},
      // Exact bytes first: two teams that differ only in case.
      {{"DUKE", "Duke"}, "Duke", "Duke", ""},
      {{"DUKE", "Duke"}, "duke", "", "\"duke\" is ambiguous in game 1.5: it fits DUKE and Duke"},
      // One name twice in a game is one team.
      {{"Same", "Same"}, "sa", "Same", ""},
  };
  for (const Case& c : cases) {
    // The expected errors spell out game 1.5, so this argument and the rows must change together.
    const TeamMatch match = MatchTeam(c.typed, c.teams, "game 1.5");
    if (*c.team) {
      ASSERT_TRUE(match.team) << c.typed << ": " << match.error;
      EXPECT_EQ(match.team->str(), c.team) << c.typed;
    } else {
      EXPECT_FALSE(match.team) << c.typed;
      // Compared whole, unlike the errors of ParseGame above, so a change in the wording or in how
      // the teams are listed shows up here.
      EXPECT_EQ(match.error, c.error) << c.typed;
    }
  }
}

}  // namespace

// game_syntax.h: a game and its winner as a user names them on a command
// line: GAME as ROUND.GAME ("3.2") or as its number 1..63, WINNER as one of
// the game's teams, typed in full or as the start of its name.
//
// The number of a game is its place in the order option R asks for the
// games, round by round and game by game within a round: round 1's games are
// 1..32, round 2's 33..48, round 3's 49..56, round 4's 57..60, round 5's 61
// and 62, the final 63. It is also the line of the game's pick in an entry
// (after the player line). Nothing is printed; errors are texts for the
// caller to show. Cost: constant, or linear in the teams matched.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pool/tournament.h"

struct GameRef {
  int round = 0;  // 1..6
  int game = 0;   // 1..GamesInRound(round)
  friend bool operator==(const GameRef&, const GameRef&) = default;
};

// 1..63, as above: GameIndex (tournament.h) + 1.
int GameNumber(const GameRef& ref);
// The game of number 1..63.
GameRef GameOfNumber(int number);
// "3.2".
std::string GameText(const GameRef& ref);

struct GameParse {
  std::optional<GameRef> game;
  std::string error;  // why `text` names no game, when `game` is empty
};
// "3.2" (round 1..6, a game of that round) or "50" (1..63); digits only.
GameParse ParseGame(std::string_view text);

struct TeamMatch {
  std::optional<TeamName> team;
  std::string error;  // why `typed` names none of the teams, when `team` is empty
};
// The team of `teams` that `typed` names: a name equal to `typed` exactly,
// else the one equal in any letter case, else the one that `typed` is the
// start of in any letter case. Two teams that fit at the same step make it
// ambiguous, and the error names them; so does an empty `typed`. `where`
// names the teams' game in the errors ("game 2.3").
TeamMatch MatchTeam(std::string_view typed, const std::vector<TeamName>& teams,
                    std::string_view where);

/*
 * Turns what a user types for a game and its winner into a GameRef and a team, or into an error
 * text. ParseGame splits at the first dot and checks the ranges of both forms, going through
 * GameOfNumber for a plain number; MatchTeam tries ever looser comparisons against the teams it is
 * given. Both leave the optional empty when they set an error.
 */
#include "pool/game_syntax.h"

#include "platform/text.h"

namespace {

// A whole number of at most three digits, else nullopt.
std::optional<int> SmallNumber(std::string_view text) {
  // Three digits hold n to 999, so the sum below cannot overflow. A sign or a space fails the
  // digit test, while leading zeros pass.
  if (text.empty() || text.size() > 3) return std::nullopt;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// "A, B and C".
std::string NameList(const std::vector<TeamName>& teams) {
  std::string list;
  for (size_t i = 0; i < teams.size(); ++i) {
    if (i > 0) list += i + 1 == teams.size() ? " and " : ", ";
    list += teams[i].str();
  }
  return list;
}

}  // namespace

int GameNumber(const GameRef& ref) { return GameIndex(ref.round, ref.game) + 1; }

GameRef GameOfNumber(int number) {
  GameRef ref{1, number};
  // Takes off whole rounds until the rest fits: 50 less 32 is 18, less 16 is 2, so game 3.2. The
  // loop stops at the last round, so the range of number must be checked beforehand, as ParseGame
  // does.
  while (ref.round < kRounds && ref.game > GamesInRound(ref.round)) {
    ref.game -= GamesInRound(ref.round);
    ++ref.round;
  }
  return ref;
}

std::string GameText(const GameRef& ref) { return IntText(ref.round) + "." + IntText(ref.game); }

GameParse ParseGame(std::string_view text) {
  GameParse parse;
  const std::string how = ": give ROUND.GAME (such as 3.2) or a game number from 1 to 63";
  const size_t dot = text.find('.');
  if (dot == std::string_view::npos) {
    const std::optional<int> number = SmallNumber(text);
    if (!number) {
      parse.error = Quoted(text) + " is not a game" + how;
    } else if (*number < 1 || *number > kGames) {
      parse.error = Quoted(text) + " is not a game: games are numbered 1 to 63";
    } else {
      parse.game = GameOfNumber(*number);
    }
    return parse;
  }
  // Only the first dot splits, so for 3.2.1 the game part is 2.1, which SmallNumber rejects for
  // its dot.
  const std::optional<int> round = SmallNumber(text.substr(0, dot));
  const std::optional<int> game = SmallNumber(text.substr(dot + 1));
  if (!round || !game) {
    parse.error = Quoted(text) + " is not a game" + how;
  } else if (*round < 1 || *round > kRounds) {
    parse.error = Quoted(text) + " is not a game: the rounds are 1 to 6";
  } else if (*game < 1 || *game > GamesInRound(*round)) {
    parse.error = Quoted(text) + " is not a game: round " + IntText(*round) +
                  (GamesInRound(*round) == 1 ? " has game 1 only"
                                             : " has games 1 to " + IntText(GamesInRound(*round)));
  } else {
    parse.game = GameRef{*round, *game};
  }
  return parse;
}

TeamMatch MatchTeam(std::string_view typed, const std::vector<TeamName>& teams,
                    std::string_view where) {
  TeamMatch match;
  if (typed.empty()) {
    match.error = "no winner given: the teams of " + std::string(where) + " are " + NameList(teams);
    return match;
  }
  const std::string upper = UpCaseString(typed);
  // Each step in turn; the first that fits any team decides.
  auto fits = [&](int step, const TeamName& team) {
    switch (step) {
      case 0: return team == typed;
      case 1: return UpCaseString(team.str()) == upper;
      default: return UpCaseString(team.str()).rfind(upper, 0) == 0;
    }
  };
  // The strictest step goes first, so that Kansas typed in full picks Kansas although it also
  // starts Kansas State. No fit moves on to the next step; two or more end the search, since a
  // looser step could not narrow them down.
  for (int step = 0; step < 3; ++step) {
    std::vector<TeamName> found;
    for (const TeamName& team : teams) {
      bool again = false;  // one name twice in the game is one team
      for (const TeamName& f : found) again = again || f == team;
      if (fits(step, team) && !again) found.push_back(team);
    }
    if (found.size() == 1) {
      match.team = found.front();
      return match;
    }
    if (found.size() > 1) {
      match.error =
          Quoted(typed) + " is ambiguous in " + std::string(where) + ": it fits " + NameList(found);
      return match;
    }
  }
  match.error = Quoted(typed) + " is not a team of " + std::string(where) + ": its teams are " +
                NameList(teams);
  return match;
}

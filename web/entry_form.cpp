/*
 * Checks what a player typed and picked, and converts brackets between form values, field indexes
 * and team names. A team is its index in the field, 0 to 63, and a negative pick means none.
 * CheckPicks and BracketOfPicks both go from round 1 upward, because Candidates finds the teams of
 * a later game in the picks already made for the round before.
 */
#include "web/entry_form.h"

#include "pool/typed_text.h"

namespace web {
namespace {

// A field index 0..63 written in decimal; -1 otherwise.
int ParseTeam(const std::string& s) {
  // Two characters at most, so n cannot overflow; "63" gives 63, while "64" and "-1" give -1.
  if (s.empty() || s.size() > 2) return -1;
  int n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n < kTeams ? n : -1;
}

}  // namespace

std::vector<FieldError> CheckDetails(const std::string& name, const std::string& tiebreaker) {
  std::vector<FieldError> errors;
  switch (CheckTypedText(name, kMaxTyped)) {
    case TypedTextFault::kNone: break;
    case TypedTextFault::kBlank: errors.push_back({"name", "Enter your name"}); break;
    case TypedTextFault::kNotUtf8:
      errors.push_back({"name", "Your name has characters that are not text"});
      break;
    case TypedTextFault::kControl:
      errors.push_back(
          {"name", "Your name must not contain tabs, line breaks or control characters"});
      break;
    case TypedTextFault::kTooLong:
      errors.push_back(
          {"name", "Your name must be 126 bytes or fewer (an accented letter takes 2 or 3)"});
      break;
  }
  // Only spaces at the ends are trimmed: " 141 " passes as 141, while "1 41" is refused as not a
  // whole number.
  size_t start = tiebreaker.find_first_not_of(' ');
  size_t end = tiebreaker.find_last_not_of(' ');
  std::string digits = start == std::string::npos ? "" : tiebreaker.substr(start, end - start + 1);
  if (digits.empty()) {
    errors.push_back({"tiebreaker", "Enter the tiebreaker"});
  } else if (digits.find_first_not_of("0123456789") != std::string::npos) {
    errors.push_back({"tiebreaker", "The tiebreaker must be a whole number, like 141"});
  } else if (digits.size() > 5 || std::stol(digits) > 32767) {
    // The length is tested before std::stol runs, so it sees at most five digits and cannot throw
    // for a number out of range.
    errors.push_back({"tiebreaker", "The tiebreaker must be 32767 or less"});
  }
  return errors;
}

std::string PlayerLine(const std::string& name, const std::string& tiebreaker) {
  size_t start = tiebreaker.find_first_not_of(' ');
  size_t end = tiebreaker.find_last_not_of(' ');
  std::string digits = start == std::string::npos ? "" : tiebreaker.substr(start, end - start + 1);
  std::string line = name + " [" + digits + "]";
  if (line.size() > kMaxPlayerLine) line.resize(kMaxPlayerLine);
  return line;
}

std::string PickField(int round, int game) {
  return "p" + std::to_string(round) + "_" + std::to_string(game);
}

// Round 1 pairs neighbors in the field: game 1 has teams 0 and 1, game 32 has 62 and 63. Later
// games take the winners of two games of the round before, so round 2, game 3 is fed by games 5
// and 6; a feeder without a pick gives a negative team.
std::pair<int, int> Candidates(const PickedBracket& b, int round, int game) {
  if (round == 1) return {2 * game - 2, 2 * game - 1};
  return {b.at(round - 1, 2 * game - 1), b.at(round - 1, 2 * game)};
}

// Keeps each pick that fits the picks before it and leaves the others unset. Rounds after `asked`
// are read too, but give no errors.
PickCheck CheckPicks(const FormValues& values, int asked) {
  PickCheck check;
  bool whole_so_far = true;
  for (int r = 1; r <= kRounds; ++r) {
    bool round_whole = true;
    for (int g = 1; g <= GamesInRound(r); ++g) {
      const std::string field = PickField(r, g);
      auto it = values.find(field);
      auto [a, b] = Candidates(check.bracket, r, g);
      if (it == values.end() || it->second.empty()) {
        round_whole = false;
        // With a candidate still missing, the fault lies in an earlier game, so this one is not
        // reported as well.
        if (r <= asked && a >= 0 && b >= 0) {
          check.errors.push_back({field, "Choose the winner of round " + std::to_string(r) +
                                             ", game " + std::to_string(g)});
        }
        continue;
      }
      int team = ParseTeam(it->second);
      // Also catches picks left over from a changed bracket: if round 1, game 1 goes from team 0
      // to team 1, a 0 in round 2, game 1 no longer fits.
      if (team < 0 || (team != a && team != b)) {
        round_whole = false;
        if (r <= asked && a >= 0 && b >= 0) {
          check.errors.push_back({field, "Choose one of the two teams that can play round " +
                                             std::to_string(r) + ", game " + std::to_string(g)});
        }
        continue;
      }
      check.bracket.at(r, g) = team;
    }
    // Counts unbroken rounds from the first. Round 2 can be whole while a game of round 1 is
    // blank, when the other candidate was picked, and must not count then.
    if (whole_so_far && round_whole) {
      check.complete_rounds = r;
    } else {
      whole_so_far = false;
    }
  }
  return check;
}

std::array<std::string, kPicks> PickNames(const PickedBracket& b,
                                          const std::vector<std::string>& field) {
  std::array<std::string, kPicks> names;
  for (int i = 0; i < kPicks; ++i) {
    if (b.pick[i] >= 0 && b.pick[i] < static_cast<int>(field.size())) names[i] = field[b.pick[i]];
  }
  return names;
}

// Compares each name with its game's two candidates only, so a name that fits neither leaves that
// game unset, and later games can no longer draw a team from it. Lists of the wrong length give an
// empty bracket, which also keeps field[x] within bounds.
PickedBracket BracketOfPicks(const std::vector<std::string>& names,
                             const std::vector<std::string>& field) {
  PickedBracket b;
  if (field.size() != static_cast<size_t>(kTeams) || names.size() != static_cast<size_t>(kPicks))
    return b;
  for (int r = 1; r <= kRounds; ++r) {
    for (int g = 1; g <= GamesInRound(r); ++g) {
      const auto [x, y] = Candidates(b, r, g);
      const std::string& name = names[PickIndex(r, g)];
      if (x >= 0 && field[x] == name)
        b.at(r, g) = x;
      else if (y >= 0 && field[y] == name)
        b.at(r, g) = y;
    }
  }
  return b;
}

}  // namespace web

// entry_form.h: checking a bracket sent from the web form, as fully as the
// console checks one typed for option C.
//
// The form names its fields "name", "tiebreaker" and "p<round>_<game>" (the
// picked team as its index 0..63 in the field), so that only a team that can
// be in a game can be sent for it.
#pragma once

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/text.h"
#include "web/pool_view.h"

namespace web {

using FormValues = std::map<std::string, std::string>;

struct FieldError {
  std::string field;    // the id of the field on the page
  std::string message;  // shown next to the field and in the summary
};

constexpr size_t kMaxTyped = kMaxTypedLength;      // the console's line editor takes no more
constexpr size_t kMaxPlayerLine = kMaxLineLength;  // the player line is cut to this

// Errors of the name and the tiebreaker; none when both are as option C
// would take them and the tiebreaker is a whole number 0..32767.
std::vector<FieldError> CheckDetails(const std::string& name, const std::string& tiebreaker);
// "name [tiebreaker]", cut to 255 bytes, as option C makes it.
std::string PlayerLine(const std::string& name, const std::string& tiebreaker);

// "p3_7".
std::string PickField(int round, int game);

// A bracket being filled in: the field index picked for each game, -1 for
// none yet.
struct PickedBracket {
  std::array<int, kPicks> pick;
  PickedBracket() { pick.fill(-1); }
  int& at(int round, int game) { return pick[PickIndex(round, game)]; }
  int at(int round, int game) const { return pick[PickIndex(round, game)]; }
};

// The two field indexes that can be in game `game` of `round`, given the
// picks of the round before; -1 where that pick is missing.
std::pair<int, int> Candidates(const PickedBracket& b, int round, int game);

struct PickCheck {
  PickedBracket bracket;    // every posted pick that is possible
  int complete_rounds = 0;  // rounds 1..n fully picked and possible
  std::vector<FieldError> errors;
};

// Reads the picks of `values`. Rounds before `asked` must be whole and
// possible; in round `asked` a missing pick is an error ("choose"), and so,
// up to it, is a pick that is not one of its game's two teams. A later pick
// that is no longer possible (an earlier round changed) is dropped; one that
// is one of its game's teams stays even while the other is not known yet.
PickCheck CheckPicks(const FormValues& values, int asked);

// The team names of a whole bracket, round by round.
std::array<std::string, kPicks> PickNames(const PickedBracket& b,
                                          const std::vector<std::string>& field);
// The bracket of the pick names `names` (the inverse of PickNames): each
// pick one of the two teams its game can have, else -1 from there on.
PickedBracket BracketOfPicks(const std::vector<std::string>& names,
                             const std::vector<std::string>& field);

}  // namespace web

// scoring.h: the one scoring of an entry against the results.
//
// With k the last decided round, a pick of game g of round r <= k earns the
// round's weight when it equals the winner of that game; a pick of an
// undecided round r > k can still earn the weight once for every slot of
// round k that holds its team (for k = 0 the field), that is when its team
// has won every game so far. Games decided one by one beyond round k (the
// games of GAMES.DAT) score as the games of decided rounds; a slot of round
// k whose team has lost one of them no longer counts. A pick is its line cut to 19 characters, then
// one leading and one trailing double quote removed; names are compared
// exactly. Every report and every program scores through Scorer::Score, and
// every output that shows a pick's status takes it from Scorer::Status.
// Nothing is printed; the only state is the table built from the results.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/short_text.h"
#include "platform/text_file.h"
#include "pool/tournament.h"
#include "pool/weights.h"

// 32 bits hold any sum: 63 picks, each worth at most 64 slots of a weight of
// at most 32768 points.
struct EntryScore {
  int32_t score = 0;           // points earned by correct picks
  int32_t still_possible = 0;  // points that picks of undecided rounds can still earn
  int32_t max_possible = 0;    // score + still_possible
  std::array<int32_t, kRounds + 1> round_points{};  // [1..6]: points earned in each round
};

// A pick's status, as every output shows it. right: its game is decided
// (its round, or the game alone beyond the decided rounds) and it equals its
// game's winner; wrong: decided and it does not, or not decided yet and its
// team is already out (holds no slot of the last decided round that is still
// in: it lost a game, or is not in the field), so the pick can earn nothing;
// open: not decided and its team still in.
enum class PickStatus : uint8_t { kOpen, kRight, kWrong };
// "open", "right", "wrong".
const char* PickStatusWord(PickStatus status);

class Scorer {
 public:
  // `through_round` k: rounds 1..k of `results` are decided (-1: no field).
  Scorer(const Bracket& results, int through_round, const RoundWeights& weights);
  // Also the games beyond round k whose `decided` (by game number 1..63,
  // game_syntax.h) is true, with their winners in `results`.
  Scorer(const Bracket& results, int through_round, const RoundWeights& weights,
         const std::array<bool, kGames + 1>& decided);

  // Scores the entry whose lines are `entry`, its player line first. Returns
  // the number of picks found: 63 for a whole entry, fewer when the lines run
  // out, and then the score covers the picks found. Cost: 63 compares or
  // table look-ups, no allocation.
  int Score(const LineSpan& entry, EntryScore& out) const;
  // The same, calling on_open_pick(round, pick) for each pick of an
  // undecided round as it is scored (the trace of the debug mode).
  template <class OnOpenPick>
  int Score(const LineSpan& entry, EntryScore& out, OnOpenPick&& on_open_pick) const {
    return ScoreLines<true>(entry, out, on_open_pick);
  }

  // The status of the pick on line `line` (1..63) of an entry, `pick_line`
  // as it stands in the file. The weights play no part. Cost: one compare or
  // table look-up.
  PickStatus Status(int line, std::string_view pick_line) const;

  int ThroughRound() const { return through_round_; }
  const RoundWeights& Weights() const { return weights_; }
  // The pick of line `line` (1..63) as it is compared: cut to 19, quotes
  // stripped.
  static std::string_view PickText(std::string_view line) {
    return StripQuotes(line.substr(0, TeamName::kMaxLength));
  }
  // Slots of the last decided round that hold `team`: what a pick of an
  // undecided round is multiplied by.
  int SlotsStillIn(std::string_view team) const;

 private:
  // How many slots of the last decided round hold each team: at most 64
  // names, in a table so sparse that nearly every look-up ends at the first
  // place looked, with no branch to guess.
  class TeamsStillIn {
   public:
    // The slots of round k of `results`, but those whose team lost a game
    // beyond round k that `beyond_decided` (by line, 1..63) marks.
    void Count(const Bracket& results, int k, const bool* beyond_decided);
    int Slots(const ShortText& team) const {
      for (size_t at = team.Hash() >> kShift;; at = (at + 1) % kTableSize) {
        const Team& t = teams_[index_[at]];
        const bool found = t.text == team;
        if (found | (index_[at] == 0)) return found ? t.slots : 0;
      }
    }

   private:
    static constexpr int kShift = 52;
    static constexpr size_t kTableSize = size_t{1} << (64 - kShift);
    struct Team {
      ShortText text{0, 0, 0, ~0ull};  // no text has this length
      int slots = 0;
    };
    uint8_t index_[kTableSize] = {};  // 0, or where the team of this place is
    Team teams_[kFieldSize + 1];
  };

  template <bool kQuotes, class OnOpenPick>
  int ScoreLines(const LineSpan& lines, EntryScore& out, OnOpenPick&& on_open_pick) const;
  static constexpr int kPickLines = kFieldSize;  // line 0, the player, unused

  int through_round_;
  RoundWeights weights_;
  // By the line of a pick (1..63): the winner of its game if decided, the
  // weight and round of its line. The picks of decided rounds come first.
  ShortText pick_winner_[kPickLines];
  int32_t pick_weight_[kPickLines];
  int8_t pick_round_[kPickLines];
  bool pick_decided_[kPickLines] = {};  // a game decided beyond the decided rounds
  int decided_picks_ = 0;
  TeamsStillIn still_in_;
};

// A pick in whole words: without quotes in the entry a pick is its line cut
// to 19, which needs no look at its ends.
template <bool kQuotes, class OnOpenPick>
inline int Scorer::ScoreLines(const LineSpan& lines, EntryScore& out,
                              OnOpenPick&& on_open_pick) const {
  auto pick = [&lines](int line) {
    std::string_view text = lines[line];
    if (kQuotes) return PickText(text);
    return text.substr(0, std::min(text.size(), TeamName::kMaxLength));
  };
  const int found = static_cast<int>(std::min<size_t>(lines.size(), kPickLines)) - 1;
  const int decided = std::min(decided_picks_, found);
  out = EntryScore();
  int line = 1;
  for (int r = 1; line <= decided; ++r) {
    const int end = std::min(decided, line + GamesInRound(r) - 1);
    int32_t points = 0;
    for (; line <= end; ++line) {
      // Without a branch: half the picks are right, and no order to guess.
      const bool right = ShortText::Load(pick(line)) == pick_winner_[line];
      points += pick_weight_[line] & -static_cast<int32_t>(right);
    }
    out.round_points[r] = points;
  }
  for (; line <= found; ++line) {
    const std::string_view text = pick(line);
    if (pick_decided_[line]) {
      if (ShortText::Load(text) == pick_winner_[line])
        out.round_points[pick_round_[line]] += pick_weight_[line];
      continue;
    }
    on_open_pick(pick_round_[line], text);
    out.still_possible += pick_weight_[line] * still_in_.Slots(ShortText::Load(text));
  }
  for (int r = 1; r <= kRounds; ++r) out.score += out.round_points[r];
  out.max_possible = out.score + out.still_possible;
  return found < 0 ? 0 : found;
}

/*
 * Prepares tables from the results once, then scores entries and judges single picks against them.
 * The constructor numbers the games 1 to 63 in round order, stores the weight and round of each
 * and the winner where decided, then counts the slots whose teams are still in. Score and Status
 * only read those tables.
 */
#include "pool/scoring.h"

#include <algorithm>
#include <cstring>

// Index 0 marks an empty place and leads to an entry of 0 slots, so an unknown team yields 0. With
// k below 0 or at the last round the table stays empty.
void Scorer::TeamsStillIn::Count(const Bracket& results, int k, const bool* beyond_decided) {
  std::fill(std::begin(index_), std::end(index_), 0);
  teams_[0] = Team();  // index 0: no team
  size_t teams = 1;
  if (k < 0 || k >= kRounds) return;
  // A game decided beyond round k puts out the round-k slots of its loser's
  // side: the side without a slot still in that holds the winner.
  std::array<bool, kFieldSize + 1> out{};
  if (beyond_decided) {
    int line = 1;
    for (int r = 1; r <= kRounds; ++r) {
      for (int g = 1; g <= GamesInRound(r); ++g, ++line) {
        if (r <= k || !beyond_decided[line]) continue;
        const int half = 1 << (r - k - 1);  // round-k slots on each side
        // With k = 1, game 2 of round 3 gives half = 2 and first = 5: its sides are slots 5-6 and
        // 7-8.
        const int first = (g - 1) * 2 * half + 1;
        bool first_won = false;
        for (int i = first; i < first + half; ++i)
          first_won = first_won || (!out[i] && results[k][i] == results[r][g]);
        for (int i = first_won ? first + half : first, n = 0; n < half; ++i, ++n) out[i] = true;
      }
    }
  }
  for (int i = 1; i <= GamesInRound(k); ++i) {
    if (out[i]) continue;
    ShortText text = ShortText::Copy(results[k][i].str());
    // At most 64 teams share 4096 places, so the probe ends at the team or at an empty place.
    // Slots with equal names share one entry.
    size_t at = text.Hash() >> kShift;
    while (index_[at] != 0 && !(teams_[index_[at]].text == text)) at = (at + 1) % kTableSize;
    if (index_[at] == 0) {
      index_[at] = static_cast<uint8_t>(teams);
      teams_[teams++] = Team{text, 0};
    }
    ++teams_[index_[at]].slots;
  }
}

Scorer::Scorer(const Bracket& results, int through_round, const RoundWeights& weights)
    : Scorer(results, through_round, weights, std::array<bool, kGames + 1>{}) {}

Scorer::Scorer(const Bracket& results, int through_round, const RoundWeights& weights,
               const std::array<bool, kGames + 1>& decided)
    : through_round_(through_round), weights_(weights) {
  int line = 1;
  pick_round_[0] = 0;
  pick_weight_[0] = 0;
  for (int r = 1; r <= kRounds; ++r) {
    for (int g = 1; g <= GamesInRound(r); ++g, ++line) {
      pick_weight_[line] = weights[r];
      pick_round_[line] = static_cast<int8_t>(r);
      // Only decided games score: a later round's empty result slot must not
      // match an empty pick.
      if (r > through_round) {
        pick_decided_[line] = through_round >= 0 && decided[line];
        if (pick_decided_[line]) pick_winner_[line] = ShortText::Copy(results[r][g].str());
        continue;
      }
      pick_winner_[line] = ShortText::Copy(results[r][g].str());
      // Ends as the last line of the last decided round: 48 for through_round 2.
      decided_picks_ = line;
    }
  }
  still_in_.Count(results, through_round, decided.data());
}

int Scorer::Score(const LineSpan& entry, EntryScore& out) const {
  auto no_trace = [](int, std::string_view) {};
  // Most entries' picks hold no quote: check them all at once.
  if (entry.size() == kPickLines) {
    // One search runs from the first pick's start to the last pick's end, which needs the lines in
    // order in one buffer.
    const char* first = entry[1].data();
    const std::string_view last = entry[kPickLines - 1];
    if (!std::memchr(first, '"', static_cast<size_t>(last.data() + last.size() - first)))
      return ScoreLines<false>(entry, out, no_trace);
  }
  return ScoreLines<true>(entry, out, no_trace);
}

// Cuts the name but strips no quotes; a quoted one has to go through PickText first.
int Scorer::SlotsStillIn(std::string_view team) const {
  return still_in_.Slots(ShortText::Copy(team.substr(0, TeamName::kMaxLength)));
}

PickStatus Scorer::Status(int line, std::string_view pick_line) const {
  const ShortText pick = ShortText::Copy(PickText(pick_line));
  // pick_winner_ is filled just for these lines; other picks depend on their team's remaining
  // slots.
  if (line <= decided_picks_ || pick_decided_[line])
    return pick == pick_winner_[line] ? PickStatus::kRight : PickStatus::kWrong;
  return still_in_.Slots(pick) > 0 ? PickStatus::kOpen : PickStatus::kWrong;
}

const char* PickStatusWord(PickStatus status) {
  switch (status) {
    case PickStatus::kRight: return "right";
    case PickStatus::kWrong: return "wrong";
    case PickStatus::kOpen: break;
  }
  return "open";
}

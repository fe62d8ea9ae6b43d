#include "pool/standings_detail.h"

#include <algorithm>
#include <cstring>

StandingsDetail ScorePicksFileInDetail(std::string_view dir, const Scorer& scorer,
                                       bool keep_player_lines,
                                       const std::function<void(int64_t, uint64_t)>& on_batch) {
  StandingsDetail detail;
  StandingsPass& pass = detail.pass;
  EntryReader reader;
  if ((pass.open_code = reader.Open(dir)) != 0) return detail;
  EntryScore score;
  uint64_t bytes = 0;
  for (LineSpan lines = reader.Next(); !lines.empty(); lines = reader.Next()) {
    for (size_t i = 0; i < lines.size(); i += kEntryLines) {
      const LineSpan entry = lines.Sub(i, std::min(kEntryLines, lines.size() - i));
      ++pass.player_count;
      if (scorer.Score(entry, score) < kGames) {
        pass.short_entry = std::string(StandingNameOf(entry[0]));
        return detail;
      }
      StandingEntry standing;
      const std::string_view name = StandingNameOf(entry[0]);
      standing.NameLength = static_cast<uint8_t>(name.size());
      std::memcpy(standing.Name, name.data(), name.size());
      standing.Score = score.score;
      standing.StillPossible = score.still_possible;
      standing.MaxPossible = score.max_possible;
      pass.standings.Add(standing);
      std::array<int32_t, kRounds> points;
      std::copy(score.round_points.begin() + 1, score.round_points.end(), points.begin());
      detail.round_points.push_back(points);
      if (keep_player_lines) {
        detail.player_lines_.append(entry[0]);
        detail.line_ends_.push_back(detail.player_lines_.size());
      }
    }
    if (on_batch) {
      // The batch's lines lie in one block: its extent is what was read.
      const std::string_view last = lines[lines.size() - 1];
      const char* end = last.data() + last.size();
      if (end > lines[0].data()) bytes += static_cast<uint64_t>(end - lines[0].data()) + 2;
      on_batch(pass.player_count, bytes);
    }
  }
  if ((pass.io = reader.Failure())) return detail;
  pass.standings.Sort();
  return detail;
}

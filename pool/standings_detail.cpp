// The detail pass is the standings pass of ScanEntries with more kept per
// piece: each piece's standings, round points and player lines are added in
// file order at its commit.
#include "pool/standings_detail.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

class DetailPiece : public PieceWork {
 public:
  DetailPiece(const Scorer& scorer, bool keep_lines, StandingsDetail& detail)
      : scorer_(scorer), keep_lines_(keep_lines), detail_(detail) {}
  void Entry(int64_t, const LineSpan& lines) override {
    if (scorer_.Score(lines, score_) < kGames) {
      short_entry_ = std::string(StandingNameOf(lines[0]));
      return;
    }
    StandingEntry standing;
    const std::string_view name = StandingNameOf(lines[0]);
    standing.NameLength = static_cast<uint8_t>(name.size());
    std::memcpy(standing.Name, name.data(), name.size());
    standing.Score = score_.score;
    standing.StillPossible = score_.still_possible;
    standing.MaxPossible = score_.max_possible;
    standings_.push_back(standing);
    std::array<int32_t, kRounds> points;
    std::copy(score_.round_points.begin() + 1, score_.round_points.end(), points.begin());
    points_.push_back(points);
    if (keep_lines_) {
      lines_.append(lines[0]);
      ends_.push_back(lines_.size());
    }
  }
  void Commit() override {
    StandingsPass& pass = detail_.pass;
    pass.standings.Add(standings_.data(), standings_.size());
    detail_.round_points.insert(detail_.round_points.end(), points_.begin(), points_.end());
    const uint64_t base = detail_.player_lines_.size();
    detail_.player_lines_.append(lines_);
    for (uint64_t end : ends_) detail_.line_ends_.push_back(base + end);
    if (short_entry_) pass.short_entry = std::move(short_entry_);
  }

 private:
  const Scorer& scorer_;
  bool keep_lines_;
  StandingsDetail& detail_;
  EntryScore score_;
  std::vector<StandingEntry> standings_;
  std::vector<std::array<int32_t, kRounds>> points_;
  std::string lines_;
  std::vector<uint64_t> ends_;
  std::optional<std::string> short_entry_;
};

}  // namespace

StandingsDetail ScorePicksFileInDetail(std::string_view dir, const Scorer& scorer,
                                       bool keep_player_lines,
                                       const std::function<void(int64_t, uint64_t)>& on_batch,
                                       const PassOptions& options) {
  StandingsDetail detail;
  StandingsPass& pass = detail.pass;
  // Room for every entry at once: growing these while the pieces wait for
  // their commit, one after the other, would copy them again and again. An
  // entry takes at least 128 bytes of the file (64 line ends and a byte
  // each); room that is not used is never touched, so it costs no memory.
  struct stat st;
  if (stat(PoolFilePath(dir, kPicksFileName).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    const size_t most = static_cast<size_t>(st.st_size) / 128 + 1;
    detail.round_points.reserve(most);
    if (keep_player_lines) {
      detail.line_ends_.reserve(most);
      detail.player_lines_.reserve(static_cast<size_t>(st.st_size) / 64 + 1);
    }
  }
  PassOptions run = options;
  if (on_batch) run.progress = on_batch;
  const EntryScan scan = ScanEntries(dir, run, [&]() -> std::unique_ptr<PieceWork> {
    return std::make_unique<DetailPiece>(scorer, keep_player_lines, detail);
  });
  pass.open_code = scan.open_code;
  pass.player_count = scan.entries;
  pass.io = scan.io;
  if (pass.open_code != 0 || pass.io || pass.short_entry) return detail;
  pass.standings.Sort();
  return detail;
}

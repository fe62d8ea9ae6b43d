// The detail pass is the standings pass of ScanEntries with more kept per
// piece: each piece's standings, round points and player lines are added in
// file order at its commit.
#include "pool/standings_detail.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/durable.h"
#include "pool/tiebreaker.h"

namespace {

class DetailPiece : public PieceWork {
 public:
  DetailPiece(const Scorer& scorer, bool keep_lines, StandingsDetail& detail)
      : scorer_(scorer), keep_lines_(keep_lines), detail_(detail) {}
  void Entry(int64_t number, const LineSpan& lines) override {
    if (scorer_.Score(lines, score_) < kGames) {
      short_entry_ = std::string(StandingNameOf(lines[0]));
      return;
    }
    const size_t i = static_cast<size_t>(number);
    if (i >= detail_.capacity_) return;  // cannot be: the room is for the whole file
    standings_.push_back(MakeStanding(lines[0], score_));
    std::copy(score_.round_points.begin() + 1, score_.round_points.end(),
              detail_.round_points_[i].begin());
    if (keep_lines_) {
      detail_.lines_at_[i] = {0, static_cast<uint32_t>(lines_.size()),
                              static_cast<uint32_t>(lines[0].size())};
      lines_.append(lines[0]);
      if (first_ < 0) first_ = number;
    }
  }
  void Commit() override {
    StandingsPass& pass = detail_.pass;
    pass.standings.Add(standings_.data(), standings_.size());
    if (keep_lines_ && first_ >= 0) {
      const uint32_t block = static_cast<uint32_t>(detail_.line_blocks_.size());
      detail_.line_blocks_.push_back(std::move(lines_));
      for (size_t k = 0; k < standings_.size(); ++k)
        detail_.lines_at_[static_cast<size_t>(first_) + k].block = block;
    }
    if (short_entry_) pass.short_entry = std::move(short_entry_);
  }

 private:
  const Scorer& scorer_;
  bool keep_lines_;
  StandingsDetail& detail_;
  EntryScore score_;
  std::vector<StandingEntry> standings_;
  std::string lines_;
  int64_t first_ = -1;  // the number of the piece's first entry
  std::optional<std::string> short_entry_;
};

}  // namespace

StandingsDetail ScorePicksFileInDetail(std::string_view dir, const Scorer& scorer,
                                       bool keep_player_lines,
                                       const std::function<void(int64_t, uint64_t)>& on_batch,
                                       const PassOptions& options) {
  StandingsDetail detail;
  StandingsPass& pass = detail.pass;
  // Room for every entry the file can hold (an entry has 64 line ends), left
  // untouched until an entry is written there, so unused room costs no
  // memory.
  if (long long size = RegularFileSize(PoolFilePath(dir, kPicksFileName)); size >= 0) {
    detail.capacity_ = static_cast<size_t>(size) / kEntryLines + 1;
    detail.round_points_.reset(new std::array<int32_t, kRounds>[detail.capacity_]);
    if (keep_player_lines) detail.lines_at_.reset(new StandingsDetail::LineAt[detail.capacity_]);
  }
  PassOptions run = options;
  if (on_batch) run.progress = on_batch;
  const EntryScan scan = ScanEntries(dir, run, [&]() -> std::unique_ptr<PieceWork> {
    return std::make_unique<DetailPiece>(scorer, keep_player_lines, detail);
  });
  FinishStandingsPass(pass, scan);
  return detail;
}

std::vector<int64_t> OrderAndRank(StandingsDetail& detail, std::optional<int64_t> final_points) {
  Standings& standings = detail.pass.standings;
  if (!final_points) return StandingRanks(standings);
  std::vector<std::optional<int64_t>> tiebreakers(standings.size());
  for (size_t i = 0; i < tiebreakers.size(); ++i)
    tiebreakers[i] = TiebreakerOf(detail.PlayerLine(i));
  standings.SetOrder(TiebreakOrder(standings, tiebreakers, *final_points));
  return TiebreakRanks(standings, tiebreakers, *final_points);
}

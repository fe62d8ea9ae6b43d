// standings_detail.h: the standings pass with what a data export needs
// beside each standing: the points of every round and the whole player line.
//
// The standings are exactly those of ScorePicksFile (the same scoring, the
// same order, the same failures); the detail is kept by file index. Nothing
// is printed. Cost: one pass over the file as ScorePicksFile; memory 24
// bytes an entry more, and the player lines when asked for.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pool/standings.h"

struct StandingsDetail {
  StandingsPass pass;  // sorted, unless it failed
  // By file index: the points earned in rounds 1..6 ([0] is round 1).
  const std::array<int32_t, kRounds>& RoundPoints(size_t i) const { return round_points_[i]; }
  // By file index, when kept: the player line as it stands (at most 255).
  std::string_view PlayerLine(size_t i) const {
    const LineAt& at = lines_at_[i];
    return std::string_view(line_blocks_[at.block]).substr(at.begin, at.length);
  }

  // Room for every entry the file can hold, written by the pass's threads
  // at each entry's own index (so they fill it in parallel, and nothing is
  // copied in file order), and the player lines piece by piece.
  struct LineAt {  // no initialisers: the room is not touched until used
    uint32_t block, begin, length;
  };
  std::unique_ptr<std::array<int32_t, kRounds>[]> round_points_;
  std::unique_ptr<LineAt[]> lines_at_;
  std::vector<std::string> line_blocks_;
  size_t capacity_ = 0;
};

// Scores every entry of TOURNIX.DAT in `dir`, on the threads of `options`
// (ScanEntries). `keep_player_lines`: keep the whole player lines.
// `on_batch(entries, bytes)`, when given, is told a few times a second on the
// caller's thread how many entries and about how many bytes of the file have
// been read.
StandingsDetail ScorePicksFileInDetail(
    std::string_view dir, const Scorer& scorer, bool keep_player_lines,
    const std::function<void(int64_t, uint64_t)>& on_batch = nullptr,
    const PassOptions& options = {});

// The order and ranks of the standings' data (standings --format csv and
// json, a correction's review): with the final's points, ties on points go
// to the tiebreaker closest to them (TiebreakOrder, TiebreakRanks), else the
// standings keep their order (StandingRanks). Orders `detail`'s standings,
// whose player lines were kept, and returns the ranks in that order.
std::vector<int64_t> OrderAndRank(StandingsDetail& detail, std::optional<int64_t> final_points);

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
#include <string>
#include <string_view>
#include <vector>

#include "pool/standings.h"

struct StandingsDetail {
  StandingsPass pass;  // sorted, unless it failed
  // By file index: the points earned in rounds 1..6 ([0] is round 1).
  std::vector<std::array<int32_t, kRounds>> round_points;
  // By file index, when kept: the player line as it stands (at most 255).
  std::string_view PlayerLine(size_t i) const {
    const uint64_t begin = i == 0 ? 0 : line_ends_[i - 1];
    return std::string_view(player_lines_).substr(begin, line_ends_[i] - begin);
  }

  std::string player_lines_;
  std::vector<uint64_t> line_ends_;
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

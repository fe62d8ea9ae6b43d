// tiebreaker.h: the tiebreaker of an entry and the order it gives a
// finished tournament's standings.
//
// The tiebreaker is the last "[...]" that ends the player line (blanks after
// it allowed) when it holds a whole number of at most 18 digits, blanks
// around it allowed, as option C writes it: "Pat Doe [145]". Nothing is
// printed. Cost: linear in the line; the order a stable sort.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "pool/standings.h"

std::optional<int64_t> TiebreakerOf(std::string_view player_line);

// The report order of `standings` (sorted) once the final is played: equal
// points ordered by how close the tiebreaker comes to `final_points`, either
// side, those without a tiebreaker after those with one, entries still tied
// in file order. tiebreakers[i] is that of file index i.
std::vector<uint32_t> TiebreakOrder(const Standings& standings,
                                    const std::vector<std::optional<int64_t>>& tiebreakers,
                                    int64_t final_points);

// The ranks of `standings` in the order TiebreakOrder gave them: ties as
// StandingRanks, and only between equal distances of the tiebreaker.
std::vector<int64_t> TiebreakRanks(const Standings& standings,
                                   const std::vector<std::optional<int64_t>>& tiebreakers,
                                   int64_t final_points);

// How far a tiebreaker is from the final's points, either side; no
// tiebreaker is farther than any.
uint64_t TiebreakDistance(const std::optional<int64_t>& tiebreaker, int64_t final_points);

/*
 * Reads the number that ends a player line and splits ties in the standings by its distance from
 * the final's points. Sorting and ranking both use TiebreakDistance, so entries on equal points
 * that it cannot separate share a rank.
 */
#include "pool/tiebreaker.h"

#include <algorithm>
#include <limits>

std::optional<int64_t> TiebreakerOf(std::string_view line) {
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  if (line.empty() || line.back() != ']') return std::nullopt;
  line.remove_suffix(1);
  const size_t open = line.rfind('[');
  if (open == std::string_view::npos) return std::nullopt;
  std::string_view number = line.substr(open + 1);
  while (!number.empty() && number.front() == ' ') number.remove_prefix(1);
  while (!number.empty() && number.back() == ' ') number.remove_suffix(1);
  // At most 18 digits keep value below 10^18, so the loop cannot overflow int64_t.
  if (number.empty() || number.size() > 18) return std::nullopt;
  int64_t value = 0;
  for (char c : number) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

uint64_t TiebreakDistance(const std::optional<int64_t>& tiebreaker, int64_t final_points) {
  // Two entries without a tiebreaker are equally far, so they stay tied.
  if (!tiebreaker) return std::numeric_limits<uint64_t>::max();
  const int64_t a = *tiebreaker, b = final_points;
  // Unsigned subtraction avoids the signed overflow that values of opposite sign could cause.
  return a >= b ? static_cast<uint64_t>(a) - static_cast<uint64_t>(b)
                : static_cast<uint64_t>(b) - static_cast<uint64_t>(a);
}

std::vector<uint32_t> TiebreakOrder(const Standings& standings,
                                    const std::vector<std::optional<int64_t>>& tiebreakers,
                                    int64_t final_points) {
  std::vector<uint32_t> order = standings.Order();
  // Stability keeps full ties as Order() had them: against 145, both 150 and 140 are 5 away.
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    const int32_t pa = standings[a].MaxPossible, pb = standings[b].MaxPossible;
    if (pa != pb) return pa > pb;
    return TiebreakDistance(tiebreakers[a], final_points) <
           TiebreakDistance(tiebreakers[b], final_points);
  });
  return order;
}

// The standings must already be set to TiebreakOrder's order.
std::vector<int64_t> TiebreakRanks(const Standings& standings,
                                   const std::vector<std::optional<int64_t>>& tiebreakers,
                                   int64_t final_points) {
  return StandingRanks(standings, [&](uint32_t a, uint32_t b) {
    return TiebreakDistance(tiebreakers[a], final_points) ==
           TiebreakDistance(tiebreakers[b], final_points);
  });
}

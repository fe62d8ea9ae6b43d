#include "pool/prizes.h"

#include <algorithm>

namespace {

// `part` hundredths of a percent of `pot`, rounded down to the cent; 128 bits
// so that a large pot times 10000 cannot overflow.
Cents ShareOf(Cents pot, int64_t part) {
  return static_cast<Cents>(static_cast<__int128>(pot) * part / 10000);
}

}  // namespace

std::vector<Cents> PlaceAmounts(const PrizePlan& plan, int entries) {
  std::vector<Cents> amounts(std::max(entries, 0), 0);
  if (amounts.empty()) return amounts;
  const size_t paid = std::min(plan.shares.size(), amounts.size());
  if (plan.percent) {
    const Cents pot = plan.fee * entries - (plan.fee_back_last ? plan.fee : 0);
    // The remainder is that of the whole plan's rounding: a place beyond the
    // entries keeps its share out of the pot, it does not go to 1st.
    int64_t parts = 0;
    Cents rounded = 0;
    for (size_t i = 0; i < plan.shares.size(); ++i) {
      parts += plan.shares[i];
      rounded += ShareOf(pot, plan.shares[i]);
      if (i < paid) amounts[i] = ShareOf(pot, plan.shares[i]);
    }
    amounts[0] += ShareOf(pot, parts) - rounded;
  } else {
    std::copy_n(plan.shares.begin(), paid, amounts.begin());
  }
  if (plan.fee_back_last) amounts.back() += plan.fee;
  return amounts;
}

std::vector<Cents> Payouts(const std::vector<Cents>& place_amounts, const std::vector<int>& ranks) {
  const size_t n = ranks.size();
  auto in_range = [n](int rank) { return rank >= 1 && static_cast<size_t>(rank) <= n; };
  std::vector<int> tied(n + 1, 0);  // tied[r]: the entries at rank r
  for (int rank : ranks)
    if (in_range(rank)) ++tied[rank];
  auto place = [&place_amounts](size_t k) {  // place k's amount, 0 past the last
    return k >= 1 && k <= place_amounts.size() ? place_amounts[k - 1] : Cents{0};
  };
  std::vector<Cents> group_total(n + 1, 0);
  for (size_t r = 1; r <= n; ++r)
    for (int i = 0; i < tied[r]; ++i) group_total[r] += place(r + i);
  std::vector<int> seen(n + 1, 0);  // of each group, the entries paid so far
  std::vector<Cents> payouts(n, 0);
  for (size_t e = 0; e < n; ++e) {
    const int rank = ranks[e];
    if (!in_range(rank)) continue;
    const Cents total = group_total[rank];
    const int count = tied[rank];
    payouts[e] = total / count + (seen[rank]++ < total % count ? 1 : 0);
  }
  return payouts;
}

// The prize rule: what each place wins, and what tied entries share.
#include "pool/prizes.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

PrizePlan Percent(Cents fee, std::vector<int64_t> hundredths, bool fee_back_last = false) {
  return PrizePlan{fee, true, std::move(hundredths), fee_back_last};
}

PrizePlan Amounts(Cents fee, std::vector<int64_t> cents, bool fee_back_last = false) {
  return PrizePlan{fee, false, std::move(cents), fee_back_last};
}

TEST(PrizesTest, PlaceAmounts) {
  struct Case {
    const char* what;
    PrizePlan plan;
    int entries;
    std::vector<Cents> amounts;
  } cases[] = {
      {"percents of the pot", Percent(1000, {5000, 3000, 2000}), 5, {2500, 1500, 1000, 0, 0}},
      {"a third each, the cent left to 1st",
       Percent(100, {3333, 3333, 3334}),
       10,
       {334, 333, 333, 0, 0, 0, 0, 0, 0, 0}},
      {"a tiny pot rounds down, the rest to 1st", Percent(1, {5000, 3000, 2000}), 3, {3, 0, 0}},
      {"two decimals of a percent", Percent(10000, {6250, 3750}), 2, {12500, 7500}},
      {"amounts, whatever the pot", Amounts(500, {30000, 15000, 5000}), 4, {30000, 15000, 5000, 0}},
      {"fee back to last, out of the pot first",
       Percent(1000, {5000, 3000, 2000}, true),
       5,
       {2000, 1200, 800, 0, 1000}},
      {"fee back to a last place that is paid too",
       Percent(1000, {5000, 3000, 2000}, true),
       3,
       {1000, 600, 1400}},
      {"fee back beside amounts", Amounts(500, {3000}, true), 3, {3000, 0, 500}},
      {"places beyond the entries are not paid", Percent(1000, {5000, 3000, 2000}), 2, {1000, 600}},
      {"one entry", Percent(1000, {5000, 3000, 2000}), 1, {500}},
      {"one entry with its fee back", Percent(1000, {5000, 3000, 2000}, true), 1, {1000}},
      {"zero entries", Percent(1000, {10000}), 0, {}},
      {"no fee", Percent(0, {10000}), 3, {0, 0, 0}},
      {"a pot too large for 64 bits times 10000", Percent(int64_t{1} << 40, {5000, 5000}), 1 << 20,
       [] {
         std::vector<Cents> v(1 << 20, 0);
         v[0] = v[1] = int64_t{1} << 59;
         return v;
       }()},
  };
  for (const Case& c : cases) EXPECT_EQ(PlaceAmounts(c.plan, c.entries), c.amounts) << c.what;
}

TEST(PrizesTest, TiedEntriesShareThePlacesTheyHold) {
  struct Case {
    const char* what;
    std::vector<Cents> places;
    std::vector<int> ranks;
    std::vector<Cents> payouts;
  } cases[] = {
      {"no ties", {500, 300, 200, 0}, {1, 2, 3, 4}, {500, 300, 200, 0}},
      {"ranks in any order", {500, 300, 200, 0}, {3, 1, 4, 2}, {200, 500, 0, 300}},
      {"two tied for 2nd share 2nd and 3rd", {500, 300, 200, 0}, {1, 2, 2, 4}, {500, 250, 250, 0}},
      {"a tie across the last paid place",
       {500, 300, 200, 0, 0},
       {1, 2, 3, 3, 3},
       {500, 300, 67, 67, 66}},
      {"the odd cents to the first tied, in the given order", {10, 5, 0}, {2, 1, 2}, {3, 10, 2}},
      {"a tie at the last place shares its fee back",
       {500, 300, 0, 100},
       {1, 2, 3, 3},
       {500, 300, 50, 50}},
      {"everyone tied", {700, 200, 100}, {1, 1, 1}, {334, 333, 333}},
      {"more paid places than entries", {500, 300, 200}, {1, 1}, {400, 400}},
      {"one entry", {1000}, {1}, {1000}},
      {"zero entries", {}, {}, {}},
  };
  for (const Case& c : cases) {
    const std::vector<Cents> payouts = Payouts(c.places, c.ranks);
    EXPECT_EQ(payouts, c.payouts) << c.what;
    // Whatever the ties, the places held are paid out to the cent.
    Cents held = 0;
    for (size_t k = 0; k < c.places.size() && k < c.ranks.size(); ++k) held += c.places[k];
    EXPECT_EQ(std::accumulate(payouts.begin(), payouts.end(), Cents{0}), held) << c.what;
  }
}

}  // namespace

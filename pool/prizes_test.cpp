// The prize rule: what each place wins, and what tied entries share.
#include "pool/prizes.h"

#include <gtest/gtest.h>

#include <numeric>

#include "tests/test_util.h"

namespace {

// Shares are hundredths of a percent: 5000 is 50 percent. The plan is built in the order of the
// struct's fields, so a change of that order in PrizePlan must be followed here and in Amounts.
PrizePlan Percent(Cents fee, std::vector<int64_t> hundredths, bool fee_back_last = false) {
  return PrizePlan{fee, true, std::move(hundredths), fee_back_last};
}

PrizePlan Amounts(Cents fee, std::vector<int64_t> cents, bool fee_back_last = false) {
  return PrizePlan{fee, false, std::move(cents), fee_back_last};
}

// Some rows by hand: with 10 entries at 100 the pot is 1000; 33.33 and 33.34 percent both round
// down to 333, and 1st takes the missing cent. With 2 entries at 1000 the pot is 2000, and the
// third place's 400 is paid to nobody.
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
         // The pot is 2^40 times 2^20, or 2^60 cents, which still fits 64 bits; multiplied by a
         // share of 5000 it does not. Half of it is 2^59.
         v[0] = v[1] = int64_t{1} << 59;
         return v;
       }()},
  };
  for (const Case& c : cases) EXPECT_EQ(PlaceAmounts(c.plan, c.entries), c.amounts) << c.what;
}

// Three entries tied at rank 3 hold places 3, 4 and 5, worth 200 + 0 + 0, and get 67, 67 and 66.
// With places 10, 5, 0 and ranks 2, 1, 2 the pair holds 5 cents, and the one given first gets the
// odd cent.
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
    // Stops at the shorter list: two entries cannot hold 3rd place, so its 200 is not part of the
    // sum.
    for (size_t k = 0; k < c.places.size() && k < c.ranks.size(); ++k) held += c.places[k];
    // The start value is a Cents because accumulate adds in the type of that argument, and a plain
    // 0 would add in int.
    EXPECT_EQ(std::accumulate(payouts.begin(), payouts.end(), Cents{0}), held) << c.what;
  }
}

// 999999999.99 is the largest value accepted, and 1000000000 fails for its tenth digit alone. The
// other refusals cover signs, a third decimal, a blank, a comma, an exponent and a point without
// digits on one side.
TEST(PrizesTest, HundredthsOfMoneyAndPercents) {
  struct Case {
    const char* text;
    std::optional<int64_t> hundredths;
  } cases[] = {
      {"10", 1000},
      {"10.5", 1050},
      {"10.50", 1050},
      {"0.01", 1},
      {"0", 0},
      {"999999999.99", 99999999999},
      {"1000000000", std::nullopt},
      {"10.505", std::nullopt},
      {"-5", std::nullopt},
      {"+5", std::nullopt},
      {"10.", std::nullopt},
      {".5", std::nullopt},
      {"1,5", std::nullopt},
      {" 5", std::nullopt},
      {"", std::nullopt},
      {"5e2", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseHundredths(c.text), c.hundredths) << c.text;
  EXPECT_EQ(HundredthsText(1050), "10.50");
  // Below ten the cents need a zero put in front, or 7 would print as 0.7.
  EXPECT_EQ(HundredthsText(7), "0.07");
  EXPECT_EQ(HundredthsText(99999999999), "999999999.99");
}

class PrizesFileTest : public PoolTest {};

TEST_F(PrizesFileTest, WhatIsWrittenReadsBack) {
  // Both kinds of share, the fee back on and off, a fee of 0 and a plan with a single place.
  const PrizePlan plans[] = {
      Percent(1000, {5000, 3000, 2000}),
      Percent(550, {3333, 3333, 3334}, true),
      Amounts(0, {30000, 15000, 5050}),
      Amounts(2000, {100}, true),
  };
  for (const PrizePlan& plan : plans) {
    WriteFileBytes(kPrizesFileName, PrizesFileBytes(plan));
    const PrizesRead read = ReadPrizes("");
    ASSERT_EQ(read.status, PrizesRead::Status::kComplete) << read.problem;
    // Compared field by field, as PrizePlan declares no operator==; a field added to the plan
    // needs its own line here.
    EXPECT_EQ(read.plan.fee, plan.fee);
    EXPECT_EQ(read.plan.percent, plan.percent);
    EXPECT_EQ(read.plan.shares, plan.shares);
    EXPECT_EQ(read.plan.fee_back_last, plan.fee_back_last);
  }
  // A round trip would also pass with LF line ends or 62.5%, since the reader takes both, so the
  // exact bytes are pinned here.
  EXPECT_EQ(PrizesFileBytes(Percent(1000, {6250, 3750}, true)),
            "FEE 10.00\r\nPLACE 1 62.50%\r\nPLACE 2 37.50%\r\nFEE BACK LAST\r\n");
  EXPECT_EQ(PrizesFileBytes(Amounts(500, {30000, 5})),
            "FEE 5.00\r\nPLACE 1 300.00\r\nPLACE 2 0.05\r\n");
}

TEST_F(PrizesFileTest, ReadsAsTypedOnAnySystem) {
  // Must come before the first write, while there is no prizes file yet.
  EXPECT_EQ(ReadPrizes("").status, PrizesRead::Status::kMissing);
  // Lone LFs, lone CRs, blank lines, blanks and tabs, any letter case, a Ctrl-Z at the end.
  WriteFileBytes("prizes.dat",
                 "\n  fee\t10\nplace 1 60%\r\r\nPlace 2  40.0%  \nfee back last\n\x1a"
                 "junk");
  // The text after the Ctrl-Z must not reach ReadPrizesLine, which would refuse junk as an unknown
  // line and make the status kBad.
  const PrizesRead read = ReadPrizes("");
  ASSERT_EQ(read.status, PrizesRead::Status::kComplete) << read.problem;
  EXPECT_EQ(read.plan.fee, 1000);
  EXPECT_EQ(read.plan.shares, (std::vector<int64_t>{6000, 4000}));
  EXPECT_TRUE(read.plan.percent);
  EXPECT_TRUE(read.plan.fee_back_last);
}

// The rows show which line is told: a wrong sum, 5000 + 3000 hundredths, is put on the last PLACE
// line, while a missing fee or a missing place has no line, so the number is left out.
TEST_F(PrizesFileTest, ABadFileIsToldWithItsLine) {
  struct Case {
    const char* bytes;
    const char* problem;  // as PrizesProblem says it
  } cases[] = {
      {"FEE 10\r\nPLACE 1 50%\r\nPLACE 2 30%\r\n",
       "PRIZES.DAT:3: the percents add up to 80.00, not 100"},
      {"FEE 10\r\nPLACE 1 100\r\nPLACE 3 50\r\n",
       "PRIZES.DAT:3: \"PLACE 3 50\" is not PLACE 2 and its prize"},
      {"FEE 10\r\nPLACE 1 50%\r\nPLACE 2 50\r\n",
       "PRIZES.DAT:3: place 2 is an amount, the places before it percents"},
      {"FEE 10\r\nPLACE 1 50.555%\r\n",
       "PRIZES.DAT:2: \"50.555%\" is not a prize: an amount such as 150 or 12.50, or a percent "
       "such as 30% or 33.33%"},
      {"FEE 10\r\nPLACE 1 0\r\n", "PRIZES.DAT:2: place 1 pays nothing"},
      {"FEE -10\r\nPLACE 1 100%\r\n",
       "PRIZES.DAT:1: \"FEE -10\" is not FEE and an amount such as 10 or 10.50"},
      {"FEE 10\r\nFEE 20\r\n", "PRIZES.DAT:2: the fee is given twice"},
      {"FEE 10\r\nFEE BACK LAST\r\nFEE BACK LAST\r\n",
       "PRIZES.DAT:3: FEE BACK LAST is given twice"},
      {"FEE 10\r\n", "PRIZES.DAT: no place is paid"},
      {"PLACE 1 100%\r\n", "PRIZES.DAT: there is no FEE line"},
      {"FEE 10\r\nPOT 100\r\n",
       "PRIZES.DAT:2: \"POT 100\" is not a line of the prizes: FEE, PLACE or FEE BACK LAST"},
  };
  for (const Case& c : cases) {
    WriteFileBytes(kPrizesFileName, c.bytes);
    const PrizesRead read = ReadPrizes("");
    EXPECT_EQ(read.status, PrizesRead::Status::kBad) << c.bytes;
    EXPECT_EQ(PrizesProblem("", read), c.problem) << c.bytes;
  }
  // Trailing blanks are no error of their own, so this line of 312 characters fails for its length
  // and nothing else.
  WriteFileBytes(kPrizesFileName, "FEE 10\r\nPLACE 1 100%" + std::string(300, ' ') + "\r\n");
  EXPECT_EQ(PrizesProblem("", ReadPrizes("")),
            "PRIZES.DAT:2: the line is longer than 255 characters");
}

}  // namespace

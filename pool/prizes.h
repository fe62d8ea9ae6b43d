// prizes.h: the prizes of a pool and who wins what.
//
// A pool may pay a fee per entry into a pot and the pot out by place:
// percents of the pot, or fixed amounts, and optionally the last place's fee
// back. Money is kept in whole cents. Nothing is printed. Cost: linear in
// the places and the entries.
#pragma once

#include <cstdint>
#include <vector>

using Cents = int64_t;  // money is kept in cents

// The prizes of a pool, as read from its prizes file (kPrizesFileName).
struct PrizePlan {
  Cents fee = 0;                // per entry
  bool percent = true;          // shares are percents of the pot ...
  std::vector<int64_t> shares;  // place 1, 2, ...: hundredths of a percent (sum 10000)
                                // when percent, else cents
  bool fee_back_last = false;   // the last place gets its fee back, taken from the pot first
};

// What each place 1..entries wins in a pool of `entries` entries (index 0 is
// place 1; 0 for a place not paid). Percent shares are rounded down to the
// cent and the remainder goes to 1st; places beyond `entries` are not paid.
std::vector<Cents> PlaceAmounts(const PrizePlan& plan, int entries);

// What each entry wins, given each entry's rank (1 + the entries strictly
// ahead; equal ranks are tied): c entries tied at rank r share the places
// r..r+c-1 equally; cents that do not divide go one each to the first of the
// tied entries in the given order, so the sum is exactly that of the places.
std::vector<Cents> Payouts(const std::vector<Cents>& place_amounts, const std::vector<int>& ranks);

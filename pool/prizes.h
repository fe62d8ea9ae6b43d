// prizes.h: the prizes of a pool, PRIZES.DAT (doc/prizes-dat.md), and who
// wins what.
//
// A pool may pay a fee per entry into a pot and the pot out by place:
// percents of the pot, or fixed amounts, and optionally the last place's fee
// back. Money is kept in whole cents. Nothing is printed; a bad file comes
// back as a value with its line. Cost: linear in the places and the entries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pool/pool_files.h"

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

// "10", "10.5", "10.50": a number of at most nine digits and at most two
// decimals, in hundredths (1050); nullopt for anything else (a sign, a third
// decimal, blanks).
std::optional<int64_t> ParseHundredths(std::string_view text);
// 1050 as "10.50": money in currency units, a percent as a number.
std::string HundredthsText(int64_t hundredths);

// Why `plan` cannot be a pool's prizes, "" when it can: no place, a place
// that pays nothing, percents that do not add up to 100.
std::string PrizePlanProblem(const PrizePlan& plan);

struct PrizesRead {
  enum class Status {
    kMissing,    // no PRIZES.DAT: the pool pays no prizes
    kComplete,   // read, and PrizePlanProblem has nothing against it
    kBad,        // a line that does not read, or a plan that cannot be: `line`, `problem`
    kIoFailure,  // a read failed: `io`
  };
  Status status = Status::kMissing;
  PrizePlan plan;
  int64_t line = 0;  // kBad: the line, 0 for the file as a whole
  std::string problem;
  IoFailure io;
};
// PRIZES.DAT of the pool in `dir`.
PrizesRead ReadPrizes(std::string_view dir);
// The bytes of PRIZES.DAT holding `plan`, CR LF line ends.
std::string PrizesFileBytes(const PrizePlan& plan);
// What is wrong with the file read, as one line ("PRIZES.DAT:3: ..."); ""
// when it is missing or complete.
std::string PrizesProblem(std::string_view dir, const PrizesRead& read);

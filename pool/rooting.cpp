#include "pool/rooting.h"

RootFor RootingChoice(const OutlookResult& result, size_t entry, size_t game) {
  const OutlookEntryResult& e = result.entries[entry];
  const uint64_t side = result.next_first_mass[game];  // the first team wins
  const uint64_t other = result.mass_total - side;     // the second team wins
  const uint64_t if_first = side > 0 ? e.next_first_mass[game] : 0;
  const uint64_t if_second = other > 0 ? e.win_mass - e.next_first_mass[game] : 0;
  // if_first / side against if_second / other, crosswise in 128 bits; a side
  // of no mass counts as a chance of 0 over 1.
  using Wide = unsigned __int128;
  const Wide a = Wide{if_first} * (other > 0 ? other : 1);
  const Wide b = Wide{if_second} * (side > 0 ? side : 1);
  return a > b ? RootFor::kFirstTeam : b > a ? RootFor::kSecondTeam : RootFor::kEither;
}

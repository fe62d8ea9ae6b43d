// prize_columns.h: the outlook in money on the site: the place amounts the
// site's outlook counts (from the pool's prizes file), and the standings'
// columns of each entry's chance of a prize and expected winnings.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pool/prizes.h"
#include "web/pages.h"
#include "web/pool_view.h"

namespace web {

// The pool's prizes file: none (no plan), its plan, or why it does not read
// ("PRIZES.DAT:3: ...", without the pool's directory).
struct SitePrizes {
  std::optional<PrizePlan> plan;
  std::string problem;
};
SitePrizes ReadSitePrizes(const std::string& dir);

// What each place wins for the outlook (PlaceAmounts of the pool's
// PRIZES.DAT for `entries` entries); empty when the pool has no prizes file
// or it does not read, and the outlook then counts no money.
std::vector<Cents> PoolPlaceAmounts(const std::string& dir, size_t entries);

// The standings' heading cells of the two columns, when the outlook counted
// prizes; "" else.
std::string PrizeColumnHeads(const PoolView& view);
// The entry's two cells (of `o`, which may be null), when the outlook
// counted prizes; "" else.
std::string PrizeColumnCells(const PoolView& view, const EntryOutlook* o);
// A line under the standings that says what the columns are and names the
// outlook's model; "" without prizes.
std::string PrizeColumnsNote(const PoolView& view);

}  // namespace web

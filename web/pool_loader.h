// pool_loader.h: a PoolView filled from the pool in a directory through the
// pool core, and the outlook's result laid into it.
//
// Scores, statuses, the standings order and the ranks are the core's, as
// tournix-pool gives them: Scorer::Score and Scorer::Status, the order of
// Standings::Sort and StandingRanks. The teams of the rooting guide's games
// are TeamsOfGame's. Cost: one pass over TOURNIX.DAT; the view holds every
// entry.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pool/outlook.h"
#include "web/pool_view.h"

namespace web {

// The pool as it is on disk now; the outlook is left empty (`computing`
// when it can be computed, else its reason).
std::shared_ptr<PoolView> LoadPoolView(const std::string& dir);

// The reasons of `view` (why a part is missing) with the pool directory
// `dir` taken out of every path, as given and absolute: a visitor of the live
// site is never shown where the pool lives on the server's machine.
void HidePoolDirectory(PoolView& view, const std::string& dir);
// `text` with the pool directory `dir` taken out of every path, as above.
std::string WithoutPoolDirectory(std::string text, const std::string& dir);

// Lays an outlook result (of the pool the view was read from, whose team
// names by id are `team_names`) into `view`, with the time it was computed.
void FillOutlook(PoolView& view, const OutlookResult& result,
                 const std::vector<std::string>& team_names, const std::string& computed_at);

// The local time now, "2027-03-19 12:00:05 CET".
std::string LocalTimeText();

}  // namespace web

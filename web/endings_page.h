// endings_page.h: every way the last games can go on the site (the page,
// and its part of the pool's view), and what an entry needs from the next
// round's games (a part of its bracket page).
#pragma once

#include <memory>
#include <string>

#include "web/pages.h"
#include "web/pool_view.h"

namespace web {

constexpr const char* kEndingsPage = "endings.html";

// Every way the games left can go in the pool in `dir`, with the prizes of
// its prizes file when there is one, computed on `threads` threads (0: every
// core) when 1 to kEndingsMaxGamesLeft games are left; else why there are
// none. Reads the pool again, as the outlook does.
struct SiteEndings {
  std::shared_ptr<const EndingsResult> result;
  std::string reason;
};
SiteEndings ReadEndings(const std::string& dir, unsigned threads = 0);
// Lays `endings` into view.outlook (after FillOutlook, which clears them),
// when they are of as many entries as the view holds.
void FillEndings(PoolView& view, const SiteEndings& endings);

// The endings page: the outcomes grouped by champion, for each the top
// places and what each entry wins, then the outcomes each entry wins in.
std::string EndingsPage(const PoolView& view, const PageContext& ctx);

// A paragraph that links the endings page, for the standings; "" when
// there are none to show.
std::string EndingsLink(const PoolView& view, const PageContext& ctx);

// What the entry needs: the games of the next round where its chance of
// first changes most, from the rooting guide, each with the team to root
// for; "" without a guide.
std::string EntryNeeds(const PoolView& view, int entry);

}  // namespace web

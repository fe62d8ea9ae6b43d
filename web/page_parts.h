// page_parts.h: the pieces every page of the site is made of (pages.cpp),
// for the pages kept in files of their own: one stylesheet, one layout, one
// way to show a chance and to link an entry.
#pragma once

#include <string>

#include "web/pages.h"

namespace web {

// The whole document: the site's stylesheet, header and menu (`current`
// marked), then `body`, which is HTML already escaped.
std::string PageLayout(const PoolView& view, const PageContext& ctx, const std::string& title,
                       const std::string& current, const std::string& body);
// A notice box around `html` (already escaped); `warn` for a problem.
std::string PageNotice(const std::string& html, bool warn = false);
// "12.5%", "&lt; 0.1%".
std::string PagePercent(double chance);
// A link to the entry's bracket page, its player line escaped.
std::string PageEntryLink(const PoolView& view, const PageContext& ctx, int entry);
// "Round 3 (last 16)".
std::string PageRoundName(int round);

}  // namespace web

// pages.h: the pool's web pages as whole HTML documents, from a PoolView.
//
// Every page is self-contained: one inline stylesheet, at most a short inline
// script, no resource from another host. Links between pages are relative, so
// the same pages serve from the server and open from a disk. Every string
// from the pool is escaped.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "web/entry_form.h"
#include "web/pool_view.h"

namespace web {

// &, <, >, " and ' as character references; safe in text and in attributes.
std::string HtmlEscape(std::string_view text);
// `text` for a query's value: every byte but letters, digits and ".-_" as %XX.
std::string UrlEncode(std::string_view text);

struct PageContext {
  std::string root;        // relative path to the site's top: "" or "../"
  bool with_form = false;  // the site takes entries: the menu links to the form
  // Same-origin requests carry their origin (the manager's pages, whose
  // forms the server checks it on); else no page sends a referrer.
  bool same_origin_referrer = false;
  // Each entry has its page (EntryPageName); else its bracket is shown on
  // the page of the brackets list that lists it, and links go there.
  bool entry_pages = true;
};

// File names of the pages, relative to the top.
std::string EntryPageName(int entry);  // "entry-1.html" for entries[0]
constexpr const char* kStandingsPage = "index.html";
constexpr const char* kStandingsByScorePage = "by-score.html";  // the standings by points
constexpr const char* kResultsPage = "results.html";
constexpr const char* kEntriesPage = "entries.html";
constexpr const char* kOutlookPage = "outlook.html";
constexpr const char* kFormPage = "enter";
constexpr const char* kWhatIfPage = "what-if";  // the live site's only

// The standings, the brackets list and the outlook go by pages of this many rows: the
// first page is the file above, page n > 1 "index-n.html" and so on.
constexpr int kRowsPerPage = 100;
// The pages of a list of `rows` rows; at least 1.
int ListPages(size_t rows);
// Page `page` of the list whose first page is `first`: ("index.html", 3) is
// "index-3.html".
std::string ListPageName(const char* first, int page);
// Links to the other pages of a list of `pages` pages, page `page` shown,
// when it has more than one: the first, the previous, a few around `page`,
// the next and the last; `href` gives the address of a page.
std::string ListPager(int page, int pages, const std::function<std::string(int)>& href);

// The standings in the pool's order (highest max possible first, as the
// console's report), or by points, highest first.
enum class StandingsSort { kMaxPossible, kScore };
// `page` 1-based, out-of-range pages taken as the nearest.
std::string StandingsPage(const PoolView& view, const PageContext& ctx,
                          StandingsSort sort = StandingsSort::kMaxPossible, int page = 1);
// The standings by points: the page at kStandingsByScorePage.
std::string StandingsByScorePage(const PoolView& view, const PageContext& ctx);
std::string ResultsPage(const PoolView& view, const PageContext& ctx);
// The brackets list, page `page`; without entry pages (ctx) it holds each
// listed entry's picks too.
std::string EntriesPage(const PoolView& view, const PageContext& ctx, int page = 1);
// REQUIRES: 0 <= entry < view.entries.size().
std::string EntryPage(const PoolView& view, int entry, const PageContext& ctx);
// Each entry's chances, highest first, and the rooting guide, for the
// entries of page `page` of that order.
std::string OutlookPage(const PoolView& view, const PageContext& ctx, int page = 1);
// The outlook page's table of the entries' chances, of view.outlook, highest
// first: rows begin..end-1 of that order, all of them by default.
std::string OutlookChancesTable(const PoolView& view, const PageContext& ctx, size_t begin = 0,
                                size_t end = SIZE_MAX);
// A page of the site around `body` (HTML, its strings escaped): the heading
// and menu, the stylesheet, `script` when not empty; for the pages made in
// other files. `title` is text.
std::string SitePage(const PoolView& view, const PageContext& ctx, const std::string& title,
                     const std::string& body, const std::string& script = "");

// The 64-team bracket as inline SVG: the field on the left, then one column
// a round. `states` may be null (every pick still open).
std::string BracketSvg(const std::vector<std::string>& field,
                       const std::array<std::string, kPicks>& picks,
                       const std::array<PickState, kPicks>* states, const std::string& label);

// One page of the entry form.
struct FormState {
  int step = 0;       // 0 name and tiebreaker, 1..6 a round, 7 check and send
  std::string token;  // the draft's (form_flow.h); empty: a new form's first page
  std::string name, tiebreaker;
  bool ask_passcode = false;  // step 0 asks for it
  bool replacing = false;     // the bracket behind a private link is being replaced
  PickedBracket bracket;
  std::vector<FieldError> errors;
  std::string closes;  // "Entries close on 2027-03-19 at 12:00 (CET)", or empty
  // Step 7 after a Send: the player line is already in the pool (an entry or
  // a waiting bracket has it); the page asks whether to send anyway.
  bool already_in_pool = false;
};
// The page of `form`'s step. Its POST carries the picks of every round: the
// rounds before the step as hidden fields, the step's as radio buttons, the
// later ones as radio buttons that only the script shows (without it they
// ride along as they are, one value a game).
std::string FormPage(const PoolView& view, const FormState& form, const PageContext& ctx);

// Entries are closed, with the reason.
std::string ClosedPage(const PoolView& view, const std::string& reason, const PageContext& ctx);

// A form already sent: where its receipt is (`receipt`, relative to the page).
std::string SentPage(const PoolView& view, const std::string& receipt, const PageContext& ctx);

struct Receipt {
  std::string player_line;
  std::array<std::string, kPicks> picks;
  std::string private_link;  // path of the private page, relative to the top; empty: none
  std::string site;          // the site's address ("http://host:port/"), for the whole link
  bool can_replace = false;
  bool waiting = true;  // the manager has not added it yet
  std::string note;     // e.g. why it can no longer be replaced
  std::string closes;
};
std::string ReceiptPage(const PoolView& view, const Receipt& receipt, const PageContext& ctx);

// A page with a heading and one paragraph (errors such as a bad link).
std::string MessagePage(const std::string& title, const std::string& text, const PageContext& ctx);

}  // namespace web

/*
 * Turns a loaded PoolView into the site's HTML, as strings, with no file or network access of its
 * own. A page function builds the body from small helpers (tables, notices, SVG brackets, form
 * fields) and hands it to Layout, which adds the stylesheet, header, menu and closing tags. Pool
 * text such as names and reasons is passed through HtmlEscape where it enters the markup, so
 * helpers return finished HTML that must not be escaped again. The paged lists clamp the page
 * number, cut the rows to that page and name the pages through ListPageName, so links and anchors
 * agree. The bracket form's markup and its script share ids, field names and data attributes, and
 * have to be changed together.
 */
#include "web/pages.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "pool/outlook_words.h"
#include "web/endings_page.h"
#include "web/page_parts.h"
#include "web/prize_columns.h"

namespace web {
namespace {

using std::string;

// The stylesheet goes inside each page, so a page needs no second request to look right. The
// pictures of an entry's bracket depend on it: `.bracket-phone` is hidden by default, and the
// 40rem media rule shows it and hides `.bracket-wide`. The same rule drops the `.wide` columns of
// the standings and squeezes tables marked `money`.
const char kStyle[] = R"CSS(
*{box-sizing:border-box}
body{margin:0;font:16px/1.45 system-ui,-apple-system,"Segoe UI",Roboto,sans-serif;color:#0b0c0c;background:#fff}
header{background:#0b0c0c;color:#fff;padding:.6rem 1rem}
header a{color:#fff}
.title{font-weight:700;font-size:1.15rem;margin:0 0 .3rem}
nav ul{list-style:none;margin:0;padding:0;display:flex;flex-wrap:wrap;gap:.2rem 1rem}
nav a{display:inline-flex;align-items:center;min-height:2.75rem;text-underline-offset:3px}
nav a[aria-current]{font-weight:700;text-decoration-thickness:3px}
main{padding:1rem;max-width:70rem}
h1{font-size:1.6rem;line-height:1.2;margin:.3rem 0 1rem}
h2{font-size:1.25rem;margin:1.5rem 0 .5rem}
a{color:#1d70b8}
a:focus,button:focus,input:focus{outline:3px solid #fd0;outline-offset:0;box-shadow:0 0 0 5px #0b0c0c}
.meta{color:#505a5f;font-size:.9rem}
.notice{border-left:6px solid #1d70b8;background:#f3f7fb;padding:.6rem 1rem;margin:1rem 0}
.warn{border-left-color:#d4351c;background:#fdf2f0}
.scroll{overflow-x:auto;-webkit-overflow-scrolling:touch;margin:0 0 1rem}
table{border-collapse:collapse;min-width:100%}
caption{text-align:left;font-weight:700;padding:.3rem 0}
th,td{text-align:left;padding:.4rem .6rem;border-bottom:1px solid #b1b4b6;vertical-align:top}
th{background:#f3f2f1}
tbody th{background:none}
.visually-hidden{position:absolute!important;width:1px;height:1px;margin:0;overflow:hidden;clip:rect(0 0 0 0);white-space:nowrap}
td.num,th.num{text-align:right;font-variant-numeric:tabular-nums}
.yes{font-weight:700}
.error-summary{border:5px solid #d4351c;padding:1rem;margin:0 0 1.5rem}
.error-summary h2{margin-top:0}
.error-summary a{color:#d4351c;font-weight:700}
.field{margin:0 0 1.5rem}
.field.has-error{border-left:5px solid #d4351c;padding-left:.8rem}
.error{color:#d4351c;font-weight:700;display:block;margin:.2rem 0}
label,legend{font-weight:700;display:block;margin:0 0 .3rem}
.hint{color:#505a5f;display:block;margin:0 0 .4rem}
input[type=text],input[type=password]{font:inherit;min-height:2.75rem;padding:.4rem;border:2px solid #0b0c0c;width:100%;max-width:24rem}
input.short{max-width:7rem}
fieldset{border:0;padding:0;margin:0 0 1.2rem}
label.choice{display:flex;align-items:center;gap:.7rem;min-height:3rem;margin:0 0 .4rem;padding:.35rem .7rem;border:2px solid #b1b4b6;border-radius:4px;font-weight:400;cursor:pointer;background:#fff}
label.choice:has(input:checked){border-color:#1d70b8;background:#eaf2fa}
label.choice:has(input:disabled){color:#505a5f;border-style:dashed;cursor:default}
.choice input{width:1.6rem;height:1.6rem;margin:0;flex:none}
.what{display:flex;align-items:baseline;gap:.5rem;flex:1;min-width:0}
.seed{flex:none;font-weight:700;min-width:1.4rem;text-align:right;font-variant-numeric:tabular-nums}
.team{flex:1;min-width:0;font-weight:700;overflow-wrap:break-word}
.region{flex:none;color:#505a5f;font-size:.9rem}
.game legend{font-size:1rem}
button{font:inherit;font-weight:700;background:#00703c;color:#fff;border:0;border-bottom:3px solid #002d18;min-height:2.75rem;padding:.6rem 1.2rem;margin:.3rem .5rem .3rem 0;cursor:pointer}
.error-summary li a,.actions a{display:inline-flex;align-items:center;min-height:2.75rem}
button.secondary{background:#f3f2f1;color:#0b0c0c;border-bottom-color:#929191}
.games{display:grid;grid-template-columns:repeat(auto-fill,minmax(19rem,1fr));gap:0 1.5rem}
.bracket{overflow:auto;-webkit-overflow-scrolling:touch;border:1px solid #b1b4b6;max-height:80vh;margin:0 0 1rem}
.bracket svg{display:block}
.legend span{display:inline-block;margin-right:1rem}
.legend .wrong{text-decoration:line-through}
.legend .right{font-weight:700}
dl.summary{display:grid;grid-template-columns:max-content 1fr;gap:.3rem 1rem}
dl.summary dt{font-weight:700}
dl.summary dd{margin:0;overflow-wrap:anywhere}
.private{overflow-wrap:anywhere;font-family:monospace;background:#f3f2f1;padding:.4rem}
.sort a[aria-current]{font-weight:700;color:#0b0c0c;text-decoration:none}
.winner{border-left-color:#00703c;background:#e6f3ec}
.pager a{display:inline-flex;align-items:center;justify-content:center;min-height:2.75rem;min-width:2.75rem}
.pager a[aria-current]{font-weight:700;color:#0b0c0c}
.wide-note,.bracket-phone{display:none}
@media (max-width:40rem){main{padding:.8rem}h1{font-size:1.35rem}.wide-note,.bracket-phone{display:block}
.bracket-wide{display:none}.bracket-phone .bracket{max-height:none}
table.standings .wide{display:none}th,td{padding:.4rem .3rem}
table.money th,table.money td{padding:.35rem .12rem;font-size:.8rem}
tbody th,td:not(.num){overflow-wrap:anywhere}}
)CSS";

// Takes a long, so ints widen by themselves and container sizes are cast at the call.
string Num(long n) { return std::to_string(n); }

// `p` is a share from 0 to 1 and the result is HTML, with the less-than sign already written as an
// entity, so callers add it without escaping. 0.125 gives "12.5%" and 0 gives "0.0%".
string Percent(double p) {
  char buf[32];
  double v = p * 100;
  // A small chance must not be printed as "0.0%", which reads as none: 0.0004 becomes v = 0.04 and
  // is shown as less than 0.1%, while an exact 0 fails `v > 0` and keeps its "0.0%".
  if (v > 0 && v < 0.1) return "&lt; 0.1%";
  std::snprintf(buf, sizeof buf, "%.1f%%", v);
  return buf;
}

// The default branch covers the unknown state and also gives the function a return value for the
// compiler on each path.
const char* YesNo(Tristate t) {
  switch (t) {
    case Tristate::kYes: return "yes";
    case Tristate::kNo: return "no";
    default: return "unknown";
  }
}

// `title` is plain text and is escaped here; `body` and `script` go in as they are and must be
// finished HTML and JavaScript. `current` is the file name of the menu entry to mark; an empty
// string marks none, as for a single entry's page.
string Layout(const PoolView& view, const PageContext& ctx, const string& title,
              const string& current, const string& body, const string& script = "") {
  struct Item {
    const char* href;
    const char* text;
  };
  const Item items[] = {{kStandingsPage, "Standings"},
                        {kResultsPage, "Results"},
                        {kEntriesPage, "Brackets"},
                        {kOutlookPage, "Who can win"},
                        {kFormPage, "Enter a bracket"}};
  string nav;
  for (const Item& item : items) {
    // A site made without the form must not link to it, so the menu entry is left out.
    if (string(item.href) == kFormPage && !ctx.with_form) continue;
    nav += "<li><a href=\"" + ctx.root + item.href + "\"";
    // std::string compared with a char pointer compares the characters, not the addresses. The
    // standings by points pass the plain standings name as `current`, so the menu entry stays
    // marked in both orders.
    if (current == item.href) nav += " aria-current=\"page\"";
    nav += ">" + string(item.text) + "</a></li>";
  }
  // The referrer policy is the page's choice through `ctx`. With "same-origin" the browser sends
  // its Referer to this site, which the manager's pages fall back on when a POST has no Origin;
  // with "no-referrer" the page's address is sent to nobody.
  string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta name=\"referrer\" content=\"" + string(ctx.same_origin_referrer ? "same-origin" : "no-referrer") + "\">\n"
      "<title>" + HtmlEscape(title) + " \xE2\x80\x93 " + HtmlEscape(view.title) + "</title>\n"
      "<style>" + kStyle + "</style>\n</head>\n<body>\n"
      "<header><p class=\"title\">" + HtmlEscape(view.title) + "</p>"
      "<nav aria-label=\"Pages\"><ul>" + nav + "</ul></nav></header>\n"
      "<main>\n" + body;
  // A view that was never read from a pool has no time, as in MessagePage, and then the line is
  // left out.
  if (!view.read_at.empty()) {
    html += "<p class=\"meta\">Pool read at " + HtmlEscape(view.read_at) + ".</p>\n";
  }
  html += "</main>\n";
  // The script stands after the main part because it looks its elements up as soon as it runs;
  // placed in the head it would find none of them.
  if (!script.empty()) html += "<script>" + script + "</script>\n";
  html += "</body>\n</html>\n";
  return html;
}

// `text` is HTML, so callers escape pool text first. It is put inside a paragraph, so it should
// hold inline markup such as links, not blocks of its own.
string Notice(const string& text, bool warn = false) {
  return string("<div class=\"notice") + (warn ? " warn" : "") + "\"><p>" + text + "</p></div>\n";
}

// Gives null when the outlook has nothing on the entry; callers then show "unknown" or leave the
// line out. The pointer is into the view and lives no longer than it.
const EntryOutlook* OutlookOf(const PoolView& view, int entry) {
  // The loader lays them in entry order: found at once on a large pool.
  const auto& all = view.outlook.entries;
  // The guess that entry n lies at index n is checked against the stored number before it is used,
  // so an outlook that skips entries or orders them otherwise still gives the right one.
  if (entry >= 0 && entry < static_cast<int>(all.size()) && all[entry].entry == entry)
    return &all[entry];
  // Reached when the direct place did not match; this costs a pass over the whole list for one
  // entry.
  for (const EntryOutlook& o : all) {
    if (o.entry == entry) return &o;
  }
  return nullptr;
}

// The name as plain text, not yet escaped. An index outside the list gives an empty string in
// place of reading past its end.
string EntryName(const PoolView& view, int entry) {
  if (entry < 0 || entry >= static_cast<int>(view.entries.size())) return "";
  return view.entries[entry].player;
}

// Where an entry's bracket is: its own page, or its place on the brackets
// page that lists it.
string EntryHref(const PageContext& ctx, int entry) {
  // `entry` counts from 0, while page names and anchors count from 1: entry 0 is "#entry-1" on the
  // first list page, and entry kRowsPerPage is the first on page 2. The anchors are the section
  // ids EntriesPage writes, which it does only when entries have no pages of their own, the same
  // test as here.
  if (ctx.entry_pages) return ctx.root + EntryPageName(entry);
  return ctx.root + ListPageName(kEntriesPage, entry / kRowsPerPage + 1) + "#entry-" +
         std::to_string(entry + 1);
}

// The name is escaped here, so the result can be joined straight into a table cell or a sentence.
string EntryLink(const PoolView& view, const PageContext& ctx, int entry) {
  return "<a href=\"" + EntryHref(ctx, entry) + "\">" + HtmlEscape(EntryName(view, entry)) + "</a>";
}

// The pager of a list whose first page is `first`.
string Pager(const PageContext& ctx, const char* first, int page, int pages) {
  // The lambda makes the address of a page number; ListPager escapes it and decides which numbers
  // to show.
  return ListPager(page, pages, [&](int to) { return ctx.root + ListPageName(first, to); });
}

// The rows of page `page` (1-based) of a list of `rows`: [begin, end).
std::pair<size_t, size_t> PageRows(size_t rows, int page) {
  // `page` should be at least 1, which callers ensure with a clamp. With 500 rows to a page, 501
  // rows on page 2 give [500, 501); a page past the end gives an empty range, since both ends are
  // held to `rows`.
  const size_t begin = std::min(rows, static_cast<size_t>(page - 1) * kRowsPerPage);
  return {begin, std::min(rows, begin + kRowsPerPage)};
}

// The brackets sent and not yet added to the pool, when there are any.
string Waiting(const PoolView& view) {
  // Nothing waiting gives an empty string, so callers can append the result without a test and no
  // bare heading appears.
  if (view.waiting.empty()) return "";
  // One waiting bracket takes the singular in both noun and verb: "1 bracket was sent and waits".
  string html = "<h2>Waiting to be added</h2><p>" + Num(static_cast<long>(view.waiting.size())) +
                (view.waiting.size() == 1 ? " bracket was sent and waits" : " brackets were sent and wait") +
                " for the pool manager to add them to the pool:</p><ul>";
  for (const string& line : view.waiting) html += "<li>" + HtmlEscape(line) + "</li>";
  return html + "</ul>\n";
}

// The tests go in order of precedence: a computation under way hides any reason, and a reason
// hides the summary. The result is escaped HTML.
string OutlookStatus(const Outlook& o) {
  if (o.computing) return "The outlook is being computed; this page shows it once it is done.";
  if (!o.reason.empty()) return "No outlook: " + HtmlEscape(o.reason);
  string text = HtmlEscape(o.summary);
  if (!o.computed_at.empty()) text += " Computed at " + HtmlEscape(o.computed_at) + ".";
  return text;
}

// "Outlook as of round 2", the heading of every outlook shown.
string OutlookAsOf(const Outlook& o) {
  // The fallback keeps the heading readable when it is not known which results the outlook counts.
  return o.as_of.empty() ? string("Outlook") : "Outlook as of " + HtmlEscape(o.as_of);
}

// The outlook in one line, headed by the results it counts: "Outlook as of
// round 2, 15 games left: exact, ...; model coin (...). Computed at ...".
string OutlookLine(const Outlook& o) {
  // Without results to name, or with nothing computed to show, there is no "as of" to put in
  // front, so the plain status is used.
  if (o.as_of.empty() || o.computing || !o.reason.empty()) return OutlookStatus(o);
  string text = OutlookAsOf(o) + ": " + HtmlEscape(o.summary);
  // For games still open this replaces the summary with the games left, the method and the model.
  // A decided pool, or an outlook with no method given, keeps the summary set above.
  if (!o.decided && !o.method.empty())
    text = OutlookAsOf(o) + ", " + HtmlEscape(GamesLeftWords(o.games_left)) + ": " +
           HtmlEscape(o.method) + "; model " + HtmlEscape(o.model) + ".";
  // Added after the branch, so both forms of the line end with the time.
  if (!o.computed_at.empty()) text += " Computed at " + HtmlEscape(o.computed_at) + ".";
  return text;
}

// Said while a newer outlook is computed: the one shown is of older results.
string OutlookUpdating(const PoolView& view) {
  const Outlook& o = view.outlook;
  // Empty unless a newer computation is under way, so callers append it without asking.
  if (!o.updating) return "";
  string text = "A newer outlook is being computed";
  // The results are compared by their wording. When the shown outlook already counts the latest
  // results, the sentence about older ones would be false and is left out.
  if (!o.as_of.empty() && o.as_of != view.ResultsWords())
    text += " on the results through " + HtmlEscape(view.ResultsWords()) +
            "; the one shown is as of " + HtmlEscape(o.as_of) + ", not the latest results";
  return Notice(text + ".");
}

// An entry without an outlook and an outlook without a chance both read "unknown"; neither may
// look like a chance of 0%.
string ChanceText(const EntryOutlook* o) {
  return o && o->chance_first ? Percent(*o->chance_first) : string("unknown");
}

// The winners' names once the tournament is over: the entries ranked first.
string WinnerNotice(const PoolView& view, const PageContext& ctx) {
  // Before the final is played the first-ranked entries are only leading, so nothing is announced.
  if (!view.Over() || view.standings.empty()) return "";
  string names;
  int count = 0;
  // Relies on the standings being sorted by rank and stops at the first row that is not ranked 1:
  // ranks 1, 1, 3 give two names. The names are links, already HTML, so the finished text is not
  // escaped.
  for (const StandingsRow& row : view.standings) {
    if (row.rank != 1) break;
    names += (count++ ? ", " : "") + EntryLink(view, ctx, row.entry);
  }
  // The count of first places picks between one winner and a shared first place; the sentence
  // about the tiebreaker then depends on whether the final's points are recorded.
  string text = count == 1 ? "The winner: " + names + "."
                           : "The winners, sharing first place: " + names + ".";
  if (!view.final_points)
    text += count > 1
                ? " Tied on points: until the final's points are recorded, they share first place."
                : "";
  else
    text += " Ties on points ordered by the tiebreaker (the final's points: " +
            Num(*view.final_points) + ").";
  return "<div class=\"notice winner\"><p><strong>" + text + "</strong></p></div>\n";
}

// Highest chance of first first; unknown chances last; ties in file order.
// Indices into `entries`.
std::vector<int> ByChance(const std::vector<EntryOutlook>& entries) {
  // Sorting indices leaves the entries where they are, so OutlookOf can still find an entry at its
  // own index. OutlookPage and OutlookChancesTable each call this on the same list and get the
  // same order, so a range of positions means the same entries in both.
  std::vector<int> order(entries.size());
  for (size_t n = 0; n < order.size(); ++n) order[n] = static_cast<int>(n);
  // An unknown chance counts as -1, below a true 0, and the stable sort keeps equal chances in
  // file order. Chances 0.2, unknown, 0.5, 0.2 give the order 2, 0, 3, 1.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return entries[a].chance_first.value_or(-1) > entries[b].chance_first.value_or(-1);
  });
  return order;
}

// The row of `entry` in a game of the rooting guide, or null. The loader
// lays the rows in entry order: found at once on a large pool.
const RootingGame::Row* RootingRow(const RootingGame& game, int entry) {
  // The stored entry number confirms the guess, as in OutlookOf; if it fails, the rows are
  // searched one by one.
  if (entry >= 0 && entry < static_cast<int>(game.rows.size()) && game.rows[entry].entry == entry)
    return &game.rows[entry];
  for (const RootingGame::Row& row : game.rows)
    if (row.entry == entry) return &row;
  // Null tells the caller that this game's guide has no row for the entry, and the row is then
  // skipped.
  return nullptr;
}

// The empty first name lets the round number be the index. A number outside 1 to kRounds gives an
// empty string, so it never reads past the table.
string RoundName(int r) {
  static const char* kNames[] = {"", "Round 1", "Round 2", "Round 3 (last 16)",
                                 "Round 4 (last 8)", "Round 5 (semi-finals)", "Round 6 (final)"};
  return r >= 1 && r <= kRounds ? kNames[r] : "";
}

// Each message links to "#" and the field's name, so that name has to be the id of an element on
// the page: TextField gives it to its input, GameChoice to its fieldset. The tabindex of -1 lets a
// script focus the box without adding it to the tab order.
string ErrorSummary(const std::vector<FieldError>& errors) {
  if (errors.empty()) return "";
  string html =
      "<div class=\"error-summary\" role=\"alert\" tabindex=\"-1\" aria-labelledby=\"error-summary-title\">"
      "<h2 id=\"error-summary-title\">There is a problem</h2><ul>";
  for (const FieldError& e : errors) {
    html += "<li><a href=\"#" + HtmlEscape(e.field) + "\">" + HtmlEscape(e.message) + "</a></li>";
  }
  return html + "</ul></div>\n";
}

// The first error of a field is the one shown beside it; the summary lists them all. The pointer
// is into `errors`, so it must not outlive that list.
const FieldError* ErrorFor(const std::vector<FieldError>& errors, const string& field) {
  for (const FieldError& e : errors) {
    if (e.field == field) return &e;
  }
  return nullptr;
}

// Name and value are both escaped, so any text can be carried, quotes included.
string Hidden(const string& name, const string& value) {
  return "<input type=\"hidden\" name=\"" + HtmlEscape(name) + "\" value=\"" + HtmlEscape(value) +
         "\">";
}

// `id` is used three ways: as the input's id, as the name it is sent under and as the key its
// errors are filed by. `value` is escaped because it is what the visitor typed; `label`, `hint`
// and `attrs` go in as HTML and come from literals in FormPage.
string TextField(const string& id, const string& label, const string& hint, const string& value,
                 const std::vector<FieldError>& errors, const string& attrs) {
  const FieldError* e = ErrorFor(errors, id);
  string html = string("<div class=\"field") + (e ? " has-error" : "") + "\">";
  html += "<label for=\"" + id + "\">" + label + "</label>";
  // Collects the ids of the texts that explain the field, so a screen reader reads them with it: a
  // name field with an error gets "name-hint name-error".
  string described;
  if (!hint.empty()) {
    html += "<span class=\"hint\" id=\"" + id + "-hint\">" + hint + "</span>";
    described = id + "-hint";
  }
  if (e) {
    html += "<span class=\"error\" id=\"" + id + "-error\"><span class=\"visually-hidden\">Error: </span>" +
            HtmlEscape(e->message) + "</span>";
    described += (described.empty() ? "" : " ") + id + "-error";
  }
  // The bracket of the tag stays open so that the described-by attribute can still be added; the
  // return line closes it.
  html += "<input id=\"" + id + "\" name=\"" + id + "\" value=\"" + HtmlEscape(value) + "\" " + attrs;
  if (!described.empty()) html += " aria-describedby=\"" + described + "\"";
  return html + "></div>\n";
}

// `index` counts the field's lines from 0. A pick not made is negative and gives an empty name, so
// callers need no test of their own.
string TeamName(const PoolView& view, int index) {
  if (index < 0 || index >= static_cast<int>(view.field.size())) return "";
  return view.field[index];
}

// A team as the form shows it: its seed (from its line in the region), its
// name and its region.
string TeamLabel(const PoolView& view, int team) {
  return "<span class=\"seed\">" + Num(SeedOfLine(team % kRegionSize)) + "</span><span class=\"team\">" +
         HtmlEscape(TeamName(view, team)) + "</span><span class=\"region\">Region " +
         Num(team / kRegionSize + 1) + "</span>";
}

// A game by the seeds or the part of the bracket it is played in:
// "Region 1: 1 v 16", "Region 1: 1/16 v 8/9", "Region 1, top half",
// "Region 1 final", "Semi-final 1: Regions 1 and 2", "Final".
string GameLabel(int round, int game) {
  // Round 1 has 32 games, 8 to a region, so game 9 is (9 - 1) / 8 + 1 = region 2. From the
  // semi-finals on there are fewer games than regions, the quotient is 0, and the test keeps it
  // from being divided by.
  const int per_region = GamesInRound(round) / kRegions;
  const string region = per_region ? "Region " + Num((game - 1) / per_region + 1) : "";
  auto seeds = [](int first_team, int count) {
    string text;
    for (int t = first_team; t < first_team + count; ++t)
      text += (text.empty() ? "" : "/") + Num(SeedOfLine(t % kRegionSize));
    return text;
  };
  switch (round) {
    case 1:
    case 2: {
      const int half = 1 << (round - 1);  // teams on each side
      const int top = (game - 1) * 2 * half;
      return region + ": " + seeds(top, half) + " v " + seeds(top + half, half);
    }
    // Each region has two games in this round, so the odd one is its top half and the even one its
    // bottom half.
    case 3: return region + (game % 2 ? ", top half" : ", bottom half");
    case 4: return region + " final";
    // Semi-final g joins the regions 2g - 1 and 2g: the second is played between regions 3 and 4.
    case 5: return "Semi-final " + Num(game) + ": Regions " + Num(2 * game - 1) + " and " + Num(2 * game);
    default: return "Final";
  }
}

// One game of a round: its two teams (or, unknown yet, the games whose
// winners they will be) as radio rows, the whole row the button.
string GameChoice(const PoolView& view, const FormState& form, int r, int g) {
  // This id is the fieldset's id, the radios' name and the start of their ids. The script builds
  // the same names itself from "p", the round, "_" and the game, so the format cannot be changed
  // in one place alone.
  const string id = PickField(r, g);
  // The two teams that can still meet here given the picks before; a negative one is not known
  // yet.
  auto [a, b] = Candidates(form.bracket, r, g);
  const FieldError* e = ErrorFor(form.errors, id);
  // The fieldset carries the bare id so that the link in the error summary lands on the game.
  string html = string("<fieldset class=\"field game") + (e ? " has-error" : "") + "\" id=\"" + id + "\"";
  if (e) html += " aria-describedby=\"" + id + "-error\"";
  html += "><legend>" + HtmlEscape(GameLabel(r, g)) + "</legend>";
  if (e) html += "<span class=\"error\" id=\"" + id + "-error\">" + HtmlEscape(e->message) + "</span>";
  int k = 0;
  // Both sides are drawn by the same code, k being 1 for the upper and 2 for the lower; the ids
  // end in "-1" and "-2", by which the script finds them.
  for (int team : {a, b}) {
    ++k;
    // Game g is fed by games 2g - 1 and 2g of the round before: for g = 3, 2 * 3 - 2 + k gives 5
    // and 6. Round 1 has no games before it, so its feed is empty.
    const string feed = r == 1 ? "" : "Winner of " + GameLabel(r - 1, 2 * g - 2 + k);
    // An unknown side is a disabled radio with an empty value, which the browser does not send.
    // The feed text is also kept in `data-feed`, so the script can put it back when an earlier
    // choice is undone.
    html += "<label class=\"choice\"" + (feed.empty() ? string() : " data-feed=\"" + HtmlEscape(feed) + "\"") +
            "><input type=\"radio\" id=\"" + id + "-" + Num(k) + "\" name=\"" + id + "\" value=\"" +
            (team >= 0 ? Num(team) : "") + "\"" + (team >= 0 && form.bracket.at(r, g) == team ? " checked" : "") +
            (team < 0 ? " disabled" : "") + "><span class=\"what\">" +
            (team >= 0 ? TeamLabel(view, team) : HtmlEscape(feed)) + "</span></label>";
  }
  return html + "</fieldset>\n";
}

// The script of the form: it shows the later rounds on the round's page and
// fills each later game with the two winners chosen before it, so one page
// takes the rest of the bracket; it numbers the steps as they then are.
const char kFormScript[] = R"JS(
(function(){
var step=document.getElementById('step');
if(step&&step.getAttribute('data-script'))step.textContent=step.getAttribute('data-script');
var f=document.getElementById('bracket-form');if(!f)return;
var first=+f.getAttribute('data-round');if(!(first>=1&&first<=6))return;
var names={};
Array.prototype.forEach.call(document.querySelectorAll('#teams span[data-i]'),function(s){names[s.getAttribute('data-i')]=s.innerHTML;});
Array.prototype.forEach.call(document.querySelectorAll('.later'),function(s){s.hidden=false;});
function pick(r,g){var n='p'+r+'_'+g;
if(r<first){var h=f.querySelector('input[type=hidden][name="'+n+'"]');return h?h.value:'';}
var c=f.querySelector('input[name="'+n+'"]:checked');return c?c.value:'';}
function refresh(){for(var r=first+1;r<=6;r++){for(var g=1;g<=(64>>r);g++){
var want=[pick(r-1,2*g-1),pick(r-1,2*g)];
for(var k=0;k<2;k++){var i=document.getElementById('p'+r+'_'+g+'-'+(k+1));if(!i||i.value===want[k])continue;
var l=i.parentNode,w=l.querySelector('.what');i.value=want[k];i.checked=false;i.disabled=want[k]==='';
if(want[k]==='')w.textContent=l.getAttribute('data-feed');else w.innerHTML=names[want[k]];}}}}
f.addEventListener('change',refresh);refresh();
})();
)JS";

// One part of a bracket as its own picture, for a narrow screen: the teams
// of column 0 (`leaves`), then each later round's picks, halving. Its ids
// carry `id` so that several pictures share a page.
struct Box {
  // Plain text; it is escaped when the picture is drawn.
  string text;
  // Lines of the field are no picks, so a box made from a name alone counts as open and gets no
  // mark.
  PickState state = PickState::kOpen;
};
// `rounds[c]` needs half as many boxes as the column before it, since box n is joined to boxes 2n
// - 1 and 2n of that column. `heads` holds finished markup, one for each column, and is not
// escaped.
string PartSvg(const std::vector<Box>& leaves, const std::vector<std::vector<Box>>& rounds,
               const std::vector<string>& heads, const string& label, const string& id) {
  // Sizes in pixels. The 8 between the column step and the box width is the gap in which the
  // connecting lines run.
  constexpr int kRow = 22, kCol = 132, kBox = 124, kTop = 28, kLeft = 4;
  const int columns = static_cast<int>(rounds.size()) + 1;
  // A region has 16 leaves and 4 later rounds, so 5 columns: 4 + 132 * 5 = 664 wide and 28 + 22 *
  // 16 + 8 = 388 high.
  const int width = kLeft + kCol * columns,
            height = kTop + kRow * static_cast<int>(leaves.size()) + 8;
  // The title and the hatch pattern carry `id`, because ids are shared by the whole document and
  // two equal ones would make a picture refer to another's pattern. Styles inside an inline SVG
  // also apply to the whole document, so the rules without an id have to stay the same as in the
  // page's other pictures.
  string svg =
      "<svg width=\"" + Num(width) + "\" height=\"" + Num(height) + "\" viewBox=\"0 0 " +
      Num(width) + " " + Num(height) + "\" role=\"img\" aria-labelledby=\"" + id +
      "-title\" font-family=\"system-ui,sans-serif\" font-size=\"11\"><title id=\"" + id +
      "-title\">" + HtmlEscape(label) + "</title><defs><pattern id=\"" + id +
      "-hatch\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\" "
      "patternTransform=\"rotate(45)\">"
      "<rect width=\"6\" height=\"6\" fill=\"#fdf2f0\"/><line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"6\" "
      "stroke=\"#e8a597\" stroke-width=\"2\"/></pattern></defs><style>.b{fill:#fff;stroke:#b1b4b6}"
      ".right .b{fill:#e6f3ec;stroke:#00703c;stroke-width:2.5}#" +
      id + " .wrong .b{fill:url(#" + id +
      "-hatch);stroke:#d4351c;stroke-dasharray:4 2}.wrong text{text-decoration:line-through}"
      ".right "
      "text{font-weight:700}.l{stroke:#6f777b;fill:none}.h{font-weight:700;font-size:12px}</style>"
      "<g id=\"" +
      id + "\">";
  for (int c = 0; c < columns && c < static_cast<int>(heads.size()); ++c)
    svg += "<text class=\"h\" x=\"" + Num(kLeft + c * kCol + 4) + "\" y=\"16\">" + heads[c] +
           "</text>";
  // A box in column c stands for 2^c leaves and sits in the middle of them. In column 1 the first
  // box is at 28 + 22 = 50, halfway between the first two leaves at 39 and 61, so the lines join
  // evenly.
  auto center = [&](int column, int n) {  // n 1-based
    const int span = 1 << column;
    return kTop + kRow * ((n - 1) * span) + kRow * span / 2;
  };
  // The status word becomes the class, which is how the `.right` and `.wrong` rules reach the box.
  // Later columns also get a tooltip with the text and the status in words.
  auto box = [&](int column, int n, const Box& b) {
    const int x = kLeft + column * kCol, y = center(column, n) - 9;
    const char* cls = PickStatusWord(b.state);
    // A check mark or a cross as UTF-8 bytes, so that right and wrong do not depend on colour
    // alone.
    string mark = b.state == PickState::kRight   ? "\xE2\x9C\x93 "
                  : b.state == PickState::kWrong ? "\xE2\x9C\x97 "
                                                 : "";
    return string("<g class=\"") + cls + "\"><rect class=\"b\" x=\"" + Num(x) + "\" y=\"" + Num(y) +
           "\" width=\"" + Num(kBox) + "\" height=\"18\" rx=\"2\"/><text x=\"" + Num(x + 4) +
           "\" y=\"" + Num(y + 13) + "\">" + HtmlEscape(mark + b.text) + "</text>" +
           (column > 0 ? "<title>" + HtmlEscape(b.text) + " (" + cls + ")</title>" : "") + "</g>";
  };
  for (size_t n = 0; n < leaves.size(); ++n) svg += box(0, static_cast<int>(n + 1), leaves[n]);
  for (size_t c = 0; c < rounds.size(); ++c) {
    const int column = static_cast<int>(c) + 1;
    for (size_t n = 0; n < rounds[c].size(); ++n) {
      const int g = static_cast<int>(n) + 1;
      // From the right edge of the earlier boxes to the left edge of this one, turning halfway.
      // For the first round that is 4 + 124 = 128 to 136, with the turn at 132.
      const int xa = kLeft + (column - 1) * kCol + kBox, xb = kLeft + column * kCol,
                xm = (xa + xb) / 2;
      // The first stroke runs from the upper feeding box out to the middle, down, and back to the
      // lower one; the second goes from the middle to this box.
      svg += "<path class=\"l\" d=\"M" + Num(xa) + " " + Num(center(column - 1, 2 * g - 1)) + "H" +
             Num(xm) + "V" + Num(center(column - 1, 2 * g)) + "H" + Num(xa) + "M" + Num(xm) + " " +
             Num(center(column, g)) + "H" + Num(xb) + "\"/>";
      svg += box(column, g, rounds[c][n]);
    }
  }
  return svg + "</g></svg>";
}

// The characters of UTF-8 `text`.
size_t Characters(const string& text) {
  // Counts the bytes that do not continue a character, whose top two bits are 10. The check mark
  // is three bytes but one character; counting bytes would make marked names seem longer than they
  // are and squeeze them without need.
  size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

// The whole bracket two-sided, for a wide screen: regions 1 and 2 from the
// left, 3 and 4 from the right, the final in the middle. 1068 px wide, so
// that it fits the page's widest column on a 1280 px desktop (70rem less its
// padding and the box's border, 1086 px, less a scroll bar's 15 px); a name
// too long for its box is narrowed to fit it.
string TwoSidedBracketSvg(const std::vector<string>& field, const PickTexts& picks,
                          const std::array<PickState, kPicks>& states, const string& label) {
  constexpr int kRow = 20, kCol = 82, kBox = 76, kTop = 28, kLeft = 4, kColumns = 2 * kRounds + 1;
  // Room for the text in a box, in characters of the 10 px font.
  constexpr int kTextRoom = kBox - 8;
  // An estimated average, since the server cannot measure the reader's font. With 68 px of room,
  // 11 characters (63.8) are left alone and 12 (69.6) are squeezed.
  constexpr double kCharWidth = 5.8;
  // The width is 8 + 82 * 12 + 76 = 1068. The two halves lie side by side, so the height needs 32
  // rows, not 64: 28 + 640 + 8 = 676.
  const int width = kLeft * 2 + kCol * (kColumns - 1) + kBox, height = kTop + kRow * kTeams / 2 + 8;
  string svg =
      "<svg width=\"" + Num(width) + "\" height=\"" + Num(height) + "\" viewBox=\"0 0 " +
      Num(width) + " " + Num(height) +
      "\" role=\"img\" aria-labelledby=\"whole-title\" "
      "font-family=\"system-ui,sans-serif\" font-size=\"10\"><title id=\"whole-title\">" +
      HtmlEscape(label) +
      "</title><defs><pattern id=\"whole-hatch\" width=\"6\" height=\"6\" "
      "patternUnits=\"userSpaceOnUse\" patternTransform=\"rotate(45)\"><rect width=\"6\" "
      "height=\"6\" "
      "fill=\"#fdf2f0\"/><line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"6\" stroke=\"#e8a597\" "
      "stroke-width=\"2\"/></pattern></defs><style>.b{fill:#fff;stroke:#b1b4b6}"
      ".right .b{fill:#e6f3ec;stroke:#00703c;stroke-width:2.5}#whole .wrong "
      ".b{fill:url(#whole-hatch);"
      "stroke:#d4351c;stroke-dasharray:4 2}.wrong text{text-decoration:line-through}"
      ".right "
      "text{font-weight:700}.l{stroke:#6f777b;fill:none}.h{font-weight:700;font-size:12px}</style>"
      "<g id=\"whole\">";
  // Indexed by round, 0 being the field; the right half uses the same words in mirrored order.
  const char* heads[] = {"Field", "Round 1", "Round 2", "Last 16", "Last 8", "Semi-final", "Final"};
  // The right half counts its columns from the far edge: of columns 0 to 12, round 0 is column 12
  // and round 5 is column 7. Round 6 is column 6 from either side, which places the final in the
  // middle.
  auto x_of = [&](int round, bool right) {
    return kLeft + (right ? kColumns - 1 - round : round) * kCol;
  };
  // Both halves use the same heights, since n starts again at 1 in each. Round 1, n = 1 is at 28 +
  // 20 = 48, between field lines at 38 and 58.
  auto y_of = [&](int round, int n) {  // n 1-based within its half
    const int span = 1 << round;
    return kTop + kRow * ((n - 1) * span) + kRow * span / 2;
  };
  for (int c = 0; c < kColumns; ++c) {
    // Folds the column back to its round: column 7 is 12 - 7 = round 5, the right semi-final.
    const int round = c <= kRounds ? c : kColumns - 1 - c;
    svg += "<text class=\"h\" x=\"" + Num(kLeft + c * kCol + 4) + "\" y=\"16\">" + heads[round] +
           "</text>";
  }
  // `pick` is false for a line of the field, which has no status to tell. For a pick the tooltip
  // holds the unsqueezed text, useful where a long name has been narrowed.
  auto box = [&](int x, int y, const string& text, PickState state, bool pick) {
    const char* cls = PickStatusWord(state);
    string mark = state == PickState::kRight   ? "\xE2\x9C\x93 "
                  : state == PickState::kWrong ? "\xE2\x9C\x97 "
                                               : "";
    const string shown = mark + text;
    // This piece is placed inside the `y` attribute: it begins with the quote that closes `y` and
    // leaves its own last quote open, for the text after it to close. With no squeezing it is
    // empty and that same quote closes `y`.
    const string fit =
        Characters(shown) * kCharWidth > kTextRoom
            ? "\" textLength=\"" + Num(kTextRoom) + "\" lengthAdjust=\"spacingAndGlyphs"
            : "";
    return string("<g class=\"") + cls + "\"><rect class=\"b\" x=\"" + Num(x) + "\" y=\"" +
           Num(y - 8) + "\" width=\"" + Num(kBox) + "\" height=\"17\" rx=\"2\"/><text x=\"" +
           Num(x + 4) + "\" y=\"" + Num(y + 5) + fit + "\">" + HtmlEscape(shown) + "</text>" +
           (pick ? "<title>" + HtmlEscape(text) + " (" + cls + ")</title>" : "") + "</g>";
  };
  for (int t = 1; t <= kTeams; ++t) {
    const bool right = t > kTeams / 2;
    const int n = right ? t - kTeams / 2 : t;
    svg += box(x_of(0, right), y_of(0, n), t <= static_cast<int>(field.size()) ? field[t - 1] : "",
               PickState::kOpen, false);
  }
  // Stops before the final, which has one game and no half to belong to. In round 5 half is 1, so
  // game 1 is left and game 2 right.
  for (int r = 1; r < kRounds; ++r) {
    const int half = GamesInRound(r) / 2;
    for (int g = 1; g <= GamesInRound(r); ++g) {
      const bool right = g > half;
      const int n = right ? g - half : g;
      // On the left the lines leave a box at its right edge and reach the next at its left edge;
      // on the right the edges are swapped. That is why the box width is added to the child on one
      // side and to the parent on the other.
      const int child = right ? x_of(r - 1, true) : x_of(r - 1, false) + kBox;
      const int parent = right ? x_of(r, true) + kBox : x_of(r, false);
      const int xm = (child + parent) / 2;
      svg += "<path class=\"l\" d=\"M" + Num(child) + " " + Num(y_of(r - 1, 2 * n - 1)) + "H" +
             Num(xm) + "V" + Num(y_of(r - 1, 2 * n)) + "H" + Num(child) + "M" + Num(xm) + " " +
             Num(y_of(r, n)) + "H" + Num(parent) + "\"/>";
      const int i = PickIndex(r, g);
      svg += box(x_of(r, right), y_of(r, n), picks[i], states[i], true);
    }
  }
  // The final between the two semi-finals, at their height.
  const int y = y_of(kRounds - 1, 1), xf = x_of(kRounds, false);
  // Each semi-final is the one box of its round in its half, so both are at the same height, and
  // two straight lines to the final are enough.
  svg += "<path class=\"l\" d=\"M" + Num(x_of(kRounds - 1, false) + kBox) + " " + Num(y) + "H" +
         Num(xf) + "M" + Num(xf + kBox) + " " + Num(y) + "H" + Num(x_of(kRounds - 1, true)) +
         "\"/>";
  const int i = PickIndex(kRounds, 1);
  svg += box(xf, y, picks[i], states[i], true);
  return svg + "</g></svg>";
}

// The bracket for a narrow screen: each region (16 lines of the field) on
// its own, then the final four, with links from one to the next; shown in
// place of the whole picture by the stylesheet, no script needed.
string PhoneBracket(const std::vector<string>& field, const PickTexts& picks,
                    const std::array<PickState, kPicks>& states, const string& label) {
  // Pairs a pick's text with its state, so the two cannot be taken from different games.
  auto pick = [&](int r, int g) { return Box{picks[PickIndex(r, g)], states[PickIndex(r, g)]}; };
  // Used above and below the pictures, so a reader at the bottom of the page need not scroll back.
  // The targets are the headings' ids, "region-1" with a hyphen; the pictures use "region1", since
  // the same id twice would make the link ambiguous.
  string chooser = "<p class=\"regions\">";
  for (int k = 1; k <= 4; ++k)
    chooser += "<a href=\"#region-" + Num(k) + "\">Region " + Num(k) + "</a> ";
  chooser += "<a href=\"#final-four\">Final four</a></p>";
  string html = "<div class=\"bracket-phone\">" + chooser;
  // `k` counts regions from 0 for the arithmetic and is printed as k + 1.
  for (int k = 0; k < 4; ++k) {
    std::vector<Box> leaves;
    for (int t = 16 * k; t < 16 * k + 16; ++t)
      leaves.push_back({t < static_cast<int>(field.size()) ? field[t] : ""});
    std::vector<std::vector<Box>> rounds;
    for (int r = 1; r <= 4; ++r) {
      // The games of one region in the round: 8, 4, 2, 1. Region k starts after games * k of them,
      // so in round 2 the region with k = 2 has games 9 to 12.
      const int games = 16 >> r;
      rounds.emplace_back();
      for (int g = 1; g <= games; ++g) rounds.back().push_back(pick(r, games * k + g));
    }
    html += "<h2 id=\"region-" + Num(k + 1) + "\">Region " + Num(k + 1) +
            "</h2><div class=\"bracket\">" +
            PartSvg(leaves, rounds, {"Field", "Round 1", "Round 2", "Last 16", "Last 8"},
                    label + ", region " + std::to_string(k + 1), "region" + Num(k + 1)) +
            "</div>";
  }
  // The last picture starts from the four round 4 picks in place of field lines; they keep their
  // states and so their marks, and rounds 5 and 6 follow.
  std::vector<Box> four;
  for (int g = 1; g <= 4; ++g) four.push_back(pick(4, g));
  html += "<h2 id=\"final-four\">Final four</h2><div class=\"bracket\">" +
          PartSvg(four, {{pick(5, 1), pick(5, 2)}, {pick(6, 1)}},
                  {"Last 8 winners", "Semi-final", "Final"}, label + ", final four", "final4") +
          "</div>" + chooser + "</div>\n";
  return html;
}

// An entry's rank, score and max possible, and its outlook.
string EntrySummary(const PoolView& view, int entry) {
  // `entry` must not be negative, as it indexes `standing_of`. An entry without a standings row or
  // without an outlook loses just that sentence.
  string html;
  // Accepts a position only when it is in range and the row there belongs to this entry, so an
  // index that does not fit the standings cannot show another player's rank.
  const auto row_at = [&](int n) -> const StandingsRow* {
    return n >= 0 && n < static_cast<int>(view.standings.size()) && view.standings[n].entry == entry
               ? &view.standings[n]
               : nullptr;
  };
  // `standing_of` gives an entry's position directly, which saves a search per entry on a list
  // page that shows many.
  const StandingsRow* row =
      entry < static_cast<int>(view.standing_of.size()) ? row_at(view.standing_of[entry]) : nullptr;
  // Searches the standings only when the view has no such index at all; with one, an entry it does
  // not place is taken as having no row.
  for (int n = 0; !row && view.standing_of.empty() && n < static_cast<int>(view.standings.size());
       ++n)
    row = row_at(n);
  if (row)
    html += "<p>Rank " + Num(row->rank) + ", score " + Num(row->score) + ", max possible " +
            Num(row->max_possible) + ".</p>\n";
  if (const EntryOutlook* o = OutlookOf(view, entry)) {
    html += string("<p>Can still win: ") + YesNo(o->can_win);
    if (o->chance_first) html += "; chance of finishing first " + Percent(*o->chance_first);
    html += ".</p>\n";
  }
  return html;
}

// Every pick of an entry with how it stands, a row a game; `folded`: behind
// a summary to open.
string PicksTable(const Entry& e, bool folded) {
  // The opening and closing tags of the fold both hang on `folded` and have to stay in step.
  string html = folded ? "<details><summary>The picks as a table</summary>" : "";
  html +=
      "<div class=\"scroll\"><table><thead><tr>"
      "<th scope=\"col\">Round</th><th scope=\"col\" class=\"num\">Game</th><th "
      "scope=\"col\">Pick</th>"
      "<th scope=\"col\">So far</th></tr></thead><tbody>\n";
  for (int r = 1; r <= kRounds; ++r) {
    for (int g = 1; g <= GamesInRound(r); ++g) {
      // Text and state are read at the same index, so a row cannot mix two games.
      const int i = PickIndex(r, g);
      html += "<tr><td>" + Num(r) + "</td><td class=\"num\">" + Num(g) + "</td><td>" +
              HtmlEscape(e.picks[i]) + "</td><td>" + PickStatusWord(e.state[i]) + "</td></tr>\n";
    }
  }
  return html + "</tbody></table></div>" + (folded ? "</details>" : "") + "\n";
}

}  // namespace

// `page` counts from 1 and should already be within `pages`. A list that fits on one page gets no
// pager. `href` may return a plain address, query included, as it is escaped below.
string ListPager(int page, int pages, const std::function<string(int)>& href) {
  if (pages <= 1) return "";
  string html = "<nav class=\"pager\" aria-label=\"Pages of this list\"><p>Page " + Num(page) +
                " of " + Num(pages) + ":";
  auto add = [&](int to, const string& text) {
    html += " <a href=\"" + HtmlEscape(href(to)) + "\"" +
            (to == page ? " aria-current=\"page\"" : "") + ">" + text + "</a>";
  };
  if (page > 1) add(1, "first"), add(page - 1, "previous");
  // At most two numbers on either side of the page, so the pager stays short on a large pool. Page
  // 5 of 9 gives first, previous, 3 4 5 6 7, next, last; page 1 gives 1 2 3, next, last.
  for (int to = std::max(1, page - 2); to <= std::min(pages, page + 2); ++to) add(to, Num(to));
  if (page < pages) add(page + 1, "next"), add(pages, "last");
  return html + "</p></nav>\n";
}

// Makes text fit for one part of an address or one query value: a slash or an ampersand is encoded
// too, so a whole address must not be passed. "Pat [141]" becomes "Pat%20%5B141%5D".
string UrlEncode(std::string_view text) {
  static const char kDigits[] = "0123456789ABCDEF";
  string out;
  // Unsigned, because std::isalnum is undefined for negative values other than EOF and a shifted
  // negative value would index outside the digits. UTF-8 text is encoded byte by byte.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '.' || c == '-' || c == '_') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kDigits[c >> 4];
      out += kDigits[c & 15];
    }
  }
  return out;
}

// Both kinds of quotes are replaced, so the result fits in an attribute value as well as between
// tags. Applying it twice shows the entities themselves: "&" becomes "&amp;" and then "&amp;amp;".
// Other bytes, UTF-8 included, pass unchanged.
string HtmlEscape(std::string_view text) {
  string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// Entries count from 0 in the code and from 1 for readers: entry 0 is "entry-1.html".
string EntryPageName(int entry) { return "entry-" + std::to_string(entry + 1) + ".html"; }

// One function serves both orders. The standings come in the order of max possible; for the order
// by score just the row index and the rank shown are looked up through a second list, so the rows
// are never moved.
string StandingsPage(const PoolView& view, const PageContext& ctx, StandingsSort sort, int page) {
  const bool by_score = sort == StandingsSort::kScore;
  // The pager builds its links from this name, so turning the page keeps the chosen order.
  const char* first = by_score ? kStandingsByScorePage : kStandingsPage;
  string body = "<h1>Standings</h1>\n";
  if (view.recorded_games > 0) {
    // Games recorded one by one count before their round is whole.
    body += "<p>After " + Num(static_cast<long>(view.results.size())) + " of " + Num(kGames) +
            " games: results as of " + view.ResultsWords() + ".</p>\n";
  } else if (view.results_through > 0) {
    body += "<p>After " + Num(view.results_through) + " of 6 rounds.</p>\n";
  } else {
    body += "<p>No results yet.</p>\n";
  }
  if (!view.weights)
    body += Notice("No points per round: " + HtmlEscape(view.weights_reason), true);
  // Without rows there is no table or outlook to show, but the brackets that wait still are, so
  // someone who has just sent one finds it.
  if (view.standings.empty()) {
    string reason =
        view.standings_reason.empty() ? "There are no entries yet." : view.standings_reason;
    body += Notice("No standings: " + HtmlEscape(reason), true) + Waiting(view);
    return Layout(view, ctx, "Standings", kStandingsPage, body);
  }
  body += WinnerNotice(view, ctx);
  body += "<p class=\"meta\">" + OutlookLine(view.outlook) + "</p>\n";
  body += OutlookUpdating(view);
  body += EndingsLink(view, ctx);
  // After the final both orders are one: max possible is the score.
  const bool reorder = by_score && !view.Over();
  std::vector<std::pair<int, int>> computed;
  // The view normally brings the order along; it is worked out here only when its size does not
  // match the standings. Each pair holds a row's index in the standings and its rank by score.
  if (reorder && view.by_score.size() != view.standings.size())
    computed = StandingsByScore(view.standings);
  // A reference to whichever list is in use, so a large order is not copied. `computed` is
  // declared outside the branch so that it outlives this reference.
  const auto& score_order = computed.empty() ? view.by_score : computed;
  const int pages = ListPages(view.standings.size());
  // A page number below 1 or past the end shows the nearest real page; PageRows counts on this.
  page = std::clamp(page, 1, pages);
  const auto [begin, end] = PageRows(view.standings.size(), page);
  // Once the final's points are recorded the tiebreaker has settled the order, so that wording
  // comes before the choice of sorting.
  const string order = view.Over() && view.final_points
                           ? "highest score first, ties on points ordered by the tiebreaker"
                       : by_score ? "highest score first, equal scores by max possible"
                                  : "highest max possible first, as the pool's report";
  body += "<p class=\"sort\">Sort by: <a href=\"" + ctx.root + kStandingsPage + "\"" +
          (by_score ? "" : " aria-current=\"true\"") + ">max possible</a> | <a href=\"" + ctx.root +
          kStandingsByScorePage + "\"" + (by_score ? " aria-current=\"true\"" : "") +
          ">points</a></p>\n";
  const string pager = Pager(ctx, first, page, pages);
  body += pager;
  // The class `money` marks a table with prize columns, which the stylesheet sets tighter on a
  // narrow screen.
  body += string("<div class=\"scroll\"><table class=\"standings") +
          (view.outlook.prizes ? " money" : "") + "\"><caption>Standings, " + order +
          "</caption><thead><tr>"
          "<th scope=\"col\" class=\"num\">Rank</th><th scope=\"col\">Player</th>"
          "<th scope=\"col\" class=\"num\">Score</th><th scope=\"col\" class=\"num wide\">Max "
          "possible</th>";
  for (int r = 1; r <= kRounds; ++r)
    body += "<th scope=\"col\" class=\"num wide\">R" + Num(r) + "</th>";
  body +=
      "<th scope=\"col\">Can win</th><th scope=\"col\" class=\"num\">Chance of "
      "first</th>" +
      PrizeColumnHeads(view) + "</tr></thead><tbody>\n";
  for (size_t n = begin; n < end; ++n) {
    // `n` is the place on the page's list; for the order by score it is first turned into an index
    // of the standings.
    const StandingsRow& row = view.standings[reorder ? score_order[n].first : n];
    const int rank = reorder ? score_order[n].second : row.rank;
    body += "<tr><td class=\"num\">" + Num(rank) + "</td><th scope=\"row\">";
    // A row can be linked only when its entry is in the list; otherwise the name stored in the
    // standings is shown as plain text.
    body += row.entry >= 0 && row.entry < static_cast<int>(view.entries.size())
                ? EntryLink(view, ctx, row.entry)
                : HtmlEscape(row.name);
    body += "</th><td class=\"num\">" + Num(row.score) + "</td><td class=\"num wide\">" +
            Num(row.max_possible) + "</td>";
    // One cell for each round's points, under the R1 to R6 heads above; they carry the class
    // `wide` like their heads, so a narrow screen drops both together.
    for (long p : row.per_round) body += "<td class=\"num wide\">" + Num(p) + "</td>";
    const EntryOutlook* o = OutlookOf(view, row.entry);
    Tristate can = o ? o->can_win : Tristate::kUnknown;
    body += string("<td") + (can == Tristate::kYes ? " class=\"yes\"" : "") + ">" + YesNo(can) +
            "</td>";
    // The prize cells and the prize heads are made from the same view, and the entry's outlook may
    // be null here.
    body += "<td class=\"num\">" + ChanceText(o) + "</td>" + PrizeColumnCells(view, o) + "</tr>\n";
  }
  body += "</tbody></table></div>\n" + pager;
  body += PrizeColumnsNote(view);
  body +=
      "<p class=\"meta wide-note\">On a narrow screen the max possible and the points of each "
      "round are "
      "left out; turn the phone or open the page on a wider screen to see them.</p>\n";
  body += Waiting(view);
  return Layout(view, ctx, "Standings", kStandingsPage, body);
}

string StandingsByScorePage(const PoolView& view, const PageContext& ctx) {
  return StandingsPage(view, ctx, StandingsSort::kScore);
}

// Rounds up, and counts an empty list as one page, so the clamp of a page number always has a
// valid range. With 500 to a page, 500 rows make 1 page and 501 make 2.
int ListPages(size_t rows) {
  return std::max(1, static_cast<int>((rows + kRowsPerPage - 1) / kRowsPerPage));
}

// The first page keeps its plain name, so links to it hold however long the list grows. Later ones
// put the number before the extension: "list.html" becomes "list-2.html".
string ListPageName(const char* first, int page) {
  const string name = first;
  if (page <= 1) return name;
  return name.substr(0, name.rfind('.')) + "-" + std::to_string(page) + ".html";
}

string ResultsPage(const PoolView& view, const PageContext& ctx) {
  string body = "<h1>Game results</h1>\n";
  // Without a field there are no teams to list, so the page says why and ends.
  if (view.field.empty()) {
    body += Notice("No field: " + HtmlEscape(view.field_reason), true);
    return Layout(view, ctx, "Results", kResultsPage, body);
  }
  if (view.results.empty()) body += "<p>No games have been played yet.</p>\n";
  // The whole rounds, then the round under way with the games recorded so far.
  const int last_round = view.results.empty() ? 0 : view.results.back().round;
  for (int r = 1; r <= last_round; ++r) {
    // Counted for each round, as the last one may be under way; the heading then says how far it
    // is, such as "(5 of 32 games)". A round with no game gets no table.
    int played = 0;
    for (const GameResult& g : view.results) played += g.round == r ? 1 : 0;
    if (played == 0) continue;
    const string so_far = played < GamesInRound(r)
                              ? " (" + Num(played) + " of " + Num(GamesInRound(r)) + " games)"
                              : "";
    body += "<h2>" + RoundName(r) + so_far +
            "</h2><div class=\"scroll\"><table><thead><tr>"
            "<th scope=\"col\" class=\"num\">Game</th><th scope=\"col\">Winner</th>"
            "<th scope=\"col\">Loser</th></tr></thead><tbody>\n";
    for (const GameResult& g : view.results) {
      if (g.round != r) continue;
      body += "<tr><td class=\"num\">" + Num(g.game) + "</td><td><strong>" + HtmlEscape(g.winner) +
              "</strong></td><td>" + HtmlEscape(g.loser) + "</td></tr>\n";
    }
    body += "</tbody></table></div>\n";
  }
  body += "<h2>The field</h2><div class=\"scroll\"><table><thead><tr><th scope=\"col\" class=\"num\">Line</th>"
          "<th scope=\"col\">Team</th></tr></thead><tbody>\n";
  for (size_t i = 0; i < view.field.size(); ++i) {
    body += "<tr><td class=\"num\">" + Num(static_cast<long>(i + 1)) + "</td><td>" +
            HtmlEscape(view.field[i]) + "</td></tr>\n";
  }
  body += "</tbody></table></div>\n";
  return Layout(view, ctx, "Results", kResultsPage, body);
}

// A problem with reading the entries is told even when some entries are there, and the list
// follows it.
string EntriesPage(const PoolView& view, const PageContext& ctx, int page) {
  string body = "<h1>Brackets</h1>\n";
  if (!view.entries_reason.empty()) body += Notice(HtmlEscape(view.entries_reason), true);
  if (view.entries.empty()) {
    body += "<p>There are no entries yet.</p>\n" + Waiting(view);
    return Layout(view, ctx, "Brackets", kEntriesPage, body);
  }
  const int pages = ListPages(view.entries.size());
  page = std::clamp(page, 1, pages);
  const auto [begin, end] = PageRows(view.entries.size(), page);
  const string pager = Pager(ctx, kEntriesPage, page, pages);
  body += pager +
          "<div class=\"scroll\"><table><thead><tr><th scope=\"col\" class=\"num\">Entry</th>"
          "<th scope=\"col\">Player</th><th scope=\"col\">Champion</th></tr></thead><tbody>\n";
  for (size_t i = begin; i < end; ++i) {
    // The number shown is the entry's place in the file from 1, the same one EntryPageName and the
    // anchors use.
    body += "<tr><td class=\"num\">" + Num(static_cast<long>(i + 1)) + "</td><td>" +
            EntryLink(view, ctx, static_cast<int>(i)) + "</td><td>" +
            HtmlEscape(view.entries[i].picks[kPicks - 1]) + "</td></tr>\n";
  }
  body += "</tbody></table></div>\n";
  // Without a page of its own, each bracket of the page is here.
  if (!ctx.entry_pages) {
    // The section ids are what EntryHref links to. Only the entries of this page are written out,
    // which is why that link has to name the right page as well as the anchor.
    for (size_t i = begin; i < end; ++i) {
      const Entry& e = view.entries[i];
      body += "<section id=\"entry-" + Num(static_cast<long>(i + 1)) + "\"><h2>Bracket of " +
              HtmlEscape(e.player) + "</h2>\n" + EntrySummary(view, static_cast<int>(i)) +
              PicksTable(e, false) + "</section>\n";
    }
  }
  body += pager + Waiting(view);
  return Layout(view, ctx, "Brackets", kEntriesPage, body);
}

// One-sided picture of the whole bracket, used by the form's check page and the receipt. `states`
// may be null: the picks are then drawn as open, with no marks. Its ids are fixed, so a page can
// hold just one of these.
string BracketSvg(const std::vector<std::string>& field, const std::array<std::string, kPicks>& picks,
                  const std::array<PickState, kPicks>* states, const string& label) {
  // Width 4 + 158 * 7 = 1110 and height 28 + 20 * 64 + 8 = 1316; the box around it scrolls.
  constexpr int kRow = 20, kCol = 158, kBox = 148, kTop = 28, kLeft = 4;
  const int width = kLeft + kCol * (kRounds + 1);
  const int height = kTop + kRow * kTeams + 8;
  string svg = "<svg width=\"" + Num(width) + "\" height=\"" +
               Num(height) + "\" viewBox=\"0 0 " + Num(width) + " " + Num(height) +
               "\" role=\"img\" aria-labelledby=\"bracket-title\" font-family=\"system-ui,sans-serif\" font-size=\"12\">"
               "<title id=\"bracket-title\">" + HtmlEscape(label) + "</title>"
               "<defs><pattern id=\"hatch\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\" "
               "patternTransform=\"rotate(45)\"><rect width=\"6\" height=\"6\" fill=\"#fdf2f0\"/>"
               "<line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"6\" stroke=\"#e8a597\" stroke-width=\"2\"/></pattern></defs>"
               "<style>.b{fill:#fff;stroke:#b1b4b6}.right .b{fill:#e6f3ec;stroke:#00703c;stroke-width:2.5}"
               ".wrong .b{fill:url(#hatch);stroke:#d4351c;stroke-dasharray:4 2}.wrong text{text-decoration:line-through}"
               ".right text{font-weight:700}.l{stroke:#6f777b;fill:none}.h{font-weight:700;font-size:12px}</style>";
  const char* heads[] = {"Field", "Round 1", "Round 2", "Last 16", "Last 8", "Semi-final", "Final"};
  for (int c = 0; c <= kRounds; ++c) {
    svg += "<text class=\"h\" x=\"" + Num(kLeft + c * kCol + 4) + "\" y=\"16\">" + heads[c] + "</text>";
  }
  // A game of round r sits in the middle of the 2^r field lines that lead to it, so each box is
  // level with the midpoint of its two feeders.
  auto center = [&](int round, int game) {  // round 0: a field line
    const int span = 1 << round;
    return kTop + kRow * ((game - 1) * span) + kRow * span / 2;
  };
  auto box = [&](int round, int game, const string& text, PickState state) {
    const int x = kLeft + round * kCol;
    const int y = center(round, game) - 8;
    const char* cls = PickStatusWord(state);
    string mark = state == PickState::kRight ? "\xE2\x9C\x93 " : state == PickState::kWrong ? "\xE2\x9C\x97 " : "";
    string out = string("<g class=\"") + cls + "\"><rect class=\"b\" x=\"" + Num(x) + "\" y=\"" + Num(y) +
                 "\" width=\"" + Num(kBox) + "\" height=\"17\" rx=\"2\"/><text x=\"" + Num(x + 4) +
                 "\" y=\"" + Num(y + 13) + "\">" + HtmlEscape(mark + text) + "</text>";
    // Field lines are not picks, so they get no tooltip with a status.
    if (round > 0) {
      out += "<title>" + HtmlEscape(text) + " (" + cls + ")</title>";
    }
    return out + "</g>";
  };
  for (int t = 1; t <= kTeams; ++t) {
    string name = t <= static_cast<int>(field.size()) ? field[t - 1] : "";
    svg += box(0, t, name, PickState::kOpen);
  }
  for (int r = 1; r <= kRounds; ++r) {
    for (int g = 1; g <= GamesInRound(r); ++g) {
      // The lines run from the right edge of the round before to the left edge of this one and
      // turn in the middle of that gap.
      const int xa = kLeft + (r - 1) * kCol + kBox, xb = kLeft + r * kCol;
      const int ya = center(r - 1, 2 * g - 1), yb = center(r - 1, 2 * g), y = center(r, g);
      const int xm = (xa + xb) / 2;
      svg += "<path class=\"l\" d=\"M" + Num(xa) + " " + Num(ya) + "H" + Num(xm) + "V" + Num(yb) + "H" +
             Num(xa) + "M" + Num(xm) + " " + Num(y) + "H" + Num(xb) + "\"/>";
      const int i = PickIndex(r, g);
      svg += box(r, g, picks[i], states ? (*states)[i] : PickState::kOpen);
    }
  }
  return svg + "</svg>";
}

// `entry` must be a valid index of `view.entries`: it is used here without a check.
string EntryPage(const PoolView& view, int entry, const PageContext& ctx) {
  const Entry& e = view.entries[entry];
  string body = "<h1>Bracket of " + HtmlEscape(e.player) + "</h1>\n" + EntrySummary(view, entry) +
                EntryNeeds(view, entry);
  body +=
      "<p class=\"legend\">Picks: <span class=\"right\">\xE2\x9C\x93 right (bold, solid box)</span>"
      "<span class=\"wrong\">\xE2\x9C\x97 wrong (struck out, hatched)</span><span>still open "
      "(plain)</span></p>\n";
  // The wide and the phone picture are both in the page, and the stylesheet shows one of them. The
  // tabindex of 0 lets the scrolling box be reached and moved with the keyboard.
  body +=
      "<div class=\"bracket bracket-wide\" tabindex=\"0\" aria-label=\"Bracket picture, "
      "scrolls\">" +
      TwoSidedBracketSvg(view.field, e.picks, e.state, "Bracket of " + e.player) + "</div>\n";
  body += PhoneBracket(view.field, e.picks, e.state, "Bracket of " + e.player);
  body += PicksTable(e, true);
  // No menu entry stands for a single bracket, so none is marked.
  return Layout(view, ctx, "Bracket of " + e.player, "", body);
}

string OutlookPage(const PoolView& view, const PageContext& ctx, int page) {
  const Outlook& o = view.outlook;
  string body = "<h1>Who can still win</h1>\n";
  // While there is nothing computed the page is just a notice, drawn as a warning when there is a
  // reason for having no outlook.
  if (o.computing || !o.reason.empty()) {
    body += Notice(OutlookStatus(o), !o.reason.empty());
    return Layout(view, ctx, "Who can win", kOutlookPage, body);
  }
  body += "<h2>" + OutlookAsOf(o) + "</h2>\n" + OutlookUpdating(view);
  // Once the pool is decided, method and model no longer matter, so the winners and the summary
  // take their place.
  if (o.decided) {
    body += WinnerNotice(view, ctx) + "<p>" + HtmlEscape(o.summary) + "</p>\n";
  } else {
    body += "<dl class=\"summary\"><dt>Method</dt><dd>" + HtmlEscape(o.method) +
            "</dd><dt>Model</dt><dd>" + HtmlEscape(o.model) + "</dd><dt>Games</dt><dd>" +
            HtmlEscape(GamesLeftWords(o.games_left)) + "</dd>";
    if (!o.computed_at.empty())
      body += "<dt>Computed at</dt><dd>" + HtmlEscape(o.computed_at) + "</dd>";
    body += "</dl>\n";
  }
  // A page of entries by chance, and the rooting guide for the same entries.
  const std::vector<int> order = ByChance(o.entries);
  const int pages = ListPages(order.size());
  page = std::clamp(page, 1, pages);
  const auto [begin, end] = PageRows(order.size(), page);
  const string pager = Pager(ctx, kOutlookPage, page, pages);
  // The range is in positions of the order by chance; the table sorts the same list again and so
  // shows the same entries as the guide below.
  body += pager + OutlookChancesTable(view, ctx, begin, end);
  if (ctx.with_form && !o.decided)  // the live site: its what-if page computes
    body += "<p><a href=\"" + ctx.root + kWhatIfPage +
            "\">What if? Choose the winners of games left and see the chances</a></p>\n";
  if (!o.rooting.empty()) {
    body +=
        "<h2>Rooting guide for the next round</h2><p>Each entry's chance of finishing first if one "
        "team "
        "or the other wins the game.</p>\n";
    for (const RootingGame& g : o.rooting) {
      body += "<div class=\"scroll\"><table><caption>Round " + Num(g.round) + ", game " +
              Num(g.game) + ": " + HtmlEscape(g.team_a) + " v " + HtmlEscape(g.team_b) +
              "</caption><thead><tr><th scope=\"col\">Player</th>"
              "<th scope=\"col\" class=\"num\">If " +
              HtmlEscape(g.team_a) +
              " wins</th>"
              "<th scope=\"col\" class=\"num\">If " +
              HtmlEscape(g.team_b) +
              " wins</th><th scope=\"col\">Root for</th>"
              "</tr></thead><tbody>\n";
      // The same positions as in the table above, so the guide covers the players on this page, in
      // the same order.
      for (size_t n = begin; n < end; ++n) {
        // A position is first turned into an entry number, then into that entry's row, because the
        // guide's rows are in entry order and not by chance.
        const RootingGame::Row* found = RootingRow(g, o.entries[order[n]].entry);
        if (!found) continue;
        const RootingGame::Row& row = *found;
        // Neither team marked means the game makes no difference to whom to root for, shown as
        // "either".
        string pick = row.root == RootFor::kFirstTeam    ? HtmlEscape(g.team_a)
                      : row.root == RootFor::kSecondTeam ? HtmlEscape(g.team_b)
                                                         : "either";
        body += "<tr><th scope=\"row\">" + HtmlEscape(EntryName(view, row.entry)) +
                "</th><td class=\"num\">" + Percent(row.if_a) + "</td><td class=\"num\">" +
                Percent(row.if_b) + "</td><td>" + pick + "</td></tr>\n";
      }
      body += "</tbody></table></div>\n";
    }
  }
  body += pager;
  return Layout(view, ctx, "Who can win", kOutlookPage, body);
}

string OutlookChancesTable(const PoolView& view, const PageContext& ctx, size_t begin,
                           size_t end) {
  const Outlook& o = view.outlook;
  const std::vector<int> order = ByChance(o.entries);
  // Lets a caller pass any large `end` to get the rest of the list; a `begin` beyond the list
  // gives a table without rows.
  end = std::min(end, order.size());
  string body =
      "<div class=\"scroll\"><table" + string(o.prizes ? " class=\"money\"" : "") +
      "><caption>Each entry's chances, highest chance of first "
      "first</caption><thead><tr>"
      "<th scope=\"col\">Player</th><th scope=\"col\">Can win</th><th scope=\"col\" "
      "class=\"num\">Chance of first</th>" +
      PrizeColumnHeads(view) + "<th scope=\"col\">Wins with these champions</th></tr></thead><tbody>\n";
  for (size_t n = begin; n < end; ++n) {
    const EntryOutlook& e = o.entries[order[n]];
    // The champions with which the entry still wins, escaped one by one and joined. After the
    // final the column says "won" or "none" instead.
    string champions;
    for (const string& c : e.champions)
      champions += (champions.empty() ? "" : ", ") + HtmlEscape(c);
    body += "<tr><th scope=\"row\">" + EntryLink(view, ctx, e.entry) + "</th><td" +
            (e.can_win == Tristate::kYes ? " class=\"yes\"" : "") + ">" + YesNo(e.can_win) +
            "</td><td class=\"num\">" + ChanceText(&e) + "</td>" + PrizeColumnCells(view, &e) + "<td>" +
            (o.decided           ? string(e.can_win == Tristate::kYes ? "won" : "none")
             : champions.empty() ? string("none")
                                 : champions) +
            "</td></tr>\n";
  }
  return body + "</tbody></table></div>\n" + PrizeColumnsNote(view);
}

// For pages outside the menu: none of its entries is marked. `body` must be finished HTML, and
// `script` runs after it.
string SitePage(const PoolView& view, const PageContext& ctx, const string& title,
                const string& body, const string& script) {
  return Layout(view, ctx, title, "", body, script);
}

// One page of the form by `form.step`: 0 asks for name and tiebreaker, 1 to 6 are the rounds, and
// above that is the check before sending. The browser holds the whole state: picks travel in
// hidden fields or radios from page to page, and each button posts them back.
string FormPage(const PoolView& view, const FormState& form, const PageContext& ctx) {
  string body;
  const bool details = form.step == 0, check = form.step > kRounds;
  string heading = details ? (form.replacing ? "Replace your bracket" : "Enter your bracket")
                   : check ? "Check your bracket"
                           : RoundName(form.step);
  // The errors come first, ahead of the heading, because the page opens at its top.
  body += ErrorSummary(form.errors);
  // Without script a step a round; with it the round's page takes the rest.
  const int with_script = details ? 1 : check ? 3 : 2;
  // The text counts the steps without script: 8 pages, from 1. The script replaces it with
  // `data-script`, where the rounds are a single step out of 3.
  body += "<p class=\"meta\" id=\"step\" data-script=\"Step " + Num(with_script) + " of 3\">Step " +
          Num(form.step + 1) + " of 8</p>\n";
  body += "<h1>" + heading + "</h1>\n";
  if (!form.closes.empty()) body += "<p>" + HtmlEscape(form.closes) + "</p>\n";
  // With a token the form posts to an address of its own, so the server can tell whose bracket is
  // meant.
  const string action = ctx.root + kFormPage + (form.token.empty() ? "" : "/" + form.token);
  // `data-round` tells the script where the editable rounds begin. It goes on only for 1 to 6, so
  // on the first and the check page it does no more than rewrite the step text.
  body += "<form id=\"bracket-form\" method=\"post\" action=\"" + HtmlEscape(action) +
          "\" novalidate data-round=\"" + Num(form.step) + "\" accept-charset=\"utf-8\">\n";
  // Tells the server which page the answer comes from.
  body += Hidden("stage", Num(form.step));
  // The rounds before the step ride along hidden; on the first and the last
  // page, all of them.
  const int carried = details || check ? kRounds : form.step - 1;
  for (int r = 1; r <= carried; ++r) {
    for (int g = 1; g <= GamesInRound(r); ++g) {
      int pick = form.bracket.at(r, g);
      // A pick not made is negative and is simply not sent.
      if (pick >= 0) body += Hidden(PickField(r, g), Num(pick));
    }
  }
  if (details) {
    body += TextField("name", "Your name", "First and last name, as the pool should show it.", form.name,
                      form.errors, "type=\"text\" autocomplete=\"name\" spellcheck=\"false\" maxlength=\"126\"");
    body += TextField("tiebreaker", "Tiebreaker",
                      "The total number of points in the championship game, for example 141.",
                      form.tiebreaker, form.errors,
                      "type=\"text\" inputmode=\"numeric\" class=\"short\" autocomplete=\"off\" maxlength=\"5\"");
    // The passcode field is given an empty value whatever was typed, so a passcode is not written
    // back into the page.
    if (form.ask_passcode) {
      body += TextField("passcode", "Pool passcode", "The passcode the pool manager gave you.", "", form.errors,
                        "type=\"password\" autocomplete=\"off\"");
    }
    body += "<button type=\"submit\" id=\"continue\">Continue</button>\n</form>\n";
    return Layout(view, ctx, heading, kFormPage, body, kFormScript);
  }
  if (check) {
    // The page came back because the same player line is already known. The plain send button at
    // the bottom is then left out, so sending again is a deliberate choice, and the id "send"
    // stays unique.
    if (form.already_in_pool) {
      // The question goes first: the page comes back scrolled to the top.
      // Send again with value 2 to send it anyway; any other button goes back.
      body += Notice("Already in the pool: a bracket with the player line " +
                         HtmlEscape(PlayerLine(form.name, form.tiebreaker)) +
                         " is in the pool or waiting to be added. Send anyway?",
                     true) +
              "<p><button type=\"submit\" name=\"send\" value=\"2\" id=\"send\">Send anyway</button>"
              "<button type=\"submit\" class=\"secondary\" name=\"goto\" value=\"0\" id=\"rename\">Change my "
              "name</button></p>\n";
    }
    body += "<dl class=\"summary\"><dt>Name</dt><dd>" + HtmlEscape(form.name) + "</dd><dt>Tiebreaker</dt><dd>" +
            HtmlEscape(form.tiebreaker) + "</dd><dt>Player line</dt><dd>" +
            HtmlEscape(PlayerLine(form.name, form.tiebreaker)) + "</dd><dt>Champion</dt><dd>" +
            HtmlEscape(TeamName(view, form.bracket.at(kRounds, 1))) + "</dd></dl>\n";
    // Turns the picks from team numbers into names, the form in which BracketSvg takes them.
    std::array<string, kPicks> names = PickNames(form.bracket, view.field);
    body += "<div class=\"bracket\" tabindex=\"0\" aria-label=\"Bracket picture, scrolls\">" +
            BracketSvg(view.field, names, nullptr, "Your bracket") + "</div>\n";
    body += "<p>Change a round (your later picks stay where they still can):</p><p>";
    // Each button sends the form with the round to go back to; the hidden picks travel with it, so
    // nothing chosen is lost.
    for (int r = 1; r <= kRounds; ++r) {
      body += "<button type=\"submit\" class=\"secondary\" name=\"goto\" value=\"" + Num(r) + "\" id=\"goto" +
              Num(r) + "\">Round " + Num(r) + "</button>";
    }
    body += "<button type=\"submit\" class=\"secondary\" name=\"goto\" value=\"0\" id=\"goto0\">Name and "
            "tiebreaker</button></p>\n";
    if (!form.already_in_pool)
      body += "<button type=\"submit\" name=\"send\" value=\"1\" id=\"send\">Send my bracket</button>\n";
    body += "</form>\n";
    return Layout(view, ctx, heading, kFormPage, body, kFormScript);
  }
  // The step's round: a choice between the two teams of each game.
  const int r = form.step;
  body += "<p>Choose the winner of each game.</p>\n<div class=\"games\">\n";
  for (int g = 1; g <= GamesInRound(r); ++g) body += GameChoice(view, form, r, g);
  body += "</div>\n";
  // The later rounds, shown and filled by the script; without it they carry
  // the picks made before, and the server keeps those still possible.
  for (int lr = r + 1; lr <= kRounds; ++lr) {
    // Hidden until the script shows it, for without the script the teams here could not follow the
    // choices made above. Being hidden does not stop a checked radio from being sent, so earlier
    // picks survive.
    body += "<section class=\"later\" hidden><h2>" + RoundName(lr) + "</h2><div class=\"games\">\n";
    for (int g = 1; g <= GamesInRound(lr); ++g) body += GameChoice(view, form, lr, g);
    body += "</div></section>\n";
  }
  // The script's store of team labels by number: it copies the inner HTML of these spans into the
  // later games, so they look the same as those the server wrote.
  body += "<div id=\"teams\" hidden>";
  for (int i = 0; i < static_cast<int>(view.field.size()); ++i) {
    body += "<span data-i=\"" + Num(i) + "\">" + TeamLabel(view, i) + "</span>";
  }
  body += "</div>\n<button type=\"submit\" id=\"continue\">Continue</button>\n</form>\n";
  return Layout(view, ctx, heading, kFormPage, body, kFormScript);
}

// `reason` is plain text and escaped here. The form's menu entry stays marked, as this page
// answers in its place.
string ClosedPage(const PoolView& view, const string& reason, const PageContext& ctx) {
  string body = "<h1>Entries are closed</h1>\n" + Notice(HtmlEscape(reason)) +
                "<p>You can still follow the pool: see the <a href=\"" + ctx.root + kStandingsPage +
                "\">standings</a>.</p>\n";
  return Layout(view, ctx, "Entries are closed", kFormPage, body);
}

// Answers a form sent a second time; `receipt` is the address of the page for the first sending.
string SentPage(const PoolView& view, const string& receipt, const PageContext& ctx) {
  string body = "<h1>Bracket sent</h1>\n<p>This bracket has already been sent, so nothing was sent "
                "again.</p>\n<p class=\"actions\"><a href=\"" + HtmlEscape(receipt) +
                "\" id=\"receipt\">See your receipt</a></p>\n<p class=\"actions\"><a href=\"" + ctx.root +
                kFormPage + "\">Enter another bracket</a></p>\n";
  return Layout(view, ctx, "Bracket sent", kFormPage, body);
}

// The parts depend on the receipt: the waiting notice, the closing time, the private link, the
// replace button and the note are each left out when not given.
string ReceiptPage(const PoolView& view, const Receipt& receipt, const PageContext& ctx) {
  string body = "<div class=\"notice\" role=\"status\"><h1>Your bracket is in</h1>";
  if (receipt.waiting) body += "<p>It is waiting for the pool manager to add it to the pool.</p>";
  body += "</div>\n";
  body += "<dl class=\"summary\"><dt>Player line</dt><dd>" + HtmlEscape(receipt.player_line) +
          "</dd><dt>Champion</dt><dd>" + HtmlEscape(receipt.picks[kPicks - 1]) + "</dd></dl>\n";
  if (!receipt.closes.empty()) body += "<p>" + HtmlEscape(receipt.closes) + "</p>\n";
  if (!receipt.private_link.empty()) {
    // The text shows the whole address when the site's own is known, so that it can be copied by
    // hand; the link itself goes through `ctx.root`.
    const string whole = receipt.site.empty() ? receipt.private_link : receipt.site + receipt.private_link;
    body += "<h2>Your private link</h2><p>Copy this link and keep it to yourself: with it you can come back "
            "and replace your bracket until entries close, as long as the manager has not added it to the "
            "pool.</p><p class=\"private\"><a id=\"private-link\" href=\"" + ctx.root +
            HtmlEscape(receipt.private_link) + "\">" + HtmlEscape(whole) + "</a></p>\n";
  }
  if (receipt.can_replace) {
    // A POST to the private link itself with "edit" set, so the button works without script and
    // needs no other field.
    body += "<form method=\"post\" action=\"" + ctx.root + HtmlEscape(receipt.private_link) +
            "\"><button type=\"submit\" class=\"secondary\" name=\"edit\" value=\"1\" id=\"replace\">Replace my "
            "bracket</button></form>\n";
  }
  if (!receipt.note.empty()) body += Notice(HtmlEscape(receipt.note));
  // No states are passed: a bracket just sent is shown without right or wrong marks.
  body += "<h2>Your bracket</h2><div class=\"bracket\" tabindex=\"0\" aria-label=\"Bracket picture, scrolls\">" +
          BracketSvg(view.field, receipt.picks, nullptr, "Bracket of " + receipt.player_line) + "</div>\n";
  return Layout(view, ctx, "Your bracket is in", kFormPage, body);
}

// Uses an empty view, so a message can be shown when no pool could be read. Both texts are plain
// and are escaped here.
string MessagePage(const string& title, const string& text, const PageContext& ctx) {
  PoolView empty;
  return Layout(empty, ctx, title, "", "<h1>" + HtmlEscape(title) + "</h1>\n<p>" + HtmlEscape(text) + "</p>\n");
}

// The pieces of every page, for the pages kept in files of their own.
string PageLayout(const PoolView& view, const PageContext& ctx, const string& title,
                  const string& current, const string& body) {
  // Passes no script, so pages that need one go through SitePage instead.
  return Layout(view, ctx, title, current, body);
}
// These wrappers exist because the functions they call are in the unnamed namespace above and
// cannot be reached from other files. They follow the same rules: HTML in, HTML out.
string PageNotice(const string& html, bool warn) { return Notice(html, warn); }
string PagePercent(double chance) { return Percent(chance); }
string PageEntryLink(const PoolView& view, const PageContext& ctx, int entry) {
  return EntryLink(view, ctx, entry);
}
// An unknown round gives an empty string here too.
string PageRoundName(int round) { return RoundName(round); }

}  // namespace web

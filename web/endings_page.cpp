/*
 * Works out how a pool can still end and turns that into HTML. ReadEndings reads the pool's
 * directory and yields either a result or the reason there is none; FillEndings lays that into the
 * view's outlook, from which EndingsPage and EndingsLink write their text. EntryNeeds stands apart
 * and draws on the rooting guide of the same outlook. Outcomes are zero-based indexes that gain
 * one when shown, and prize amounts stay whole hundredths until HundredthsText writes them.
 */
#include "web/endings_page.h"

#include <algorithm>
#include <cmath>

#include "pool/decided_games.h"
#include "pool/pool_files.h"
#include "web/page_parts.h"
#include "web/prize_columns.h"

namespace web {
namespace {

using std::string;

string Num(long long n) { return std::to_string(n); }

string RankText(const EndingPlace& p) { return Num(p.rank) + (p.tied ? "=" : ""); }

// The anchor of an outcome, counted from 1: index 0 gives "outcome-1". The sections and the links
// to them both build it here, so they cannot drift apart.
string OutcomeId(size_t e) { return "outcome-" + Num(static_cast<long long>(e + 1)); }

string OutcomesWords(size_t n) {
  return Num(static_cast<long long>(n)) + (n == 1 ? " outcome" : " outcomes");
}

// Sums the place amounts and names the places that pay. Amounts of 200, 100 and 0 give "Prizes:
// 3.00 in all (place 1 2.00, place 2 1.00)."; a place that pays nothing is left out but still
// counts in the numbering.
string PrizesText(const EndingsResult& r) {
  if (!r.prizes)
    return string("No prizes are set for this pool: the top ") + Num(r.top_places) +
           " places only.";
  Cents all = 0;
  string places;
  for (size_t k = 0; k < r.place_amounts.size(); ++k) {
    if (r.place_amounts[k] <= 0) continue;
    all += r.place_amounts[k];
    places += (places.empty() ? "" : ", ") + string("place ") + Num(static_cast<long long>(k + 1)) +
              " " + HundredthsText(r.place_amounts[k]);
  }
  return "Prizes: " + HundredthsText(all) + " in all" +
         (places.empty() ? "" : " (" + places + ")") + ".";
}

}  // namespace

// Each check that fails returns at once with its reason, so the entries are not read until the
// results, the number of games left and the prizes have passed. On return either `result` is set
// or `reason` is not empty, never both.
SiteEndings ReadEndings(const string& dir, unsigned threads) {
  SiteEndings out;
  const DecidedResults decided = ReadDecidedResults(dir);
  const WeightsRead weights = ReadWeights(dir);
  // Endings worked out from half-read results or points would be wrong, so one failed read is
  // enough to stop.
  if (decided.RoundsFailed() || decided.FilesFailed() ||
      weights.status != WeightsRead::Status::kComplete) {
    out.reason = "The pool's results or points could not be read.";
    return out;
  }
  EndingsPool pool;
  pool.results = decided.results;
  pool.through_round = decided.rounds.through_round;
  pool.decided = decided.decided;
  pool.weights = weights.weights;
  pool.final_points = decided.final_points;
  const size_t left = EndingsGamesLeft(pool).size();
  if (left == 0) {
    out.reason = "No game is left.";
    return out;
  }
  // Each game left doubles the ways to go through: 7 games give 128, 10 would give 1024.
  if (left > kEndingsMaxGamesLeft) {
    out.reason = Num(static_cast<long long>(left)) +
                 " games are left; every way the games can go is shown when at most " +
                 Num(kEndingsMaxGamesLeft) + " are left.";
    return out;
  }
  const SitePrizes prizes = ReadSitePrizes(dir);
  if (!prizes.problem.empty()) {
    out.reason = prizes.problem;
    return out;
  }
  StandingsPass pass;
  pool.entries = ReadKeptEntries(dir, pass);
  if (pass.open_code != 0 || pass.io || pass.short_entry) {
    out.reason = "The entries could not be read.";
    return out;
  }
  // The result is handed over only when ComputeEndings gives back an empty reason; otherwise it is
  // discarded here. A pool without a prize plan passes a null plan.
  auto result = std::make_shared<EndingsResult>();
  out.reason = ComputeEndings(pool, prizes.plan ? &*prizes.plan : nullptr, threads, result.get());
  if (out.reason.empty()) out.result = std::move(result);
  return out;
}

// Places and wins refer to entries by their index in the view, so a result for another number of
// entries is refused with a reason instead of being shown against the wrong names. The old endings
// are cleared first, so a refused or missing result leaves none behind.
void FillEndings(PoolView& view, const SiteEndings& endings) {
  Outlook& o = view.outlook;
  o.endings.reset();
  o.endings_reason = endings.reason;
  if (endings.result && endings.result->wins.size() == view.entries.size())
    o.endings = endings.result;
  else if (endings.result)
    o.endings_reason = "The pool changed while they were computed.";
}

// Tests the stored endings alone, so the link goes away whenever the page would have only a notice
// to show.
string EndingsLink(const PoolView& view, const PageContext& ctx) {
  const auto& r = view.outlook.endings;
  if (!r) return "";
  return "<p class=\"endings-link\"><a href=\"" + ctx.root + kEndingsPage +
         "\">Every way the last " +
         (r->games.size() == 1 ? string("game")
                               : Num(static_cast<long long>(r->games.size())) + " games") +
         " can go</a>: " + OutcomesWords(r->endings.size()) + ", the top places" +
         (r->prizes ? " and the prizes" : "") + " in each.</p>\n";
}

string EndingsPage(const PoolView& view, const PageContext& ctx) {
  const char* title = "Every way it can end";
  string body = string("<h1>") + title + "</h1>\n";
  const auto& shown = view.outlook.endings;
  if (!shown) {
    // The order matters: while the outlook is being computed, that is said first, whatever else is
    // set. Only the last choice is escaped, because the others are fixed text.
    const string reason =
        view.outlook.computing
            ? string("They are being computed; this page shows them once they are done.")
        : view.outlook.decided                ? string("No game is left: the standings are final.")
        : view.outlook.endings_reason.empty() ? string("There are none to show.")
                                              : HtmlEscape(view.outlook.endings_reason);
    body += PageNotice(reason, !view.outlook.computing);
    return PageLayout(view, ctx, title, kEndingsPage, body);
  }
  const EndingsResult& r = *shown;
  const size_t m = r.games.size();
  body += "<p>" + (m == 1 ? string("1 game is") : Num(static_cast<long long>(m)) + " games are") +
          " left: " + OutcomesWords(r.endings.size()) + ", grouped by champion. " +
          HtmlEscape(PrizesText(r)) +
          " A rank marked = is tied; tied entries share the prizes of the places they take.</p>\n";
  if (!view.outlook.as_of.empty())
    body += "<p class=\"meta\">As of " + HtmlEscape(view.outlook.as_of) + ".</p>\n";
  // The champions first, each a link to its outcomes.
  string champions;
  for (size_t e = 0; e < r.endings.size(); ++e) {
    // An outcome with the same champion as the one before belongs to a group already listed. This
    // relies on the outcomes of a champion standing next to each other; were they scattered, the
    // champion would be listed once for each run.
    if (e > 0 && r.endings[e - 1].champion == r.endings[e].champion) continue;
    // Length of the run that starts at e. With champions A, A, B it is 2 at e = 0 and 1 at e = 2,
    // and each link leads to the first outcome of its run.
    size_t n = 0;
    while (e + n < r.endings.size() && r.endings[e + n].champion == r.endings[e].champion) ++n;
    champions += "<li><a href=\"#" + OutcomeId(e) + "\">" +
                 HtmlEscape(r.endings[e].champion.str()) + "</a> (" + OutcomesWords(n) + ")</li>";
  }
  body += "<nav aria-label=\"Champions\"><p>Champions:</p><ul class=\"champions\">" + champions +
          "</ul><p><a href=\"#by-entry\">The outcomes each entry wins in</a></p></nav>\n";
  for (size_t e = 0; e < r.endings.size(); ++e) {
    const Ending& ending = r.endings[e];
    if (e == 0 || !(r.endings[e - 1].champion == ending.champion))
      body += "<h2>Champion " + HtmlEscape(ending.champion.str()) + "</h2>\n";
    // winners[j] is the winner of games[j], so the two lists must have the same order and length.
    string winners;
    for (size_t j = 0; j < m; ++j)
      winners += (j ? ", " : "") + GameText(r.games[j]) + " " + HtmlEscape(ending.winners[j].str());
    body += "<section class=\"ending\" id=\"" + OutcomeId(e) + "\"><h3>Outcome " +
            Num(static_cast<long long>(e + 1)) + "</h3><p class=\"winners\">" + winners + "</p>\n";
    body +=
        "<table><thead><tr><th scope=\"col\" class=\"num\">Rank</th><th scope=\"col\">Entry</th>"
        "<th scope=\"col\" class=\"num\">Points</th>";
    if (r.prizes) body += "<th scope=\"col\" class=\"num\">Wins</th>";
    body += "</tr></thead><tbody>\n";
    for (const EndingPlace& p : ending.places) {
      body += "<tr><td class=\"num\">" + RankText(p) + "</td><th scope=\"row\">" +
              PageEntryLink(view, ctx, static_cast<int>(p.entry)) + "</th><td class=\"num\">" +
              Num(p.points) + "</td>";
      if (r.prizes) body += "<td class=\"num\">" + HundredthsText(p.wins) + "</td>";
      body += "</tr>\n";
    }
    body += "</tbody></table></section>\n";
  }
  body += string("<h2 id=\"by-entry\">The outcomes each entry wins in</h2>\n<p>") +
          (r.prizes ? "The outcomes in which the entry wins a prize, and how much."
                    : "The outcomes in which the entry comes first, alone or tied.") +
          "</p>\n<div class=\"scroll\"><table><thead><tr><th scope=\"col\">Entry</th>"
          "<th scope=\"col\" class=\"num\">Outcomes</th><th scope=\"col\">Which</th>";
  if (r.prizes) body += "<th scope=\"col\" class=\"num\">Wins</th>";
  body += "</tr></thead><tbody>\n";
  // wins is indexed by entry, so an entry that wins in no outcome still gets its row, with 0 and
  // "none".
  for (size_t i = 0; i < r.wins.size(); ++i) {
    const std::vector<EndingWin>& wins = r.wins[i];
    string which;
    Cents least = 0, most = 0;
    for (size_t k = 0; k < wins.size(); ++k) {
      which += (k ? ", " : "") + string("<a href=\"#") + OutcomeId(wins[k].ending) + "\">" +
               Num(wins[k].ending + 1) + "</a>";
      // The first win sets `least`, since its starting 0 would otherwise beat every real amount.
      // Wins of 150 and 100 take it from 150 to 100 while `most` stays 150, shown below as "1.00
      // to 1.50"; when the two are equal a single amount is shown.
      least = k ? std::min(least, wins[k].amount) : wins[k].amount;
      most = std::max(most, wins[k].amount);
    }
    body += "<tr><th scope=\"row\">" + PageEntryLink(view, ctx, static_cast<int>(i)) +
            "</th><td class=\"num\">" + Num(static_cast<long long>(wins.size())) + "</td><td>" +
            (wins.empty() ? string("none") : which) + "</td>";
    if (r.prizes)
      body += "<td class=\"num\">" +
              (wins.empty()    ? string("&ndash;")
               : least == most ? HundredthsText(most)
                               : HundredthsText(least) + " to " + HundredthsText(most)) +
              "</td>";
    body += "</tr>\n";
  }
  body += "</tbody></table></div>\n";
  return PageLayout(view, ctx, title, kEndingsPage, body);
}

// Gathers the entry's row from each game of the guide, sorts by how far the game moves its chance,
// and lists the first few. The kept pointers lead into the view's own guide, which must not change
// meanwhile.
string EntryNeeds(const PoolView& view, int entry) {
  struct Need {
    const RootingGame* game;
    double if_a, if_b;
    RootFor root;
  };
  std::vector<Need> needs;
  for (const RootingGame& g : view.outlook.rooting)
    for (const RootingGame::Row& row : g.rows)
      if (row.entry == entry) needs.push_back({&g, row.if_a, row.if_b, row.root});
  if (needs.empty()) return "";
  // Taken from the first game and used for the whole text, so the guide is expected to hold games
  // of a single round.
  const int round = needs[0].game->round;
  // Widest swing first, whichever team it favors: 0.6 against 0.1 comes before 0.2 against 0.3.
  // Being stable, the sort leaves games of equal swing in the guide's order.
  std::stable_sort(needs.begin(), needs.end(), [](const Need& a, const Need& b) {
    return std::fabs(a.if_a - a.if_b) > std::fabs(b.if_a - b.if_b);
  });
  constexpr size_t kShown = 4;
  string html = "<h2>What it needs</h2>\n";
  // With the widest swing in front, kEither here is taken to mean that no game matters to the
  // entry. For the same reason the loop below ends at the first kEither.
  if (needs[0].root == RootFor::kEither)
    return html + "<p>No game of " + PageRoundName(round) +
           " changes its chance of finishing first.</p>\n";
  html += "<p>The games of " + PageRoundName(round) +
          " where its chance of finishing first changes most:</p>\n<ul class=\"needs\">";
  size_t shown = 0;
  for (const Need& n : needs) {
    if (shown == kShown || n.root == RootFor::kEither) break;
    const RootingGame& g = *n.game;
    // if_a is the chance when team_a wins and if_b when team_b wins, so both names and chances
    // swap for the second team. With 0.2, 0.3 and kSecondTeam the line reads 30.0% if team_b wins,
    // 20.0% if team_a does.
    const bool first = n.root == RootFor::kFirstTeam;
    html += "<li>Game " + Num(g.game) + ": root for <strong>" +
            HtmlEscape(first ? g.team_a : g.team_b) + "</strong> (" +
            PagePercent(first ? n.if_a : n.if_b) + " if " +
            HtmlEscape(first ? g.team_a : g.team_b) + " wins, " +
            PagePercent(first ? n.if_b : n.if_a) + " if " +
            HtmlEscape(first ? g.team_b : g.team_a) + " does)</li>";
    ++shown;
  }
  html += "</ul>\n";
  return html;
}

}  // namespace web

/*
 * Turns the pool's prizes file into place amounts for the outlook, and the outlook's money results
 * into two columns of the standings. The three HTML functions test the same field, the view's
 * outlook.prizes, so heads, cells and note appear together or not at all.
 */
#include "web/prize_columns.h"

#include <cmath>

#include "web/page_parts.h"

namespace web {

SitePrizes ReadSitePrizes(const std::string& dir) {
  const PrizesRead read = ReadPrizes(dir);
  SitePrizes out;
  // Only a complete read gives a plan and only the two failures below give a problem; with another
  // status both stay empty.
  if (read.status == PrizesRead::Status::kComplete) out.plan = read.plan;
  if (read.status == PrizesRead::Status::kBad || read.status == PrizesRead::Status::kIoFailure)
    out.problem = PrizesProblem("", read);  // no path of the server's machine
  return out;
}

std::vector<Cents> PoolPlaceAmounts(const std::string& dir, size_t entries) {
  const SitePrizes prizes = ReadSitePrizes(dir);
  return prizes.plan ? PlaceAmounts(*prizes.plan, static_cast<int>(entries)) : std::vector<Cents>();
}

std::string PrizeColumnHeads(const PoolView& view) {
  if (!view.outlook.prizes) return "";
  return "<th scope=\"col\" class=\"num\">Chance of a prize</th>"
         "<th scope=\"col\" class=\"num\">Expected winnings</th>";
}

std::string PrizeColumnCells(const PoolView& view, const EntryOutlook* o) {
  if (!view.outlook.prizes) return "";
  // An entry without figures still gets two cells, so its row keeps as many columns as the heads.
  if (!o || !o->chance_prize || !o->expected_winnings)
    return "<td class=\"num\">unknown</td><td class=\"num\">unknown</td>";
  // Expected winnings to the cent, as the amounts are kept.
  const auto cents = static_cast<int64_t>(std::llround(*o->expected_winnings * 100));
  return "<td class=\"num\">" + PagePercent(*o->chance_prize) + "</td><td class=\"num\">" +
         HundredthsText(cents) + "</td>";
}

std::string PrizeColumnsNote(const PoolView& view) {
  if (!view.outlook.prizes) return "";
  if (view.outlook.decided)
    return "<p class=\"meta\">The tournament is over: the expected winnings are what each "
           "entry wins (tied entries share the prizes of the places they take).</p>\n";
  return "<p class=\"meta\">Chance of a prize: of finishing in a paid place (tied entries share "
         "the prizes of the places they take); expected winnings: what the entry wins on "
         "average. Both under the model " +
         HtmlEscape(view.outlook.model) + ", as the chance of first.</p>\n";
}

}  // namespace web

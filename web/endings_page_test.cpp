/*
 * Tests the endings page, its link on the standings, the needs of an entry and the prize columns,
 * by searching the HTML for exact pieces of text. The views are built by hand, without pool files
 * or ComputeEndings, so the expected ranks, shares and chances can be followed from the numbers
 * set here. A change of markup in the pages, even of attribute order, has to be followed here.
 */
#include "web/endings_page.h"

#include <gtest/gtest.h>

#include "web/prize_columns.h"

namespace web {
namespace {

// Holds each of the characters that mean something in HTML: angle brackets, both quotes and the
// ampersand. kEscaped is the same text as a page must write it.
const std::string kHostile = "<b>\"Al\" & 'Bo'</b>";
const std::string kEscaped = "&lt;b&gt;&quot;Al&quot; &amp; &#39;Bo&#39;&lt;/b&gt;";

// Moves on by one character after a match, so overlapping matches would count too.
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Three entries, the final left: with T1 the first two tie for first and
// share 1st and 2nd; with a champion of a hostile name the third wins.
PoolView WithEndings() {
  PoolView v;
  v.results_through = 5;
  for (const std::string& name : {kHostile + " [1]", std::string("Kim"), std::string("Lou")}) {
    Entry e;
    e.player = name;
    v.entries.push_back(e);
  }
  auto r = std::make_shared<EndingsResult>();
  r->games = {{6, 1}};
  r->prizes = true;
  // In hundredths: 2.00 for first and 1.00 for second. The zero for third checks that a place
  // without a prize is not named.
  r->place_amounts = {200, 100, 0};
  r->top_places = 2;
  Ending a;
  a.winners = {TeamName("T1")};
  a.champion = TeamName("T1");
  // Each place is entry, rank, tied, points and winnings. The two tied entries take places 1 and 2
  // together, so each gets (200 + 100) / 2 = 150.
  a.places = {{0, 1, true, 90, 150}, {1, 1, true, 90, 150}};
  Ending b;
  b.winners = {TeamName(kHostile)};
  b.champion = TeamName(kHostile);
  b.places = {{2, 1, false, 95, 200}, {0, 2, false, 60, 100}};
  r->endings = {a, b};
  // One list for each entry, of outcome index and amount, which must agree with the places above:
  // the first entry wins 150 in outcome 0 and 100 in outcome 1.
  r->wins = {{{0, 150}, {1, 100}}, {{0, 150}}, {{1, 200}}};
  v.outlook.endings = r;
  return v;
}

TEST(EndingsPageTest, EveryOutcomeWithItsTiesAndPrizesEscaped) {
  const PoolView v = WithEndings();
  const std::string page = EndingsPage(v, PageContext{});
  EXPECT_EQ(Count(page, "<section class=\"ending\""), 2u);
  // The hostile name is both a player and a champion, so one place that forgets to escape it fails
  // this.
  EXPECT_EQ(page.find(kHostile), std::string::npos);
  EXPECT_NE(page.find("Champion " + kEscaped), std::string::npos);
  EXPECT_NE(page.find("6.1 " + kEscaped), std::string::npos);
  // Ties are marked, shares shown, entries linked to their brackets.
  EXPECT_EQ(Count(page, "<td class=\"num\">1=</td>"), 2u);
  EXPECT_EQ(Count(page, "<td class=\"num\">1.50</td>"), 3u);  // twice in outcome 1, and Kim's
  // Lou is entry 2 by index; the file names of the entry pages count from 1.
  EXPECT_NE(page.find("<a href=\"entry-3.html\">Lou</a>"), std::string::npos);
  EXPECT_NE(page.find("Prizes: 3.00 in all (place 1 2.00, place 2 1.00)."), std::string::npos);
  // Each entry's outcomes link to them, with the least and most it wins.
  EXPECT_NE(page.find("<a href=\"#outcome-1\">1</a>, <a href=\"#outcome-2\">2</a></td>"
                      "<td class=\"num\">1.00 to 1.50</td>"),
            std::string::npos);
  EXPECT_NE(page.find("id=\"outcome-2\""), std::string::npos);
}

TEST(EndingsPageTest, TheStandingsLinkThePageOnlyWhenThereAreEndings) {
  PoolView v = WithEndings();
  v.standings = {{1, 0, v.entries[0].player, 60, 95, {}}};
  EXPECT_NE(StandingsPage(v, PageContext{})
                .find("<a href=\"endings.html\">Every way the last "
                      "game can go</a>: 2 outcomes"),
            std::string::npos);
  // Without endings the link must vanish, while the page itself still answers with the reason and
  // no outcome sections.
  v.outlook.endings.reset();
  v.outlook.endings_reason =
      "15 games are left; every way the games can go is shown when at most 7 are left.";
  EXPECT_EQ(StandingsPage(v, PageContext{}).find("endings.html\">"), std::string::npos);
  const std::string page = EndingsPage(v, PageContext{});
  EXPECT_NE(page.find(v.outlook.endings_reason), std::string::npos);
  EXPECT_EQ(page.find("<section"), std::string::npos);
}

TEST(EndingsPageTest, WhatAnEntryNeedsTheGamesThatMoveItsChanceMostFirst) {
  PoolView v;
  v.results_through = 4;
  Entry e;
  e.player = "Kim";
  v.entries = {e, e};
  // The guide lists game 1 first, but for entry 0 it moves the chance by 0.1 and game 2 by 0.5, so
  // game 2 must come out on top. Entry 1 has only even games and gets the sentence that none
  // matters.
  v.outlook.rooting = {
      {5,
       1,
       "T1",
       kHostile,
       {{0, 0.2, 0.3, RootFor::kSecondTeam}, {1, 0.5, 0.5, RootFor::kEither}}},
      {5, 2, "T33", "T49", {{0, 0.6, 0.1, RootFor::kFirstTeam}, {1, 0.5, 0.5, RootFor::kEither}}},
  };
  const std::string needs = EntryNeeds(v, 0);
  const size_t first =
      needs.find("Game 2: root for <strong>T33</strong> (60.0% if T33 wins, 10.0% if T49 does)");
  const size_t second = needs.find("Game 1: root for <strong>" + kEscaped + "</strong> (30.0% if");
  EXPECT_NE(first, std::string::npos) << needs;
  EXPECT_NE(second, std::string::npos) << needs;
  EXPECT_LT(first, second);
  EXPECT_NE(EntryNeeds(v, 1).find("No game of Round 5 (semi-finals) changes its chance"),
            std::string::npos);
  // No guide gives an empty string, without even the heading.
  v.outlook.rooting.clear();
  EXPECT_EQ(EntryNeeds(v, 0), "");
}

}  // namespace
}  // namespace web

namespace web {
namespace {

TEST(PrizeColumnsTest, TheStandingsShowAPrizeChanceAndExpectedWinningsOnlyWithPrizes) {
  PoolView v;
  v.results_through = 4;
  Entry e;
  e.player = "Kim";
  v.entries = {e, e};
  v.standings = {{1, 0, "Kim", 60, 95, {}}, {2, 1, "Kim", 50, 80, {}}};
  v.outlook.model = "coin (every game even)";
  EntryOutlook known{0, Tristate::kYes, 0.5, {}, std::nullopt, std::nullopt};
  known.chance_prize = 0.875;
  known.expected_winnings = 12.346;  // to the cent: 12.35
  // The second entry has no chances at all, and its three cells must read "unknown" rather than a
  // zero.
  v.outlook.entries = {known,
                       {1, Tristate::kUnknown, std::nullopt, {}, std::nullopt, std::nullopt}};
  // The first entry already has a prize chance and winnings here, so this shows that the outlook's
  // `prizes` flag decides on the columns, not the presence of values.
  const std::string without = StandingsPage(v, PageContext{});
  EXPECT_EQ(without.find("Chance of a prize"), std::string::npos);
  EXPECT_EQ(without.find("table class=\"standings money\""), std::string::npos);
  v.outlook.prizes = true;
  const std::string with = StandingsPage(v, PageContext{});
  EXPECT_NE(with.find("table class=\"standings money\""), std::string::npos);
  EXPECT_NE(with.find("<th scope=\"col\" class=\"num\">Chance of first</th>"
                      "<th scope=\"col\" class=\"num\">Chance of a prize</th>"
                      "<th scope=\"col\" class=\"num\">Expected winnings</th></tr>"),
            std::string::npos);
  EXPECT_NE(with.find("<td class=\"num\">50.0%</td><td class=\"num\">87.5%</td>"
                      "<td class=\"num\">12.35</td></tr>"),
            std::string::npos);
  EXPECT_NE(with.find("<td class=\"num\">unknown</td><td class=\"num\">unknown</td>"
                      "<td class=\"num\">unknown</td></tr>"),
            std::string::npos);
  EXPECT_NE(with.find("under the model coin (every game even)"), std::string::npos);
}

}  // namespace
}  // namespace web

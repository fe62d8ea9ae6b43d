#include "web/pages.h"

#include "tests/web_test_util.h"

namespace web {
namespace {

const std::string kHostile = "<script>alert(\"x\")</script>'&amp;\xC3\xA9";
const std::string kEscaped =
    "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;&#39;&amp;amp;\xC3\xA9";

// A pool in which every name from a file is hostile.
PoolView HostileView() {
  PoolView v;
  v.title = kHostile;
  v.read_at = kHostile;
  for (int i = 0; i < kTeams; ++i) v.field.push_back(kHostile + std::to_string(i));
  v.results_through = 1;
  for (int g = 1; g <= 32; ++g) v.results.push_back({1, g, v.field[2 * g - 2], v.field[2 * g - 1]});
  v.weights = std::array<int, kRounds>{1, 2, 4, 8, 16, 32};
  Entry e;
  e.player = kHostile + " [141]";
  for (int i = 0; i < kPicks; ++i) e.picks.Set(i, kHostile);
  e.state[0] = PickState::kRight;
  e.state[1] = PickState::kWrong;
  v.entries = {e};
  v.standings = {{1, 0, e.player, 1, 95, {1, 0, 0, 0, 0, 0}}};
  v.outlook.summary = kHostile;
  v.outlook.method = kHostile;
  v.outlook.model = kHostile;
  v.outlook.computed_at = kHostile;
  v.outlook.entries = {{0, Tristate::kYes, 0.5, {kHostile}, std::nullopt, std::nullopt}};
  v.outlook.rooting = {{2, 1, kHostile, kHostile, {{0, 0.25, 0.75}}}};
  return v;
}

// Three entries in the pool's order (max possible): A leads on max possible,
// B and C tie on points ahead of A.
PoolView ThreeEntries() {
  PoolView v;
  for (int i = 0; i < kTeams; ++i) v.field.push_back("Team " + std::to_string(i));
  v.results_through = 2;
  v.weights = std::array<int, kRounds>{1, 2, 4, 8, 16, 32};
  for (const char* name : {"Ann A", "Bob B", "Cy C"}) {
    Entry e;
    e.player = name;
    v.entries.push_back(e);
  }
  v.standings = {
      {1, 0, "Ann A", 10, 90, {}}, {2, 1, "Bob B", 30, 80, {}}, {3, 2, "Cy C", 30, 70, {}}};
  v.outlook.as_of = "round 2";
  v.outlook.summary =
      "Outlook after round 2, 15 games left: exact, every one of the 32768 outcomes; model coin "
      "(every game even).";
  v.outlook.method = "exact, every one of the 32768 outcomes";
  v.outlook.model = "coin (every game even)";
  v.outlook.games_left = 15;
  v.outlook.entries = {{0, Tristate::kYes, 0.25, {}, std::nullopt, std::nullopt},
                       {1, Tristate::kYes, 0.5, {}, std::nullopt, std::nullopt},
                       {2, Tristate::kNo, 0.0, {}, std::nullopt, std::nullopt}};
  return v;
}

// The rows' player names in page order, from the standings table.
std::vector<std::string> RowNames(const std::string& html) {
  std::vector<std::string> names;
  for (size_t at = html.find("<th scope=\"row\">"); at != std::string::npos;
       at = html.find("<th scope=\"row\">", at + 1)) {
    const size_t open = html.find("\">", html.find("<a href=", at)) + 2;
    names.push_back(html.substr(open, html.find("</a>", open) - open));
  }
  return names;
}

TEST(PagesTest, StandingsSayTheirOrderAndLinkTheOther) {
  const PoolView v = ThreeEntries();
  const PageContext ctx{"", true};
  const std::string by_max = StandingsPage(v, ctx), by_score = StandingsByScorePage(v, ctx);
  EXPECT_NE(by_max.find("highest max possible first"), std::string::npos);
  EXPECT_NE(by_score.find("highest score first"), std::string::npos);
  EXPECT_EQ(RowNames(by_max), (std::vector<std::string>{"Ann A", "Bob B", "Cy C"}));
  EXPECT_EQ(RowNames(by_score), (std::vector<std::string>{"Bob B", "Cy C", "Ann A"}));
  // Ranks by points: the two on 30 share first, the next is third.
  EXPECT_NE(by_score.find("<td class=\"num\">1</td><th scope=\"row\"><a href=\"entry-3.html\""),
            std::string::npos);
  EXPECT_NE(by_score.find("<td class=\"num\">3</td><th scope=\"row\"><a href=\"entry-1.html\""),
            std::string::npos);
  // Each page links to the other order and marks its own.
  for (const auto& [html, current] :
       {std::pair{by_max, "index.html"}, std::pair{by_score, "by-score.html"}}) {
    EXPECT_NE(html.find("href=\"index.html\""), std::string::npos);
    EXPECT_NE(html.find("href=\"by-score.html\""), std::string::npos);
    EXPECT_NE(html.find("href=\"" + std::string(current) + "\" aria-current=\"true\""),
              std::string::npos);
  }
  // On a phone only rank, player, score, can win and chance stay.
  EXPECT_NE(by_max.find("table.standings .wide{display:none}"), std::string::npos);
  EXPECT_NE(by_max.find("<th scope=\"col\" class=\"num wide\">Max possible</th>"),
            std::string::npos);
}

TEST(PagesTest, AnOutlookIsHeadedByItsResultsAndSaysWhenANewerIsComing) {
  struct Case {
    bool updating;
    int results_through;          // of the pool now
    bool says_newer, says_older;  // "newer is being computed", "not the latest results"
  };
  for (const Case& c :
       {Case{false, 2, false, false}, Case{true, 2, true, false}, Case{true, 3, true, true}}) {
    PoolView v = ThreeEntries();
    v.results_through = c.results_through;
    v.outlook.updating = c.updating;
    for (const std::string& html : {StandingsPage(v, {}), OutlookPage(v, {})}) {
      EXPECT_NE(html.find("Outlook as of round 2"), std::string::npos);
      EXPECT_EQ(html.find("Outlook after"), std::string::npos);
      EXPECT_EQ(html.find("A newer outlook is being computed") != std::string::npos, c.says_newer)
          << c.results_through;
      EXPECT_EQ(
          html.find("the one shown is as of round 2, not the latest results") != std::string::npos,
          c.says_older)
          << c.results_through;
    }
  }
}

TEST(PagesTest, TheStandingsSayTheOutlookOnceHeadedByItsResults) {
  EXPECT_NE(StandingsPage(ThreeEntries(), {})
                .find("<p class=\"meta\">Outlook as of round 2, 15 games left: exact, every one of "
                      "the 32768 outcomes; model coin (every game even).</p>"),
            std::string::npos);
}

TEST(PagesTest, TheOutlookPageGoesByChance) {
  PoolView v = ThreeEntries();
  v.entries.push_back(v.entries[0]);
  v.entries[3].player = "Dee D";
  v.standings.push_back({4, 3, "Dee D", 5, 60, {}});
  v.outlook.entries.push_back(
      {3, Tristate::kYes, 0.25, {}, std::nullopt, std::nullopt});  // ties Ann: file order
  EXPECT_EQ(RowNames(OutlookPage(v, {})),
            (std::vector<std::string>{"Bob B", "Ann A", "Dee D", "Cy C"}));
  EXPECT_NE(OutlookPage(v, {}).find("highest chance of first first"), std::string::npos);
}

TEST(PagesTest, AfterTheFinalTheWinnerIsNamedAndNothingIsUnknown) {
  PoolView v = ThreeEntries();
  v.results_through = kRounds;
  v.outlook = Outlook();
  v.outlook.decided = true;
  v.outlook.as_of = "round 6";
  v.outlook.summary = "The tournament is over: the standings are final.";
  v.standings = {
      {1, 1, "Bob B", 30, 30, {}}, {1, 2, "Cy C", 30, 30, {}}, {3, 0, "Ann A", 10, 10, {}}};
  v.outlook.entries = {{0, Tristate::kNo, 0.0, {}, std::nullopt, std::nullopt},
                       {1, Tristate::kYes, 0.5, {}, std::nullopt, std::nullopt},
                       {2, Tristate::kYes, 0.5, {}, std::nullopt, std::nullopt}};
  for (const std::string& html : {StandingsPage(v, {}), OutlookPage(v, {})}) {
    EXPECT_NE(html.find("The winners, sharing first place: <a href=\"entry-2.html\">Bob B</a>, "
                        "<a href=\"entry-3.html\">Cy C</a>."),
              std::string::npos);
    EXPECT_EQ(html.find("unknown"), std::string::npos);
    EXPECT_NE(html.find("50.0%"), std::string::npos);
  }
  v.final_points = 150;
  v.standings[1].rank = 2;
  const std::string html = StandingsPage(v, {});
  EXPECT_NE(html.find("The winner: <a href=\"entry-2.html\">Bob B</a>. Ties on points ordered by "
                      "the tiebreaker"),
            std::string::npos);
  EXPECT_NE(html.find("ties on points ordered by the tiebreaker</caption>"), std::string::npos);
}

TEST(PagesTest, OneGameLeftIsSingular) {
  PoolView v = ThreeEntries();
  for (const auto& [left, words] : {std::pair{1, "1 game left"}, std::pair{15, "15 games left"}}) {
    v.outlook.games_left = left;
    EXPECT_NE(OutlookPage(v, {}).find("<dt>Games</dt><dd>" + std::string(words) + "</dd>"),
              std::string::npos);
  }
}

TEST(PagesTest, AnEntryPageHasThePhonesBracketRegionByRegion) {
  PoolView v = ThreeEntries();
  for (int i = 0; i < kPicks; ++i) v.entries[0].picks.Set(i, "Pick " + std::to_string(i));
  v.entries[0].state[PickIndex(4, 3)] = PickState::kWrong;
  const std::string html = EntryPage(v, 0, {});
  for (const char* part : {"region-1", "region-2", "region-3", "region-4", "final-four"}) {
    EXPECT_NE(html.find("href=\"#" + std::string(part) + "\""), std::string::npos) << part;
    EXPECT_NE(html.find("<h2 id=\"" + std::string(part) + "\">"), std::string::npos) << part;
  }
  // Region 3 holds lines 33..48 of the field and its own last 8 pick (round 4
  // game 3), struck out; the final four starts from the four last 8 picks.
  const size_t region3 = html.find("<h2 id=\"region-3\">"),
               region4 = html.find("<h2 id=\"region-4\">");
  const std::string part = html.substr(region3, region4 - region3);
  EXPECT_NE(part.find(">Team 32<"), std::string::npos);
  EXPECT_NE(part.find(">Team 47<"), std::string::npos);
  EXPECT_EQ(part.find(">Team 48<"), std::string::npos);
  EXPECT_NE(part.find("<g class=\"wrong\"><rect class=\"b\""), std::string::npos);
  EXPECT_NE(part.find("Pick " + std::to_string(PickIndex(4, 3))), std::string::npos);
  const std::string four = html.substr(html.find("<h2 id=\"final-four\">"));
  for (int i : {PickIndex(4, 1), PickIndex(4, 4), PickIndex(5, 2), PickIndex(6, 1)})
    EXPECT_NE(four.find("Pick " + std::to_string(i) + "<"), std::string::npos) << i;
  // The whole picture stays for a wide screen; the stylesheet shows one or the other.
  EXPECT_NE(html.find("<div class=\"bracket bracket-wide\""), std::string::npos);
  EXPECT_NE(html.find(".bracket-wide{display:none}"), std::string::npos);
  // It fits the page's column on a 1280 px desktop (70rem less 2rem of
  // padding and the box's border, 1086 px, less a scroll bar: 1071 px),
  // names too long for a box narrowed into it.
  const size_t svg = html.find("<svg width=\"", html.find("bracket-wide"));
  EXPECT_LE(std::stoi(html.substr(svg + 12)), 1071);
  v.entries[0].picks.Set(PickIndex(2, 1), "Fairleigh Dickinson");
  const std::string narrowed = EntryPage(v, 0, {});
  EXPECT_NE(narrowed.find("textLength=\"68\" lengthAdjust=\"spacingAndGlyphs\">Fairleigh "
                          "Dickinson<"),
            std::string::npos);
  EXPECT_EQ(narrowed.find("lengthAdjust=\"spacingAndGlyphs\">Pick 10<"), std::string::npos);
}

// `n` entries "P1" .. "Pn" in the pool's order; scores repeat every seven
// entries, so that ties on points cross the pages.
PoolView ManyEntries(int n) {
  PoolView v = ThreeEntries();
  v.entries.clear();
  v.standings.clear();
  v.outlook.entries.clear();
  for (int i = 0; i < n; ++i) {
    Entry e;
    e.player = "P" + std::to_string(i + 1);
    for (int k = 0; k < kPicks; ++k) e.picks.Set(k, "Pick of " + e.player);
    v.entries.push_back(e);
    v.standings.push_back({i + 1, i, e.player, i % 7, 2 * n - i, {}});
    // Chances rise with the entry: the outlook's order is the reverse.
    v.outlook.entries.push_back(
        {i, Tristate::kYes, (i + 1.0) / (n * (n + 1) / 2.0), {}, std::nullopt, std::nullopt});
  }
  v.outlook.rooting = {{3, 1, "Team 0", "Team 2", {}}};
  for (int i = 0; i < n; ++i) v.outlook.rooting[0].rows.push_back({i, 0.5, 0.5});
  return v;
}

TEST(PagesTest, LongListsGoByPagesLinkedToEachOther) {
  const PoolView v = ManyEntries(250);
  const PageContext ctx;
  auto names = [](int first, int last) {
    std::vector<std::string> out;
    for (int i = first; i <= last; ++i) out.push_back("P" + std::to_string(i));
    return out;
  };
  struct Case {
    int page;
    std::vector<std::string> rows;
    std::vector<std::string> links, no_links;
  };
  for (const Case& c : {
           Case{1, names(1, 100), {"index-2.html\">next", "index-3.html\">last"}, {"previous"}},
           Case{2,
                names(101, 200),
                {"index.html\">first", "index.html\">previous", "index-3.html\">next"},
                {}},
           Case{3, names(201, 250), {"index-2.html\">previous"}, {"next", "last"}},
           Case{9, names(201, 250), {}, {}},  // beyond the last: the last
       }) {
    const std::string html = StandingsPage(v, ctx, StandingsSort::kMaxPossible, c.page);
    EXPECT_EQ(RowNames(html), c.rows) << c.page;
    EXPECT_NE(html.find("Page " + std::to_string(std::min(c.page, 3)) + " of 3:"),
              std::string::npos);
    for (const std::string& link : c.links) EXPECT_NE(html.find(link), std::string::npos) << link;
    for (const std::string& word : c.no_links)
      EXPECT_EQ(html.find(">" + word + "</a>"), std::string::npos) << word;
  }
  // By points the pages run on from one another, ranks shared across them.
  std::vector<std::string> by_score;
  for (int page = 1; page <= 3; ++page) {
    const std::string html = StandingsPage(v, ctx, StandingsSort::kScore, page);
    for (const std::string& name : RowNames(html)) by_score.push_back(name);
    if (page == 2) {
      // 35 entries score 6 (P7, P14, ..., P245), 35 score 5: the 36 that
      // score 4 share rank 71, from page 1 into page 2 (P215 is the 101st).
      EXPECT_NE(html.find("<td class=\"num\">71</td><th scope=\"row\"><a href=\"entry-215.html\""),
                std::string::npos);
      EXPECT_NE(html.find("by-score-3.html\">next"), std::string::npos);
    }
  }
  std::vector<std::string> expected;
  for (const auto& [at, rank] : StandingsByScore(v.standings))
    expected.push_back(v.standings[at].name);
  EXPECT_EQ(by_score, expected);
  // The outlook by chance: page 2 is the 101st to 200th chance, and the
  // rooting guide has the same entries.
  const std::string outlook = OutlookPage(v, ctx, 2);
  EXPECT_NE(outlook.find(">P150</a></th>"), std::string::npos);
  EXPECT_EQ(outlook.find(">P250</a></th>"), std::string::npos);
  EXPECT_NE(outlook.find("<tr><th scope=\"row\">P150</th>"), std::string::npos);
  EXPECT_EQ(outlook.find("<tr><th scope=\"row\">P250</th>"), std::string::npos);
  EXPECT_NE(outlook.find("outlook-3.html\">next"), std::string::npos);
  // A list of one page has no links to pages.
  EXPECT_EQ(StandingsPage(ThreeEntries(), ctx).find("class=\"pager\""), std::string::npos);
}

TEST(PagesTest, WithoutEntryPagesEachBracketIsOnTheBracketsPageThatListsIt) {
  const PoolView v = ManyEntries(150);
  PageContext ctx;
  ctx.entry_pages = false;
  EXPECT_NE(StandingsPage(v, ctx, StandingsSort::kMaxPossible, 2)
                .find("<a href=\"entries-2.html#entry-120\">P120</a>"),
            std::string::npos);
  EXPECT_NE(StandingsPage(v, ctx).find("<a href=\"entries.html#entry-100\">P100</a>"),
            std::string::npos);
  const std::string page2 = EntriesPage(v, ctx, 2);
  const size_t at = page2.find("<section id=\"entry-120\">");
  ASSERT_NE(at, std::string::npos);
  EXPECT_NE(page2.find("<td>Pick of P120</td><td>open</td>", at), std::string::npos);
  EXPECT_EQ(page2.find("<section id=\"entry-100\">"), std::string::npos);
  // With entry pages the list only lists.
  EXPECT_EQ(EntriesPage(v, {}, 2).find("<section"), std::string::npos);
}

TEST(PoolViewTest, TheResultsAreNamedByTheLastGameOfARoundNotWhole) {
  struct Case {
    int through;   // whole rounds of the round files
    int recorded;  // games of GAMES.DAT beyond them, in game order
    const char* words;
  };
  for (const Case& c : {Case{0, 0, "no results"}, Case{2, 0, "round 2"}, Case{2, 4, "game 3.4"},
                        Case{2, 8, "round 3"}, Case{0, 1, "game 1.1"}, Case{3, 1, "game 4.1"}}) {
    PoolView v;
    v.results_through = c.through;
    for (int r = 1; r <= c.through; ++r)
      for (int g = 1; g <= GamesInRound(r); ++g) v.results.push_back({r, g, "W", "L"});
    v.recorded_games = c.recorded;
    for (int n = 0; n < c.recorded; ++n) {
      const int r = c.through + 1 + (n >= GamesInRound(c.through + 1) ? 1 : 0);
      const int g = r == c.through + 1 ? n + 1 : n - GamesInRound(c.through + 1) + 1;
      v.results.push_back({r, g, "W", "L"});
    }
    EXPECT_EQ(v.ResultsWords(), c.words) << c.through << " " << c.recorded;
  }
}

// The standings say how far the results go, games recorded one by one
// included: they are in the scores.
TEST(PagesTest, TheStandingsSayHowFarTheResultsGo) {
  struct Case {
    int through, recorded;
    const char* words;
  };
  for (const Case& c :
       {Case{0, 0, "<p>No results yet.</p>"}, Case{2, 0, "<p>After 2 of 6 rounds.</p>"},
        Case{0, 3, "<p>After 3 of 63 games: results as of game 1.3.</p>"},
        Case{1, 16, "<p>After 48 of 63 games: results as of round 2.</p>"}}) {
    PoolView v = ThreeEntries();
    v.results_through = c.through;
    v.results.clear();
    for (int r = 1; r <= c.through; ++r)
      for (int g = 1; g <= GamesInRound(r); ++g) v.results.push_back({r, g, "W", "L"});
    v.recorded_games = c.recorded;
    for (int g = 1; g <= std::min(c.recorded, GamesInRound(c.through + 1)); ++g)
      v.results.push_back({c.through + 1, g, "W", "L"});
    EXPECT_NE(StandingsPage(v, {}).find(c.words), std::string::npos)
        << c.through << " " << c.recorded;
  }
}

TEST(PagesTest, EveryNameIsEscapedOnEveryPage) {
  const PoolView v = HostileView();
  const PageContext ctx{"", true};
  FormState details;
  details.name = kHostile;
  details.errors = {{"name", kHostile}};
  FormState round2;
  round2.step = 2;
  round2.name = kHostile;
  round2.tiebreaker = kHostile;
  for (int g = 1; g <= 32; ++g) round2.bracket.at(1, g) = 2 * g - 2;
  FormState check = round2;
  check.step = 7;
  Receipt receipt{kHostile, {}, "mine/0", "", true, true, kHostile, kHostile};
  receipt.picks.fill(kHostile);
  const std::pair<const char*, std::string> pages[] = {
      {"standings", StandingsPage(v, ctx)},      {"results", ResultsPage(v, ctx)},
      {"entries", EntriesPage(v, ctx)},          {"entry", EntryPage(v, 0, ctx)},
      {"outlook", OutlookPage(v, ctx)},          {"form details", FormPage(v, details, ctx)},
      {"form round", FormPage(v, round2, ctx)},  {"form check", FormPage(v, check, ctx)},
      {"closed", ClosedPage(v, kHostile, ctx)},  {"sent", SentPage(v, "mine/" + kHostile, ctx)},
      {"receipt", ReceiptPage(v, receipt, ctx)}, {"message", MessagePage(kHostile, kHostile, ctx)},
  };
  for (const auto& [what, html] : pages) {
    EXPECT_EQ(html.find("<script>alert"), std::string::npos) << what;
    EXPECT_EQ(html.find("\"x\""), std::string::npos) << what;
    EXPECT_NE(html.find(kEscaped), std::string::npos) << what;
    EXPECT_EQ(html.find("http://"), std::string::npos) << what << ": nothing from another host";
    EXPECT_EQ(html.find("https://"), std::string::npos) << what;
    EXPECT_EQ(html.find("src="), std::string::npos) << what;
  }
}

TEST(PagesTest, ReasonsReplaceWhatCannotBeShown) {
  PoolView v;
  v.field_reason = "FIELD.DAT not found";
  v.weights_reason = "WEIGHTS.DAT not found";
  v.standings_reason = "Did not find enough picks for player Pat <J>";
  v.outlook.computing = true;
  const PageContext ctx;
  EXPECT_NE(StandingsPage(v, ctx).find("Did not find enough picks for player Pat &lt;J&gt;"),
            std::string::npos);
  EXPECT_NE(StandingsPage(v, ctx).find("WEIGHTS.DAT not found"), std::string::npos);
  EXPECT_NE(ResultsPage(v, ctx).find("FIELD.DAT not found"), std::string::npos);
  EXPECT_NE(OutlookPage(v, ctx).find("being computed"), std::string::npos);
  EXPECT_EQ(StandingsPage(v, ctx).find("Enter a bracket"), std::string::npos)
      << "static pages: no form";
}

TEST(PagesTest, RoundStepOffersOnlyTheTwoTeamsOfEachGame) {
  PoolView v;
  v.field = Field2023();
  FormState form;
  form.step = 2;
  for (int g = 1; g <= 32; ++g) form.bracket.at(1, g) = 2 * g - 1;  // every second team won
  const std::string html = FormPage(v, form, PageContext{"", true});
  // Game 1 of round 2: the winners of games 1 and 2 of round 1, teams 1 and 3.
  EXPECT_NE(html.find("name=\"p2_1\" value=\"1\""), std::string::npos);
  EXPECT_NE(html.find("name=\"p2_1\" value=\"3\""), std::string::npos);
  EXPECT_EQ(html.find("name=\"p2_1\" value=\"0\""), std::string::npos);
  EXPECT_NE(html.find("<input type=\"hidden\" name=\"p1_32\" value=\"63\">"), std::string::npos);
  EXPECT_EQ(html.find("name=\"p2_17\""), std::string::npos);
}

// A bracket being changed (a replacement, Back from the check page) has picks
// in every round: the rounds before the step ride along hidden, the step's and
// the later ones as radio buttons with the pick checked, so each name is sent
// once (the first value of a name wins, and a hidden copy of the step's own
// round would hide the choice made on it) and no later pick is lost.
TEST(PagesTest, RoundStepCarriesEveryRoundOnce) {
  PoolView v;
  v.field = Field2023();
  FormState form;
  form.token = std::string(64, 'c');
  form.bracket = CheckPicks(BracketValues(true), kRounds).bracket;
  for (int step = 1; step <= kRounds; ++step) {
    form.step = step;
    const std::string html = FormPage(v, form, PageContext{"../", true});
    const FormValues sent = BrowserFields(html);
    for (int r = 1; r <= kRounds; ++r) {
      for (int g = 1; g <= GamesInRound(r); ++g) {
        const std::string name = "name=\"" + PickField(r, g) + "\"";
        const std::string hidden = "<input type=\"hidden\" " + name;
        EXPECT_EQ(html.find(hidden) != std::string::npos, r < step)
            << "step " << step << " round " << r << " game " << g;
        size_t inputs = 0;
        for (size_t at = html.find(name); at != std::string::npos; at = html.find(name, at + 1))
          ++inputs;
        EXPECT_EQ(inputs, r < step ? 1u : 2u) << "step " << step << " round " << r;
        EXPECT_EQ(sent.at(PickField(r, g)), std::to_string(form.bracket.at(r, g)))
            << "step " << step << " round " << r << " game " << g;
      }
    }
    EXPECT_NE(html.find("action=\"../enter/" + form.token + "\""), std::string::npos);
    EXPECT_NE(html.find(">Step " + std::to_string(step + 1) + " of 8<"), std::string::npos);
  }
}

// Every game says where it is played and what feeds it; every team shows
// its seed (from its line in the region) and its region.
TEST(PagesTest, GamesAndTeamsAreLabelledBySeedAndRegion) {
  PoolView v;
  v.field = Field2023();
  FormState form;
  form.step = 1;
  const std::string html = FormPage(v, form, PageContext{"", true});
  const char* legends[] = {
      "<legend>Region 1: 1 v 16</legend>",
      "<legend>Region 1: 2 v 15</legend>",
      "<legend>Region 2: 1 v 16</legend>",
      "<legend>Region 4: 7 v 10</legend>",
      "<legend>Region 1: 1/16 v 8/9</legend>",
      "<legend>Region 1, top half</legend>",
      "<legend>Region 2, bottom half</legend>",
      "<legend>Region 3 final</legend>",
      "<legend>Semi-final 2: Regions 3 and 4</legend>",
      "<legend>Final</legend>",
  };
  for (const char* legend : legends) EXPECT_NE(html.find(legend), std::string::npos) << legend;
  const std::string teams[] = {
      "<span class=\"seed\">1</span><span class=\"team\">" + v.field[0] +
          "</span><span class=\"region\">Region 1</span>",
      "<span class=\"seed\">16</span><span class=\"team\">" + v.field[1] + "</span>",
      "<span class=\"seed\">15</span><span class=\"team\">" + v.field[63] +
          "</span><span class=\"region\">Region 4</span>",
  };
  for (const std::string& team : teams) EXPECT_NE(html.find(team), std::string::npos) << team;
  // Round 2, before round 1 is picked: each row is the game that feeds it,
  // and cannot be chosen yet.
  EXPECT_NE(
      html.find("data-feed=\"Winner of Region 1: 1 v 16\"><input type=\"radio\" id=\"p2_1-1\" "
                "name=\"p2_1\" value=\"\" disabled>"),
      std::string::npos);
  EXPECT_NE(html.find("data-feed=\"Winner of Region 1: 8 v 9\">"), std::string::npos);
  EXPECT_EQ(html.find("<select"), std::string::npos) << "no dropdowns";
  // Every radio button is inside the row that is its label.
  size_t radios = 0, rows = 0;
  for (size_t at = html.find("type=\"radio\""); at != std::string::npos;
       at = html.find("type=\"radio\"", at + 1))
    ++radios;
  for (size_t at = html.find("<label class=\"choice\""); at != std::string::npos;
       at = html.find("<label class=\"choice\"", at + 1))
    ++rows;
  EXPECT_EQ(radios, 2u * kPicks);
  EXPECT_EQ(rows, radios);
}

}  // namespace
}  // namespace web

#include "web/pages.h"

#include "tests/web_test_util.h"

namespace web {
namespace {

const std::string kHostile = "<script>alert(\"x\")</script>'&amp;\xC3\xA9";
const std::string kEscaped = "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;&#39;&amp;amp;\xC3\xA9";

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
  for (int i = 0; i < kPicks; ++i) e.picks[i] = kHostile;
  e.state[0] = PickState::kRight;
  e.state[1] = PickState::kWrong;
  v.entries = {e};
  v.standings = {{1, 0, e.player, 1, 95, {1, 0, 0, 0, 0, 0}}};
  v.outlook.summary = kHostile;
  v.outlook.method = kHostile;
  v.outlook.model = kHostile;
  v.outlook.computed_at = kHostile;
  v.outlook.entries = {{0, Tristate::kYes, 0.5, {kHostile}}};
  v.outlook.rooting = {{2, 1, kHostile, kHostile, {{0, 0.25, 0.75}}}};
  return v;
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
  Receipt receipt{kHostile, {}, kHostile, "mine/0", true, kHostile, kHostile};
  const std::pair<const char*, std::string> pages[] = {
      {"standings", StandingsPage(v, ctx)},
      {"results", ResultsPage(v, ctx)},
      {"entries", EntriesPage(v, ctx)},
      {"entry", EntryPage(v, 0, ctx)},
      {"outlook", OutlookPage(v, ctx)},
      {"form details", FormPage(v, details, ctx)},
      {"form round", FormPage(v, round2, ctx)},
      {"form check", FormPage(v, check, ctx)},
      {"closed", ClosedPage(v, kHostile, ctx)},
      {"receipt", ReceiptPage(v, receipt, ctx)},
      {"message", MessagePage(kHostile, kHostile, ctx)},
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
  EXPECT_NE(StandingsPage(v, ctx).find("Did not find enough picks for player Pat &lt;J&gt;"), std::string::npos);
  EXPECT_NE(StandingsPage(v, ctx).find("WEIGHTS.DAT not found"), std::string::npos);
  EXPECT_NE(ResultsPage(v, ctx).find("FIELD.DAT not found"), std::string::npos);
  EXPECT_NE(OutlookPage(v, ctx).find("being computed"), std::string::npos);
  EXPECT_EQ(StandingsPage(v, ctx).find("Enter a bracket"), std::string::npos) << "static pages: no form";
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
// in every round: only the rounds before the step ride along hidden, for the
// first value of a name wins and would hide the choice made on this step.
TEST(PagesTest, RoundStepCarriesOnlyEarlierRoundsHidden) {
  PoolView v;
  v.field = Field2023();
  FormState form;
  form.bracket = CheckPicks(BracketValues(true), kRounds).bracket;
  for (int step = 1; step <= kRounds; ++step) {
    form.step = step;
    const std::string html = FormPage(v, form, PageContext{"", true});
    for (int r = 1; r <= kRounds; ++r) {
      const std::string hidden = "<input type=\"hidden\" name=\"" + PickField(r, 1) + "\"";
      EXPECT_EQ(html.find(hidden) != std::string::npos, r < step)
          << "step " << step << " round " << r;
    }
  }
}

}  // namespace
}  // namespace web

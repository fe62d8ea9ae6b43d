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

#include "web/form_flow.h"

#include <filesystem>
#include <memory>

#include "tests/web_test_util.h"

namespace web {
namespace {

const std::string kSite = "http://pool.test:8080/";
const std::string kClient = "192.0.2.1";  // the address the drafts are counted against

// The form's steps without HTTP: fields in, a page or a redirect out, each
// redirect followed as the browser does.
class FormFlowTest : public PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    view_.field = Field2023();
    store_ = std::make_unique<LinkStore>(Dir());
  }
  LinkStore& Links() { return *store_; }
  FormSettings Settings() { return FormSettings{Dir(), std::nullopt, std::nullopt, nullptr}; }
  // The page a redirect leads to: a step of a draft or a receipt.
  Reply Follow(FormFlow& flow, const Reply& reply) {
    EXPECT_EQ(reply.status, 303);
    std::string to = reply.location;
    while (to.rfind("../", 0) == 0) to.erase(0, 3);
    if (to.rfind("enter/", 0) == 0) {
      const size_t q = to.find("?step=");
      return flow.ShowStep(view_, to.substr(6, q - 6),
                           q == std::string::npos ? "" : to.substr(q + 6));
    }
    if (to.rfind("mine/", 0) == 0) return flow.ShowLink(view_, to.substr(5), kSite);
    return to == "enter" ? flow.Start(view_) : Reply{};
  }
  // The draft's token of a redirect to one of its steps or to its receipt.
  static std::string TokenOf(const Reply& reply) {
    const std::string path = reply.location.substr(0, reply.location.find('?'));
    return path.substr(path.rfind('/') + 1);
  }
  // The step the page is at ("data-round"), -1 when it is no step of the form.
  static int StepOf(const Reply& reply) {
    const size_t at = reply.html.find("data-round=\"");
    return at == std::string::npos ? -1 : reply.html[at + 12] - '0';
  }
  static int PixCount() {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator("."))
      n += e.path().extension() == ".PIX";
    return n;
  }
  static FormValues Details() { return {{"stage", "0"}, {"name", "Pat"}, {"tiebreaker", "141"}}; }
  // Sends `fields` from the page `page` shows, as a browser sends its form.
  Reply Send(FormFlow& flow, const Reply& page, const std::map<std::string, std::string>& changes) {
    FormValues fields = BrowserFields(page.html);
    for (const auto& [k, v] : changes) fields[k] = v;
    const size_t at = page.html.find("action=\"../enter/");
    EXPECT_NE(at, std::string::npos);
    return flow.Submit(view_, page.html.substr(at + 17, 64), fields, kClient);
  }

  PoolView view_;
  std::unique_ptr<LinkStore> store_;
};

TEST_F(FormFlowTest, EveryPostLeadsToItsStepByARedirect) {
  const FormValues whole = BracketValues(true);
  FormValues bad_round2 = whole;
  bad_round2[PickField(2, 1)] = "63";  // not one of the game's two teams
  struct Case {
    const char* what;
    FormValues picks;
    std::map<std::string, std::string> more;
    int step;
  } cases[] = {
      {"details with no name stay at step 0", {}, {{"stage", "0"}, {"name", ""}}, 0},
      {"good details go on to round 1", {}, {{"stage", "0"}}, 1},
      {"a stage beyond the form counts as 0", {}, {{"stage", "9"}}, 1},
      {"a round asked for but not picked stays", BracketValues(true, 2), {{"stage", "3"}}, 3},
      {"whole rounds go on to the next", BracketValues(true, 3), {{"stage", "3"}}, 4},
      {"an impossible pick goes back to its round", bad_round2, {{"stage", "4"}}, 2},
      {"goto goes back to a round", whole, {{"stage", "7"}, {"goto", "2"}}, 2},
      {"goto 0 goes back to the details", whole, {{"stage", "7"}, {"goto", "0"}}, 0},
      {"a whole bracket goes to the check page", whole, {{"stage", "6"}}, 7},
      {"the check page is not sent without send", whole, {{"stage", "7"}}, 7},
      {"send before the check page is not sent", whole, {{"stage", "6"}, {"send", "1"}}, 7},
      {"send with rounds missing goes to the first",
       BracketValues(true, 5),
       {{"stage", "7"}, {"send", "1"}},
       6},
  };
  for (const Case& c : cases) {
    FormFlow flow(Settings(), Links());
    FormValues fields = c.picks;
    fields["name"] = "Pat";
    fields["tiebreaker"] = "141";
    for (const auto& [k, v] : c.more) fields[k] = v;
    const Reply first = flow.Begin(view_, fields, kClient);
    EXPECT_EQ(first.status, 303) << c.what;
    EXPECT_EQ(first.html, "") << c.what;
    EXPECT_EQ(StepOf(Follow(flow, first)), c.step) << c.what;
    // The same fields again from the step's own address: the same step.
    const Reply again = flow.Submit(view_, TokenOf(first), fields, kClient);
    EXPECT_EQ(again.status, 303) << c.what;
    EXPECT_EQ(StepOf(Follow(flow, again)), c.step) << c.what;
  }
  EXPECT_EQ(PixCount(), 0);

  // The other POSTs: a form not known, a private link not known, entries closed.
  FormFlow flow(Settings(), Links());
  const std::string unknown(64, 'b');
  EXPECT_EQ(flow.Submit(view_, unknown, whole, kClient).status, 303);
  EXPECT_EQ(Follow(flow, flow.Submit(view_, unknown, whole, kClient)).status, 404);
  EXPECT_EQ(flow.ReopenLink(view_, unknown, kClient).status, 303);
  EXPECT_EQ(Follow(flow, flow.ReopenLink(view_, unknown, kClient)).status, 404);
  const Reply open = flow.Begin(view_, Details(), kClient);
  PoolView closed = view_;
  closed.results_through = 1;
  EXPECT_EQ(flow.Begin(closed, Details(), kClient).status, 303);
  const Reply late = flow.Submit(closed, TokenOf(open), Details(), kClient);
  EXPECT_EQ(late.status, 303);
  EXPECT_NE(flow.ShowStep(closed, TokenOf(open), "1").html.find("Entries are closed"),
            std::string::npos);
}

// The form's token is its submission key: Back to the check page, a reload
// and a second Send all find the first one's receipt, and make no file.
TEST_F(FormFlowTest, AFormIsSentOnce) {
  FormFlow flow(Settings(), Links());
  FormValues fields = BracketValues(true);
  fields.insert({{"name", "Pat"}, {"tiebreaker", "141"}, {"stage", "6"}});
  Reply check = Follow(flow, flow.Begin(view_, fields, kClient));
  ASSERT_EQ(StepOf(check), 7);
  const Reply sent = Send(flow, check, {{"send", "1"}});
  ASSERT_EQ(sent.location.substr(0, 8), "../mine/");
  ASSERT_EQ(PixCount(), 1);
  const std::string token = TokenOf(sent);

  for (int time = 0; time < 2; ++time) {  // Back, then a reload
    const Reply back = flow.ShowStep(view_, token, "7");
    EXPECT_NE(back.html.find("This bracket has already been sent"), std::string::npos);
    EXPECT_NE(back.html.find("href=\"../mine/" + token + "\""), std::string::npos);
  }
  const Reply again = Send(flow, check, {{"send", "1"}});
  EXPECT_EQ(again.location, sent.location);
  EXPECT_EQ(flow.Submit(view_, token, {{"stage", "2"}}, kClient).location, sent.location)
      << "no step of a sent form changes it";
  EXPECT_EQ(PixCount(), 1);

  // The receipt speaks to the player: no file name, the whole link to copy.
  const Reply receipt = Follow(flow, again);
  EXPECT_NE(receipt.html.find("waiting for the pool manager to add it"), std::string::npos);
  EXPECT_NE(receipt.html.find(">" + kSite + "mine/" + token + "<"), std::string::npos);
  EXPECT_EQ(receipt.html.find(".PIX"), std::string::npos);
}

// Going back to a round from the check page, without script: the page's form
// carries every other pick, and the server drops only those the change made
// impossible.
TEST_F(FormFlowTest, GoingBackKeepsEveryLaterPickStillPossible) {
  struct Case {
    const char* what;
    bool first_team;  // the bracket: every game won by its first (or second) team
    int round, game, team;
    std::vector<std::pair<int, int>> dropped;  // (round, game)
  } cases[] = {
      {"round 1 game 1 to the other team: the old winner's later picks go",
       true,
       1,
       1,
       1,
       {{2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}},
      {"a winner that lost the next game: nothing later goes", false, 1, 1, 0, {}},
      {"round 1 game 2, whose winner lost in round 2: nothing goes", true, 1, 2, 3, {}},
      {"round 2 game 1: its winner's later picks go",
       true,
       2,
       1,
       2,
       {{3, 1}, {4, 1}, {5, 1}, {6, 1}}},
      {"round 4 game 3: its old winner's semi-final goes", true, 4, 3, 40, {{5, 2}}},
  };
  for (const Case& c : cases) {
    FormFlow flow(Settings(), Links());
    const FormValues whole = BracketValues(c.first_team);
    FormValues fields = whole;
    fields.insert({{"name", "Pat"}, {"tiebreaker", "141"}, {"stage", "7"}});
    const Reply check = Follow(flow, flow.Begin(view_, fields, kClient));
    ASSERT_EQ(StepOf(check), 7) << c.what;
    const Reply round = Follow(flow, Send(flow, check, {{"goto", std::to_string(c.round)}}));
    ASSERT_EQ(StepOf(round), c.round) << c.what;
    const Reply next =
        Follow(flow, Send(flow, round, {{PickField(c.round, c.game), std::to_string(c.team)}}));
    // On to the first round with a pick to make again, or the check page.
    const int first_dropped = c.dropped.empty() ? kRounds + 1 : c.dropped.front().first;
    ASSERT_EQ(StepOf(next), first_dropped) << c.what;
    const FormValues kept = BrowserFields(Follow(flow, Send(flow, next, {{"goto", "1"}})).html);
    FormValues expected = whole;
    expected[PickField(c.round, c.game)] = std::to_string(c.team);
    for (auto [r, g] : c.dropped) expected.erase(PickField(r, g));
    for (int r = 1; r <= kRounds; ++r) {
      for (int g = 1; g <= GamesInRound(r); ++g) {
        const std::string f = PickField(r, g);
        EXPECT_EQ(kept.count(f) ? kept.at(f) : "", expected.count(f) ? expected.at(f) : "")
            << c.what << ": " << f;
      }
    }
  }
  EXPECT_EQ(PixCount(), 0);
}

// A private link shows its bracket, reopens it for a replacement while its
// file is there, and says so once option F has taken the file.
TEST_F(FormFlowTest, APrivateLinkUntilTheFileIsTaken) {
  FormFlow flow(Settings(), Links());
  FormValues fields = BracketValues(true);
  fields.insert({{"name", "Pat"}, {"tiebreaker", "141"}, {"stage", "7"}, {"send", "1"}});
  const Reply sent = flow.Begin(view_, fields, kClient);
  ASSERT_EQ(sent.status, 303);
  ASSERT_EQ(sent.location.substr(0, 5), "mine/");
  const std::string token = TokenOf(sent);
  ASSERT_EQ(PixCount(), 1);

  Reply receipt = flow.ShowLink(view_, token, kSite);
  EXPECT_EQ(receipt.status, 200);
  EXPECT_NE(receipt.html.find("Pat [141]"), std::string::npos);
  EXPECT_EQ(receipt.html.find("can no longer be replaced"), std::string::npos);
  const Reply reopened = flow.ReopenLink(view_, token, kClient);
  EXPECT_EQ(reopened.location, "../enter/" + token + "?step=0");
  const Reply details = Follow(flow, reopened);
  EXPECT_EQ(StepOf(details), 0);
  EXPECT_NE(details.html.find("Replace your bracket"), std::string::npos);
  // The replacement, sent whole, keeps the link and the one file.
  FormValues replacement = BracketValues(false);
  replacement.insert({{"stage", "0"}, {"name", "Pat"}, {"tiebreaker", "150"}});
  const Reply check = Follow(flow, flow.Submit(view_, token, replacement, kClient));
  ASSERT_EQ(StepOf(check), 7);
  EXPECT_EQ(Send(flow, check, {{"send", "1"}}).location, "../mine/" + token);
  EXPECT_EQ(PixCount(), 1);
  EXPECT_NE(flow.ShowLink(view_, token, kSite).html.find("Pat [150]"), std::string::npos);
  EXPECT_EQ(flow.ShowLink(view_, std::string(64, 'b'), kSite).status, 404);

  // Option F takes the file while a replacement is under way: the check page
  // says so, and nothing is written.
  const Reply second = Follow(flow, flow.ReopenLink(view_, token, kClient));
  const Reply again = Follow(flow, flow.Submit(view_, token, BrowserFields(second.html), kClient));
  ASSERT_EQ(StepOf(again), 7);
  for (const auto& e : std::filesystem::directory_iterator("."))
    if (e.path().extension() == ".PIX") std::filesystem::remove(e.path());
  const Reply refused = Follow(flow, Send(flow, again, {{"send", "1"}}));
  EXPECT_EQ(StepOf(refused), 7);
  EXPECT_NE(refused.html.find("already added your bracket to the pool"), std::string::npos);
  EXPECT_EQ(PixCount(), 0);
  receipt = flow.ShowLink(view_, token, kSite);
  EXPECT_NE(receipt.html.find("The pool manager has already added this bracket to the pool; it can "
                              "no longer be replaced."),
            std::string::npos);
  EXPECT_EQ(receipt.html.find("waiting for the pool manager"), std::string::npos);
  EXPECT_EQ(flow.ReopenLink(view_, token, kClient).location, "../mine/" + token)
      << "the receipt again, not the form";
  EXPECT_EQ(PixCount(), 0);
}

// Two players in the same hundredth: option F takes Alice's file, and the
// server gives its name to Bob's bracket. Alice's link, opened before or
// after, says her bracket was added and never touches Bob's.
TEST_F(FormFlowTest, ALinkWhoseFileOptionFTookNeverReplacesTheNextBracketOfItsName) {
  SetClockForTesting([] { return TimeOfDay{10, 0, 0, 0}; });
  FormFlow flow(Settings(), Links());
  auto send = [&](const char* name) {
    FormValues fields = BracketValues(true);
    fields.insert({{"name", name}, {"tiebreaker", "141"}, {"stage", "7"}, {"send", "2"}});
    return TokenOf(flow.Begin(view_, fields, kClient));
  };
  const std::string alice = send("Alice");
  const Reply opened = Follow(flow, flow.ReopenLink(view_, alice, kClient));  // before option F
  ASSERT_EQ(StepOf(opened), 0);
  std::filesystem::remove("10000000.PIX");  // option F added it
  send("Bob");
  ASSERT_EQ(ReadFileBytes("10000000.PIX").substr(0, 11), "Bob [141]\r\n") << "the name came back";

  const Reply check = Follow(flow, Send(flow, opened, {}));
  ASSERT_EQ(StepOf(check), 7);
  const Reply refused = Follow(flow, Send(flow, check, {{"send", "2"}}));
  EXPECT_NE(refused.html.find("already added your bracket to the pool"), std::string::npos);
  EXPECT_EQ(flow.ReopenLink(view_, alice, kClient).location, "../mine/" + alice)
      << "the receipt, not the form";
  EXPECT_NE(flow.ShowLink(view_, alice, kSite).html.find("already added this bracket"),
            std::string::npos);
  EXPECT_EQ(PixCount(), 1);
  EXPECT_EQ(ReadFileBytes("10000000.PIX").substr(0, 11), "Bob [141]\r\n");
}

// The links live in the pool directory: a new store and form on it (the
// server restarted) still show the bracket and replace it.
TEST_F(FormFlowTest, ALinkSurvivesARestart) {
  std::string token;
  {
    FormFlow flow(Settings(), Links());
    FormValues fields = BracketValues(true);
    fields.insert({{"name", "Pat [x]"}, {"tiebreaker", "141"}, {"stage", "7"}, {"send", "1"}});
    token = TokenOf(flow.Begin(view_, fields, kClient));
  }
  ASSERT_EQ(PixCount(), 1);
  EXPECT_EQ(ReadFileBytes(kPixLinksName).find(token), std::string::npos) << "no token is kept";
  store_ = std::make_unique<LinkStore>(Dir());
  FormFlow flow(Settings(), Links());
  const Reply receipt = flow.ShowLink(view_, token, kSite);
  EXPECT_EQ(receipt.status, 200);
  EXPECT_NE(receipt.html.find("Pat [x] [141]"), std::string::npos);
  EXPECT_NE(receipt.html.find("waiting for the pool manager to add it"), std::string::npos);
  const Reply details = Follow(flow, flow.ReopenLink(view_, token, kClient));
  ASSERT_EQ(StepOf(details), 0);
  const FormValues kept = BrowserFields(details.html);
  EXPECT_EQ(kept.at("name"), "Pat [x]") << "the name as typed, brackets and all";
  EXPECT_EQ(kept.at("tiebreaker"), "141");
  EXPECT_EQ(kept.at(PickField(6, 1)), BracketValues(true).at(PickField(6, 1)));
  FormValues replacement = BracketValues(false);
  replacement.insert({{"stage", "0"}, {"name", "Pat"}, {"tiebreaker", "150"}});
  const Reply check = Follow(flow, flow.Submit(view_, token, replacement, kClient));
  ASSERT_EQ(StepOf(check), 7);
  EXPECT_EQ(Send(flow, check, {{"send", "1"}}).location, "../mine/" + token);
  EXPECT_EQ(PixCount(), 1);
  EXPECT_NE(flow.ShowLink(view_, token, kSite).html.find("Pat [150]"), std::string::npos);
}

// A player line that an entry or a waiting bracket has already is shown
// before Send, with a way on and a way back; a replacement does not count its
// own file.
TEST_F(FormFlowTest, APlayerLineInThePoolIsAskedBeforeSend) {
  struct Case {
    const char* what;
    std::vector<std::string> entries, waiting;
    bool asked;
  } cases[] = {
      {"an entry has it", {"Pat [141]"}, {}, true},
      {"a waiting bracket has it", {}, {"Pat [141]"}, true},
      {"only another tiebreaker", {"Pat [140]"}, {"Pat [142]"}, false},
      {"letter case counts", {"pat [141]"}, {}, false},
  };
  const PoolView plain = view_;
  for (const Case& c : cases) {
    view_ = plain;
    for (const std::string& player : c.entries) view_.entries.push_back(Entry{player, {}, {}});
    view_.waiting = c.waiting;
    FormFlow flow(Settings(), Links());
    FormValues fields = BracketValues(true);
    fields.insert({{"name", "Pat"}, {"tiebreaker", "141"}, {"stage", "7"}});
    const Reply check = Follow(flow, flow.Begin(view_, fields, kClient));
    const Reply sent = Send(flow, check, {{"send", "1"}});
    if (!c.asked) {
      EXPECT_EQ(sent.location.substr(0, 8), "../mine/") << c.what;
      continue;
    }
    const Reply asked = Follow(flow, sent);
    EXPECT_EQ(StepOf(asked), 7) << c.what;
    const size_t question =
        asked.html.find("Already in the pool: a bracket with the player line Pat [141]");
    EXPECT_NE(question, std::string::npos) << c.what;
    // Above the bracket: the page comes back at its top, where it must be seen.
    EXPECT_LT(question, asked.html.find("class=\"bracket\"")) << c.what;
    // Back to the name, then on to the check page: asked again; then sent anyway.
    const Reply back = Follow(flow, Send(flow, asked, {{"goto", "0"}}));
    EXPECT_EQ(StepOf(back), 0) << c.what;
    const Reply again =
        Follow(flow, Send(flow, Follow(flow, Send(flow, back, {})), {{"send", "1"}}));
    EXPECT_NE(again.html.find("Send anyway"), std::string::npos) << c.what;
    EXPECT_EQ(Send(flow, again, {{"send", "2"}}).location.substr(0, 8), "../mine/") << c.what;
  }
  EXPECT_EQ(PixCount(), 4) << "two not asked, two sent anyway";

  // A replacement of the one waiting bracket of that player line: not asked.
  view_ = plain;
  view_.waiting = {"Pat [141]"};
  FormFlow flow(Settings(), Links());
  FormValues fields = BracketValues(true);
  fields.insert({{"name", "Pat"}, {"tiebreaker", "141"}, {"stage", "7"}, {"send", "2"}});
  const std::string token = TokenOf(flow.Begin(view_, fields, kClient));
  const Reply details = Follow(flow, flow.ReopenLink(view_, token, kClient));
  const Reply check = Follow(flow, Send(flow, details, {}));
  ASSERT_EQ(StepOf(check), 7);
  EXPECT_EQ(Send(flow, check, {{"send", "1"}}).location, "../mine/" + token);
}

}  // namespace
}  // namespace web

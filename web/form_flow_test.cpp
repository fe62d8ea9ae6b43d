#include "web/form_flow.h"

#include <filesystem>

#include "tests/web_test_util.h"

namespace web {
namespace {

// The form's steps without HTTP: fields in, a page or a redirect out.
class FormFlowTest : public PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    view_.field = Field2023();
  }
  FormFlow Flow() {
    return FormFlow(FormSettings{Dir(), std::nullopt, std::nullopt, nullptr}, tickets_, links_);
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

  PoolView view_;
  MemoryTicketStore tickets_;
  MemoryLinkStore links_;
};

TEST_F(FormFlowTest, TheFieldsLeadToTheirStep) {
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
      {"a whole bracket goes to the check page", whole, {{"stage", "6"}}, 7},
      {"the check page is not sent without send", whole, {{"stage", "7"}}, 7},
      {"send before the check page is not sent", whole, {{"stage", "6"}, {"send", "1"}}, 7},
      {"send with rounds missing goes to the first",
       BracketValues(true, 5),
       {{"stage", "7"}, {"send", "1"}},
       6},
  };
  for (const Case& c : cases) {
    FormValues fields = c.picks;
    fields["name"] = "Pat";
    fields["tiebreaker"] = "141";
    for (const auto& [k, v] : c.more) fields[k] = v;
    const Reply reply = Flow().Submit(view_, fields);
    EXPECT_EQ(reply.location, "") << c.what;
    EXPECT_EQ(StepOf(reply), c.step) << c.what;
  }
  EXPECT_EQ(PixCount(), 0);
}

// A private link shows its bracket, reopens it for a replacement while its
// file is there, and says so once option F has taken the file.
TEST_F(FormFlowTest, APrivateLinkUntilTheFileIsTaken) {
  FormFlow flow = Flow();
  FormValues fields = BracketValues(true);
  fields.insert({{"name", "Pat"}, {"tiebreaker", "141"}, {"stage", "7"}, {"send", "1"}});
  const Reply sent = flow.Submit(view_, fields);
  ASSERT_EQ(sent.status, 303);
  ASSERT_EQ(sent.location.substr(0, 5), "mine/");
  const std::string token = sent.location.substr(5);
  ASSERT_EQ(PixCount(), 1);

  Reply receipt = flow.ShowLink(view_, token);
  EXPECT_EQ(receipt.status, 200);
  EXPECT_NE(receipt.html.find("Pat [141]"), std::string::npos);
  EXPECT_EQ(receipt.html.find("can no longer be replaced"), std::string::npos);
  const Reply reopened = flow.ReopenLink(view_, token);
  EXPECT_EQ(StepOf(reopened), 0);
  EXPECT_NE(reopened.html.find("name=\"replace\" value=\"" + token + "\""), std::string::npos);

  FormValues unknown = fields;
  unknown["replace"] = std::string(64, 'b');
  const Reply refused = flow.Submit(view_, unknown);
  EXPECT_NE(refused.html.find("Link not known"), std::string::npos);
  EXPECT_EQ(flow.ShowLink(view_, std::string(64, 'b')).status, 404);
  EXPECT_EQ(PixCount(), 1);

  for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove(e.path());
  receipt = flow.ShowLink(view_, token);
  EXPECT_NE(
      receipt.html.find(
          "The pool manager has added this bracket to the pool; it can no longer be replaced."),
      std::string::npos);
  EXPECT_EQ(StepOf(flow.ReopenLink(view_, token)), -1) << "the receipt again, not the form";
  fields["replace"] = token;
  EXPECT_NE(flow.Submit(view_, fields).html.find("Already added"), std::string::npos);
  EXPECT_EQ(PixCount(), 0);
}

}  // namespace
}  // namespace web

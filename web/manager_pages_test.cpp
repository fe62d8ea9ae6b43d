#include "web/manager_pages.h"

#include <sys/stat.h>

#include <regex>

#include "pool/decided_games.h"
#include "pool/pool_files.h"
#include "pool/results.h"
#include "tests/pools.h"
#include "web/form_flow.h"
#include "web/link_store.h"
#include "web/router.h"

namespace web {
namespace {

const char kPasscode[] = "the manager's own";
const char kHost[] = "127.0.0.1:8080";
const char kSite[] = "http://127.0.0.1:8080";

std::string HeaderOf(const HttpResponse& res, const std::string& name) {
  for (const auto& [key, value] : res.headers)
    if (key == name) return value;
  return "";
}

// The value of the hidden input `name` of the first form of `html` that has it.
std::string HiddenValue(const std::string& html, const std::string& name) {
  std::smatch m;
  const std::regex hidden("<input type=\"hidden\" name=\"" + name + "\" value=\"([^\"]*)\">");
  return std::regex_search(html, m, hidden) ? std::string(m[1]) : "";
}

// The manager's pages behind the site's router, over the 2023 field with
// weights, requests made as a browser on the server's machine makes them.
class ManagerPagesTest : public PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    InstallResults(Results2023(), 0);
    WriteWeights({1, 2, 4, 8, 16, 32});
    manager_ = std::make_unique<ManagerPages>(ManagerSettings{
        Dir(), ManagerPasscode(), [this](const std::string& line) { log_.push_back(line); }});
    links_ = std::make_unique<LinkStore>(Dir());
    form_ = std::make_unique<FormFlow>(FormSettings{Dir(), std::nullopt, std::nullopt, nullptr},
                                       *links_);
    router_ = std::make_unique<Router>(nullptr, *form_, hosts_, guesses_, nullptr, manager_.get());
  }
  static Passcode ManagerPasscode() {
    WriteFileBytes("manager.txt", std::string(kPasscode) + "\n");
    chmod("manager.txt", 0600);
    std::string error;
    return *Passcode::FromPrivateFile("manager.txt", error);
  }

  HttpRequest Request(const std::string& method, const std::string& path, FormValues fields = {},
                      const std::string& client = "127.0.0.1") const {
    HttpRequest req;
    req.method = method;
    req.path = path;
    req.host = kHost;
    req.client = client;
    req.fields = std::move(fields);
    req.cookie = cookie_;
    if (method == "POST") req.origin = kSite;
    return req;
  }
  HttpResponse Get(const std::string& path, FormValues query = {}) {
    return router_->Answer(Request("GET", path, std::move(query)));
  }
  // A POST of a form of `page` (its page token and `fields`).
  HttpResponse Post(const std::string& path, const std::string& page, FormValues fields) {
    fields["token"] = HiddenValue(page, "token");
    return router_->Answer(Request("POST", path, std::move(fields)));
  }
  void LogIn() {
    const HttpResponse res =
        router_->Answer(Request("POST", "/manage/login", {{"passcode", kPasscode}}));
    ASSERT_EQ(res.status, 303);
    const std::string set = HeaderOf(res, "Set-Cookie");
    ASSERT_NE(set.find("HttpOnly"), std::string::npos);
    ASSERT_NE(set.find("SameSite=Strict"), std::string::npos);
    cookie_ = set.substr(0, set.find(';'));
  }
  // The pool's files, to see that nothing changed.
  std::string PoolFiles() const {
    std::string all;
    for (const char* name : {"ROUND1.DAT", "GAMES.DAT", "HISTORY.DAT", "TOURNIX.DAT"})
      all += name + std::string(":") + (FileExists(name) ? ReadFileBytes(name) : "-") + "\n";
    return all;
  }
  static bool FileExists(const std::string& name) {
    struct stat st;
    return stat(name.c_str(), &st) == 0;
  }

  std::vector<std::string> log_;
  std::unique_ptr<ManagerPages> manager_;
  std::unique_ptr<LinkStore> links_;
  std::unique_ptr<FormFlow> form_;
  HostCheck hosts_{{}};
  GuessThrottle guesses_;
  std::unique_ptr<Router> router_;
  std::string cookie_;
};

// Round 1 recorded a game at a time from the results page: each tap a POST
// redirected back, and the round's file, made with its last game, holds
// option R's bytes.
TEST_F(ManagerPagesTest, ARoundRecordedGameByGameIsOptionRsRoundFile) {
  LogIn();
  const Bracket results = Results2023();
  std::vector<TeamName> winners;
  for (int g = 1; g <= GamesInRound(1); ++g) {
    const HttpResponse page = Get("/manage");
    ASSERT_EQ(page.status, 200);
    const std::string game = "1." + std::to_string(g);
    ASSERT_NE(page.body.find("value=\"" + game + "\""), std::string::npos) << game;
    const HttpResponse done =
        Post("/manage/result", page.body, {{"game", game}, {"winner", results[1][g].str()}});
    ASSERT_EQ(done.status, 303) << game;
    EXPECT_EQ(HeaderOf(done, "Location"), "/manage");
    winners.push_back(results[1][g]);
    if (g < GamesInRound(1)) {
      EXPECT_FALSE(FileExists("ROUND1.DAT")) << game;
    }
  }
  EXPECT_EQ(ReadFileBytes("ROUND1.DAT"), RoundFileBytes(winners));
  EXPECT_FALSE(FileExists("GAMES.DAT"));
  // The page after the last one says what it did, once.
  const HttpResponse after = Get("/manage");
  EXPECT_NE(after.body.find("Recorded"), std::string::npos);
  EXPECT_EQ(Get("/manage").body.find("Recorded"), std::string::npos);
}

// A wrong passcode opens nothing; the tries of one address are slowed and
// the first refusal of a burst logged, while another address logs in.
TEST_F(ManagerPagesTest, AWrongPasscodeIsRefusedAndItsTriesSlowed) {
  auto login = [this](const std::string& typed, const std::string& client) {
    return router_->Answer(Request("POST", "/manage/login", {{"passcode", typed}}, client));
  };
  for (int i = 0; i < kGuessBurst; ++i) {
    const HttpResponse res = login("guess", "127.0.0.9");
    EXPECT_EQ(res.status, 303);
    EXPECT_EQ(HeaderOf(res, "Location"), "/manage?wrong=1");
    EXPECT_EQ(HeaderOf(res, "Set-Cookie"), "");
  }
  EXPECT_TRUE(log_.empty());
  const HttpResponse refused = login(kPasscode, "127.0.0.9");
  EXPECT_EQ(refused.status, 429);
  EXPECT_EQ(HeaderOf(refused, "Set-Cookie"), "");
  EXPECT_EQ(login("guess", "127.0.0.9").status, 429);
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_NE(log_[0].find("manager's passcode tries from 127.0.0.9 refused"), std::string::npos);
  EXPECT_EQ(log_[0].find(kPasscode), std::string::npos);
  EXPECT_NE(HeaderOf(login(kPasscode, "127.0.0.10"), "Set-Cookie"), "");
  // Without the session's cookie the pages show the login only.
  EXPECT_NE(Get("/manage/entries").body.find("name=\"passcode\""), std::string::npos);
}

// A POST that lacks the page's token, carries another session's, or comes
// from another origin changes nothing; the same POST from the page does.
TEST_F(ManagerPagesTest, AChangeWithoutThePagesTokenOrFromAnotherOriginChangesNothing) {
  LogIn();
  const std::string page = Get("/manage").body;
  const std::string token = HiddenValue(page, "token");
  ASSERT_EQ(token.size(), 64u);
  const std::string before = PoolFiles();
  const std::string team = Results2023()[0][1].str();
  struct Case {
    const char* what;
    std::string token, origin, referer;
  };
  const Case cases[] = {
      {"no token", "", kSite, ""},
      {"another session's token", ManagerPageToken(std::string(64, 'a')), kSite, ""},
      {"another origin", token, "http://evil.example", ""},
      {"an opaque origin", token, "null", ""},
      {"another site's referer", token, "", "http://evil.example/manage"},
      {"neither origin nor referer", token, "", ""},
  };
  for (const Case& c : cases) {
    HttpRequest req =
        Request("POST", "/manage/result", {{"game", "1.1"}, {"winner", team}, {"token", c.token}});
    req.origin = c.origin;
    req.referer = c.referer;
    EXPECT_EQ(router_->Answer(req).status, 403) << c.what;
    EXPECT_EQ(PoolFiles(), before) << c.what;
  }
  HttpRequest good =
      Request("POST", "/manage/result", {{"game", "1.1"}, {"winner", team}, {"token", token}});
  good.origin = "";
  good.referer = std::string(kSite) + "/manage";
  EXPECT_EQ(router_->Answer(good).status, 303);
  EXPECT_NE(PoolFiles(), before);
}

// Plain HTTP from another machine gets no manager's page, not even the
// login; over HTTPS it does, and the cookie is then Secure.
TEST_F(ManagerPagesTest, PlainHttpFromAnotherAddressIsRefused) {
  for (const char* method : {"GET", "POST"}) {
    HttpRequest req = Request(method, method == std::string("GET") ? "/manage" : "/manage/login",
                              {{"passcode", kPasscode}}, "192.168.1.20");
    const HttpResponse res = router_->Answer(req);
    EXPECT_EQ(res.status, 403) << method;
    EXPECT_EQ(HeaderOf(res, "Set-Cookie"), "") << method;
    req.https = true;
    req.origin = "https://127.0.0.1:8080";
    const HttpResponse secure = router_->Answer(req);
    if (req.method == "GET")
      EXPECT_EQ(secure.status, 200);
    else
      EXPECT_NE(HeaderOf(secure, "Set-Cookie").find("; Secure"), std::string::npos);
  }
}

TEST_F(ManagerPagesTest, AServerWithoutTheManagersPasscodeHasNoManagersPages) {
  const Router plain(nullptr, *form_, hosts_, guesses_, nullptr);
  for (const char* path : {"/manage", "/manage/entries"})
    EXPECT_EQ(plain.Answer(Request("GET", path)).status, 404) << path;
}

// The waiting file added through the list's button is one entry; the same
// button sent again adds nothing.
TEST_F(ManagerPagesTest, AWaitingFileAddedTwiceIsOneEntry) {
  WriteFileBytes("16100635.PIX", CrLfLines(EntryLines("Pat [141]", Results2023())));
  LogIn();
  const std::string page = Get("/manage/waiting").body;
  ASSERT_NE(page.find("Pat [141]"), std::string::npos);
  ASSERT_NE(page.find("to be added"), std::string::npos);
  FormValues shown{{"shown", HiddenValue(page, "shown")}};
  EXPECT_EQ(Post("/manage/waiting", page, shown).status, 303);
  EXPECT_EQ(ReadFileBytes("TOURNIX.DAT"), CrLfLines(EntryLines("Pat [141]", Results2023())));
  EXPECT_FALSE(FileExists("16100635.PIX"));
  EXPECT_NE(Get("/manage/waiting").body.find("1 entry added"), std::string::npos);
  EXPECT_EQ(Post("/manage/waiting", page, shown).status, 303);
  EXPECT_EQ(ReadFileBytes("TOURNIX.DAT"), CrLfLines(EntryLines("Pat [141]", Results2023())));
}

// A correction and a removal are written only as their review pages showed
// them: a confirmation of a review the pool has moved past changes nothing.
TEST_F(ManagerPagesTest, ACorrectionOrARemovalIsWrittenOnlyAsItsReviewShowed) {
  const Bracket results = Results2023();
  WritePicksFile({EntryLines("Pat [141]", results), EntryLines("Kim [120]", results)});
  LogIn();
  const std::string loser =
      results[0][1] == results[1][1] ? results[0][2].str() : results[0][1].str();
  Post("/manage/result", Get("/manage").body, {{"game", "1.1"}, {"winner", results[1][1].str()}});
  const std::string review = Get("/manage/correct", {{"game", "1.1"}, {"winner", loser}}).body;
  ASSERT_NE(review.find("Standings that change"), std::string::npos);
  ASSERT_NE(review.find("Pat [141]"), std::string::npos);
  // Another game recorded meanwhile moves the standings: the review is stale.
  Post("/manage/result", Get("/manage").body, {{"game", "1.2"}, {"winner", results[1][2].str()}});
  const std::string before = PoolFiles();
  FormValues confirm{{"game", "1.1"}, {"winner", loser}, {"shown", HiddenValue(review, "shown")}};
  EXPECT_EQ(Post("/manage/correct", review, confirm).status, 303);
  EXPECT_EQ(PoolFiles(), before);
  const std::string fresh = Get("/manage/correct", {{"game", "1.1"}, {"winner", loser}}).body;
  confirm["shown"] = HiddenValue(fresh, "shown");
  EXPECT_EQ(Post("/manage/correct", fresh, confirm).status, 303);
  EXPECT_NE(ReadFileBytes("GAMES.DAT").find(loser), std::string::npos);

  const std::string removal = Get("/manage/remove", {{"line", "1"}}).body;
  ASSERT_NE(removal.find("Remove from TOURNIX.DAT the entry at line 1:"), std::string::npos);
  EXPECT_EQ(Post("/manage/remove", removal, {{"line", "1"}, {"shown", "stale"}}).status, 303);
  EXPECT_EQ(ReadFileBytes("TOURNIX.DAT"), CrLfLines(EntryLines("Pat [141]", results)) +
                                              CrLfLines(EntryLines("Kim [120]", results)));
  EXPECT_EQ(
      Post("/manage/remove", removal, {{"line", "1"}, {"shown", HiddenValue(removal, "shown")}})
          .status,
      303);
  EXPECT_EQ(ReadFileBytes("TOURNIX.DAT"), CrLfLines(EntryLines("Kim [120]", results)));
}

// The final's points come after its winner, as `result 6.1 WINNER --points`.
TEST_F(ManagerPagesTest, TheFinalsPointsAreRecordedAfterItsWinner) {
  InstallResults(Results2023(), kRounds);
  LogIn();
  const std::string page = Get("/manage").body;
  ASSERT_NE(page.find("Record the points"), std::string::npos);
  EXPECT_EQ(Post("/manage/result", page,
                 {{"game", "6.1"}, {"winner", Results2023()[kRounds][1].str()}, {"points", "140"}})
                .status,
            303);
  EXPECT_EQ(ReadFileBytes("FINAL.DAT"), FinalPointsBytes(140));
  EXPECT_EQ(Get("/manage").body.find("Record the points"), std::string::npos);
}

// A large pool's entries a page at a time, each with its removal's link.
TEST_F(ManagerPagesTest, TheEntriesAreListedAPageAtATime) {
  std::vector<std::vector<std::string>> entries;
  for (int i = 1; i <= 501; ++i)
    entries.push_back(EntryLines("Player " + std::to_string(i), Results2023()));
  WritePicksFile(entries);
  LogIn();
  const std::string first = Get("/manage/entries").body;
  const std::string second = Get("/manage/entries", {{"page", "2"}}).body;
  EXPECT_NE(first.find(">Player 500<"), std::string::npos);
  EXPECT_EQ(first.find(">Player 501<"), std::string::npos);
  EXPECT_NE(first.find("href=\"/manage/entries?page=2\""), std::string::npos);
  EXPECT_NE(second.find("href=\"/manage/remove?line=32001\""), std::string::npos);
  EXPECT_EQ(second.find(">Player 500<"), std::string::npos);
}

// The manager's passcode opens the pool's files: a file that others than its
// owner may read or write is refused, whatever it holds.
TEST_F(ManagerPagesTest, APasscodeFileOthersMayReadOrWriteIsRefused) {
  WriteFileBytes("secret.txt", "open sesame\n");
  for (const mode_t mode : {0600, 0400, 0640, 0604, 0620, 0602}) {
    chmod("secret.txt", mode);
    std::string error;
    const bool refused = (mode & 077) != 0;
    EXPECT_EQ(!Passcode::FromPrivateFile("secret.txt", error).has_value(), refused) << mode;
    EXPECT_EQ(error.find("chmod 600") != std::string::npos, refused) << mode << " " << error;
  }
}

}  // namespace
}  // namespace web

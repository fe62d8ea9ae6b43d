/*
 * Runs a whole server on a thread of the test process and drives it over loopback, with httplib as
 * the client for ordinary requests and bare sockets where the exact bytes or their timing matter.
 * A test sets options_ first, then calls Start, which returns once the server listens; TearDown
 * stops it and waits for its thread. What a test expects is checked twice where it can be: in the
 * answers, and in the files left in the pool directory. Bare file names and Dir() are used for the
 * same files, so the tests count on Dir() being the working directory.
 */
#include "web/server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "tests/pools.h"
#include "tests/web_test_util.h"
#include "web/limits.h"
#include "web/link_store.h"
#include "web/pages.h"
#include "web/pix_file.h"
#include "web/pool_loader.h"

namespace web {
namespace {

// Sends `bytes` on a new connection from `from` and reads until the server
// closes it or `seconds` pass.
std::string RawExchange(int port, const std::string& bytes, const char* from = "127.0.0.1",
                        int seconds = 5) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in own{};
  own.sin_family = AF_INET;
  inet_pton(AF_INET, from, &own.sin_addr);
  bind(fd, reinterpret_cast<sockaddr*>(&own), sizeof own);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The limit holds for one recv, so the wait begins anew with each piece that arrives.
  timeval limit{seconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  std::string answer;
  // A connection that fails gives an empty answer, which matches no status line a caller looks
  // for.
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    // The server may close before it has read everything, as it may with oversized headers.
    // Without MSG_NOSIGNAL a send on the closed connection could raise SIGPIPE and end the whole
    // test process.
    send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    char buf[4096];
    ssize_t n;
    while ((n = recv(fd, buf, sizeof buf, 0)) > 0) answer.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return answer;
}

// A server on an ephemeral loopback port over the 2023 field, writing .PIX
// files into the test's directory.
class ServerTest : public PoolTest {
 protected:
  // Works only with options the server accepts: the wait at the end is over when on_ready is
  // called, and that happens once the server listens. Without a view the pool is the 2023 field
  // alone. A provider given here takes the place of the view, which is then not used. May be
  // called again after the thread is joined, and options_ then keeps what the test put into it.
  void Start(const std::string& passcode = "", std::shared_ptr<PoolView> view = nullptr,
             ViewProvider provider = nullptr) {
    if (!view) {
      view = std::make_shared<PoolView>();
      view->field = Field2023();
    }
    options_.listen = "127.0.0.1:0";
    options_.pool_dir = Dir();
    // The server shares its process with the test runner, so SIGINT and SIGTERM are left to the
    // runner.
    options_.handle_signals = false;
    if (!passcode.empty()) {
      WriteFileBytes("passcode.txt", passcode + "\n");
      options_.passcode_file = Dir() + "/passcode.txt";
    }
    // Carries the port from the server's thread to this one. stop_ is set before the promise, so
    // it can be called as soon as Start returns. The callback refers to this local promise and is
    // therefore set anew by each Start.
    std::promise<int> ready;
    options_.on_ready = [&](int port, std::function<void()> stop) {
      stop_ = stop;
      ready.set_value(port);
    };
    // The same object for every request: files written while the server runs do not change this
    // view.
    if (!provider) provider = [view] { return view; };
    // The thread reads options_ and writes result_ in the fixture itself, so leave options_ alone
    // while the server runs and read result_ only after the join.
    thread_ = std::thread([this, provider] { result_ = RunServer(options_, provider); });
    port_ = ready.get_future().get();
  }
  void TearDown() override {
    // Not joinable when the test never called Start or has joined the thread itself. A thread
    // still joinable when the fixture is destroyed would end the process. The server stops before
    // the base class cleans up, so nothing serves from the directory by then.
    if (thread_.joinable()) {
      stop_();
      thread_.join();
      EXPECT_EQ(result_.status, ServeResult::Status::kStopped);
    }
    PoolTest::TearDown();
  }
  // A complete entry in one POST: all the picks, the name, the tiebreaker and the order to send.
  // The length of the name chooses between two brackets, so a reader who knows the name can work
  // out the picks: "Pat" has 3 characters and gets BracketValues(false), "Player 7" has 8 and gets
  // BracketValues(true).
  httplib::Params Whole(const std::string& name) {
    httplib::Params p;
    for (const auto& [k, v] : BracketValues(name.size() % 2 == 0)) p.emplace(k, v);
    p.emplace("name", name);
    p.emplace("tiebreaker", "141");
    p.emplace("stage", "7");
    p.emplace("send", "1");
    return p;
  }
  // Names without their directory, in no particular order. Only the last extension counts, so a
  // leftover such as x.PIX.tmp is not listed.
  std::vector<std::string> PixFiles() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Dir())) {
      if (e.path().extension() == ".PIX") names.push_back(e.path().filename());
    }
    return names;
  }

  ServerOptions options_;
  std::function<void()> stop_;
  std::thread thread_;
  // The free port the system chose; a server started again may get another.
  int port_ = 0;
  ServeResult result_;
};

// From eight addresses of loopback, within the connections one address may
// hold (limits.h).
TEST_F(ServerTest, TwoHundredSubmissionsAtOnceGiveTwoHundredWholeFiles) {
  Start();
  constexpr int kSubmissions = 200;
  std::vector<std::thread> clients;
  std::atomic<int> redirected{0};
  for (int i = 0; i < kSubmissions; ++i) {
    clients.emplace_back([&, i] {
      httplib::Client client("127.0.0.1", port_);
      client.set_interface("127.0.0." + std::to_string(10 + i % 8));
      client.set_read_timeout(30, 0);
      auto res = client.Post("/enter", Whole("Player " + std::to_string(i)));
      if (res && res->status == 303)
        ++redirected;
      else
        ADD_FAILURE() << (res ? std::to_string(res->status) : httplib::to_string(res.error()));
    });
  }
  for (std::thread& t : clients) t.join();
  EXPECT_EQ(redirected, kSubmissions);
  std::vector<std::string> files = PixFiles();
  ASSERT_EQ(files.size(), static_cast<size_t>(kSubmissions));
  std::set<std::string> players;
  const std::vector<std::string> field = Field2023();
  // Each file is checked against its own first line. From "Player 42 [141]" the name is "Player
  // 42", 9 characters, so the picks must be those of BracketValues(false). Two submissions mixed
  // up in one file, or a file cut short, would differ from the bytes built here.
  for (const std::string& f : files) {
    const std::string bytes = ReadFileBytes(f);
    const std::string player = bytes.substr(0, bytes.find("\r\n"));
    players.insert(player);
    const std::string name = player.substr(0, player.find(" ["));
    PickCheck picks = CheckPicks(BracketValues(name.size() % 2 == 0), kRounds);
    EXPECT_EQ(bytes, PixBytes(name + " [141]", PickNames(picks.bracket, field))) << f;
  }
  // 200 files could still hold one player twice and miss another; 200 different first lines rule
  // that out.
  EXPECT_EQ(players.size(), static_cast<size_t>(kSubmissions));
  // An iterator equal to the end iterator means an empty directory, where the loop below would
  // check nothing.
  EXPECT_EQ(std::filesystem::directory_iterator(Dir()) == std::filesystem::directory_iterator(),
            false);
  for (const auto& e : std::filesystem::directory_iterator(Dir())) {
    if (e.path().filename() == kPixLinksName) {
      EXPECT_EQ(e.status().permissions(),
                std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
          << "the links are the server's user's alone";
      continue;
    }
    EXPECT_EQ(e.path().extension(), ".PIX") << "no temporary file stays: " << e.path();
  }
}

// The address a redirect from `from` leads to.
std::string Resolve(std::string from, std::string location) {
  // Follows a relative Location as a browser does. From "/enter/abc" to "../mine/abc": the last
  // part goes, leaving "/enter/"; the "../" takes off one more directory, leaving "/"; the result
  // is "/mine/abc". The search starts at size - 2 to step over the closing slash. A query in
  // `from` goes with the last part. A Location that starts with a slash is not handled.
  from.erase(from.rfind('/') + 1);
  while (location.rfind("../", 0) == 0) {
    location.erase(0, 3);
    from.erase(from.rfind('/', from.size() - 2) + 1);
  }
  return from + location;
}

// A refused entry is answered with a 303 just as an accepted one is, so the test follows each
// redirect to see what the player is told, and counts the .PIX files at the end of the refusals.
TEST_F(ServerTest, WrongOrMissingPasscodeIsRefused) {
  Start("open sesame");
  httplib::Client client("127.0.0.1", port_);
  // Straight to the end without the passcode.
  auto res = client.Post("/enter", Whole("Pat"));
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 303);
  res = client.Get(Resolve("/enter", res->get_header_value("Location")));
  ASSERT_TRUE(res);
  EXPECT_NE(res->body.find("There is a problem"), std::string::npos);
  httplib::Params details{
      {"stage", "0"}, {"name", "Pat"}, {"tiebreaker", "141"}, {"passcode", "open sesam"}};
  res = client.Post("/enter", details);
  ASSERT_TRUE(res);
  // Has the form's identifier in its path and the step in its query, as in "/enter/<id>?step=0".
  const std::string step = Resolve("/enter", res->get_header_value("Location"));
  res = client.Get(step);
  ASSERT_TRUE(res);
  EXPECT_NE(res->body.find("The passcode is not right"), std::string::npos);
  // The wrong text is the right passcode less its last letter, so this search would find either of
  // them on the page.
  EXPECT_EQ(res->body.find("open sesam"), std::string::npos) << "never shown back";
  // A form whose passcode was wrong sends nothing, nor one the server never gave.
  const std::string form = step.substr(0, step.find('?'));
  res = client.Post(form, Whole("Pat"));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 303);
  res = client.Post("/enter/" + std::string(64, 'a'), Whole("Pat"));
  ASSERT_TRUE(res);
  // Only the directory of the first argument matters to Resolve, so "/enter/x" stands for any
  // form.
  EXPECT_EQ(client.Get(Resolve("/enter/x", res->get_header_value("Location")))->status, 404);
  EXPECT_TRUE(PixFiles().empty());

  // The right passcode leads on to round 1; from there, the bracket goes in.
  details.find("passcode")->second = "open sesame";
  res = client.Post(form, details);
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 303);
  res = client.Get(Resolve(form, res->get_header_value("Location")));
  ASSERT_TRUE(res);
  EXPECT_NE(res->body.find("<h1>Round 1</h1>"), std::string::npos);
  EXPECT_EQ(res->body.find("open sesame"), std::string::npos);
  // Whole carries no passcode. It is accepted now because this form has already passed that step,
  // where the same POST was refused above.
  res = client.Post(form, Whole("Pat"));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 303);
  // "/enter/" is 7 characters long, so substr(7) is the identifier: the private link goes by the
  // same one as the form.
  EXPECT_EQ(Resolve(form, res->get_header_value("Location")), "/mine/" + form.substr(7));
  EXPECT_EQ(PixFiles().size(), 1u);
}

// The drafts are counted against the address each request came from: one
// address's crowd of forms drops its own oldest, not another address's.
TEST_F(ServerTest, DraftsAreCappedPerClientAddress) {
  Start();
  auto begin = [this](httplib::Client& client) {
    auto res = client.Post("/enter",
                           httplib::Params{{"stage", "0"}, {"name", "Pat"}, {"tiebreaker", "141"}});
    EXPECT_TRUE(res && res->status == 303);
    return res ? "/" + res->get_header_value("Location") : std::string();
  };
  httplib::Client crowd("127.0.0.1", port_), other("127.0.0.1", port_);
  crowd.set_interface("127.0.0.9");
  other.set_interface("127.0.0.10");
  const std::string first = begin(crowd), others = begin(other);
  // Shows that the form was there to begin with; without this the 404 below could mean it was
  // never kept.
  EXPECT_EQ(crowd.Get(first)->status, 200);
  // With `first` the crowd has now begun kDraftsPerAddress + 1 forms, one more than it may keep,
  // so just the oldest has to go.
  for (size_t i = 0; i < kDraftsPerAddress; ++i) begin(crowd);
  EXPECT_EQ(crowd.Get(first)->status, 404) << "the crowd's oldest form dropped";
  EXPECT_EQ(other.Get(others)->status, 200) << "another address's form kept";
}

// A replacement keeps the private link: the link shows the new bracket, and
// the one .PIX file holds it.
TEST_F(ServerTest, AReplacementKeepsItsPrivateLink) {
  Start();
  httplib::Client client("127.0.0.1", port_);
  auto res = client.Post("/enter", Whole("Pat"));
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 303);
  // The private link, "/mine/<id>".
  const std::string link = Resolve("/enter", res->get_header_value("Location"));
  res = client.Get(link);
  ASSERT_TRUE(res);
  EXPECT_NE(res->body.find("http://127.0.0.1:" + std::to_string(port_) + link), std::string::npos)
      << "the whole link, from the request's Host";
  res = client.Post(link, httplib::Params{{"edit", "1"}});
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 303);
  const std::string form = Resolve(link, res->get_header_value("Location"));
  // "/mine/" is 6 characters long. The form that opens has the link's identifier, and it starts at
  // step 0, the player's details.
  EXPECT_EQ(form, "/enter/" + link.substr(6) + "?step=0");
  // Whole("Pat") sent BracketValues(false); the replacement, the other one.
  httplib::Params replacement = Whole("Pat");
  // Both brackets have the same keys, so each find succeeds and the value is replaced; an emplace
  // would send two picks for one game.
  for (const auto& [k, v] : BracketValues(true)) replacement.find(k)->second = v;
  res = client.Post(form.substr(0, form.find('?')), replacement);
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 303);
  EXPECT_EQ(Resolve(form, res->get_header_value("Location")), link);
  const std::vector<std::string> files = PixFiles();
  // Still one file: the replacement takes the old one's place and does not stand beside it.
  ASSERT_EQ(files.size(), 1u);
  const std::vector<std::string> field = Field2023();
  const std::array<std::string, kPicks> picks =
      PickNames(CheckPicks(BracketValues(true), kRounds).bracket, field);
  EXPECT_EQ(ReadFileBytes(files[0]), PixBytes("Pat [141]", picks));
  res = client.Get(link);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  // The link shows the new champion, says the new file waits, and still
  // offers a replacement: not the old bracket, whose file is gone. (Every
  // team's name is somewhere on the page, in the bracket picture.)
  const std::string old_champion =
      PickNames(CheckPicks(BracketValues(false), kRounds).bracket, field)[kPicks - 1];
  // If both brackets had the same champion, the check of the champion below would pass on the old
  // bracket too.
  ASSERT_NE(picks[kPicks - 1], old_champion);
  EXPECT_NE(res->body.find("It is waiting for the pool manager"), std::string::npos);
  EXPECT_NE(res->body.find("<dt>Champion</dt><dd>" + HtmlEscape(picks[kPicks - 1]) + "</dd>"),
            std::string::npos);
  EXPECT_NE(res->body.find("Replace my bracket"), std::string::npos);
}

// The server stopped and started again on the same pool: the private link
// still shows its bracket and replaces it; what a killed server left aside
// is gone once it starts.
TEST_F(ServerTest, ARestartKeepsThePrivateLinksAndRemovesTheLeftovers) {
  Start();
  auto res = httplib::Client("127.0.0.1", port_).Post("/enter", Whole("Pat"));
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 303);
  const std::string link = Resolve("/enter", res->get_header_value("Location"));
  // The join has to come before the next Start: assigning to a std::thread that is still joinable
  // ends the process.
  stop_();
  thread_.join();
  // The two leftovers fare differently: the .tmp was never a finished entry and is deleted, while
  // the .old holds an entry that was set aside and gets its name back, without the leading dot and
  // the ".old".
  WriteFileBytes(".web-0123456789abcdef.PIX.tmp", "Never sent [1]\r\n");
  WriteFileBytes(".09000000.PIX.old", "Set aside [2]\r\n");
  // The server's messages outlive the test's body until TearDown stops it.
  auto logged = std::make_shared<std::vector<std::string>>();
  // The vector is held by a shared_ptr because the lambda lives in options_ and may still be
  // called when the locals of this test are gone.
  options_.log = [logged](const std::string& line) { logged->push_back(line); };

  Start();
  EXPECT_FALSE(std::filesystem::exists(".web-0123456789abcdef.PIX.tmp"));
  EXPECT_FALSE(std::filesystem::exists(".09000000.PIX.old"));
  EXPECT_EQ(ReadFileBytes("09000000.PIX"), "Set aside [2]\r\n") << "given back, not lost";
  EXPECT_NE(
      std::find_if(logged->begin(), logged->end(),
                   [](const std::string& l) { return l.rfind("09000000.PIX given back", 0) == 0; }),
      logged->end());
  // Out of the way, so that the count of .PIX files below is of Pat's entry alone.
  std::filesystem::remove("09000000.PIX");
  httplib::Client client("127.0.0.1", port_);
  res = client.Get(link);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_NE(res->body.find("Pat [141]"), std::string::npos);
  EXPECT_NE(res->body.find("Replace my bracket"), std::string::npos);
  res = client.Post(link, httplib::Params{{"edit", "1"}});
  ASSERT_TRUE(res);
  const std::string form = Resolve(link, res->get_header_value("Location"));
  httplib::Params replacement = Whole("Pat");  // the other bracket of BracketValues
  for (const auto& [k, v] : BracketValues(true)) replacement.find(k)->second = v;
  res = client.Post(form.substr(0, form.find('?')), replacement);
  ASSERT_TRUE(res);
  EXPECT_EQ(Resolve(form, res->get_header_value("Location")), link);
  const std::vector<std::string> files = PixFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(ReadFileBytes(files[0]),
            PixBytes("Pat [141]",
                     PickNames(CheckPicks(BracketValues(true), kRounds).bracket, Field2023())));
}

// Entries close once round 1 has its results: ROUND1.DAT, not a later round.
TEST_F(ServerTest, EntriesCloseWithTheFirstRoundsResults) {
  for (int through : {0, 1}) {
    // Each turn of the loop makes a pool of its own by calling SetUp and TearDown itself. The
    // framework calls both around the test as well, so each runs twice in a row once, and both
    // have to bear that. If an ASSERT leaves the loop early, the framework's TearDown stops the
    // server.
    SetUp();
    InstallResults(Results2023(), through);
    // Loaded after the results are installed and before the server starts, since the view is not
    // read again.
    Start("", LoadPoolView(Dir()));
    httplib::Client client("127.0.0.1", port_);
    auto res = client.Get("/enter");
    ASSERT_TRUE(res);
    const bool closed =
        res->body.find("Entries closed when the first round got its results.") != std::string::npos;
    EXPECT_EQ(closed, through == 1) << "through round " << through;
    res = client.Post("/enter", Whole("Pat"));
    ASSERT_TRUE(res);
    // Open or closed, the answer is a redirect; the number of files below tells the two apart.
    EXPECT_EQ(res->status, 303) << "through round " << through;
    EXPECT_EQ(PixFiles().size(), through == 1 ? 0u : 1u) << "through round " << through;
    TearDown();
  }
}

// A game recorded by tournix-pool result closes the form as ROUND1.DAT does.
TEST_F(ServerTest, EntriesCloseWithTheFirstRecordedGame) {
  // Through round 0: no round has its results, so only the game recorded below can close the
  // entries.
  InstallResults(Results2023(), 0);
  WriteFileBytes("GAMES.DAT", "1.1 Fairleigh Dickinson\r\n");
  Start("", LoadPoolView(Dir()));
  httplib::Client client("127.0.0.1", port_);
  auto res = client.Get("/enter");
  ASSERT_TRUE(res);
  EXPECT_NE(res->body.find("Entries closed when the first game&#39;s result was recorded."),
            std::string::npos)
      << res->body;
  res = client.Post("/enter", Whole("Pat"));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 303);
  // An accepted entry redirects with a 303 too, but to its private link.
  EXPECT_EQ(res->get_header_value("Location"), "enter") << "back to the closed form";
  EXPECT_TRUE(PixFiles().empty());
}

// mktime alone would not do for such dates: it turns February 31 of 2025 into March 3 without
// complaint, so the parser has to notice the difference itself. 2024 is a leap year and 2025 is
// not, hence the two answers for February 29. Text after the minutes and a missing time are
// refused as well. Only the validity is compared, because the value depends on the time zone of
// the machine.
TEST(CloseTimeTest, OnlyDatesOfTheCalendar) {
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"2025-03-20 12:00", true},   {"2024-02-29 23:59", true},  {"2025-02-28 00:00", true},
      {"2025-02-31 12:00", false},  {"2025-02-29 12:00", false}, {"2025-04-31 12:00", false},
      {"2025-13-01 12:00", false},  {"2025-03-20 24:00", false}, {"2025-03-20 12:60", false},
      {"2025-03-20 12:00x", false}, {"2025-03-20", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseCloseTime(c.text).has_value(), c.valid) << c.text;
}

// RunServer is called on the test's own thread, which works only because it refuses before it
// serves; otherwise the call would not return. The null provider is never asked for a view. The
// options are local and thread_ stays unused, so TearDown has no server to stop.
TEST_F(ServerTest, BeyondLoopbackNeedsAPasscodeFile) {
  ServerOptions options;
  options.listen = "0.0.0.0:0";
  const ServeResult result = RunServer(options, nullptr);
  EXPECT_EQ(result.status, ServeResult::Status::kNotStarted);
  EXPECT_NE(result.error.find("passcode"), std::string::npos);
}

// What the server answers to the garbage is not looked at; the page asked for afterwards shows
// that it still serves.
TEST_F(ServerTest, StaysUpUnderMalformedAndSlowRequests) {
  Start();
  const char* garbage[] = {"\x16\x03\x01\x02\x00garbage\r\n\r\n", "GET\r\n\r\n",
                           "POST /enter HTTP/1.1\r\nContent-Length: 99999999\r\n\r\nx",
                           "GET /entry-99999999999.html HTTP/1.1\r\n\r\n"};
  for (const char* g : garbage) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port_));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_GT(write(fd, g, strlen(g)), 0);
    // Tells the server that no more will come, so it need not wait for the rest of an unfinished
    // request. The reads below end when it closes its side; they have no time limit of their own.
    shutdown(fd, SHUT_WR);
    char buf[512];
    while (read(fd, buf, sizeof buf) > 0) {
    }
    close(fd);
  }
  // A client that opens connections and says nothing holds no page back.
  std::vector<int> idle;
  // Eight silent connections are twice the default of four event loops: were each to occupy a
  // loop, none would be left for the page below.
  for (int i = 0; i < 8; ++i) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port_));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    idle.push_back(fd);
  }
  httplib::Client client("127.0.0.1", port_);
  auto res = client.Get("/results.html");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  // One byte over the limit, the smallest body that must be refused.
  auto big = client.Post("/enter", std::string(kMaxBodyBytes + 1, 'x'),
                         "application/x-www-form-urlencoded");
  ASSERT_TRUE(big);
  EXPECT_EQ(big->status, 413);
  // Closed only now, so that the connections are open during both requests above.
  for (int fd : idle) close(fd);
}

// Every refusal is answered at once, with its status, a page and the
// headers of every page; the names given by --host are answered too.
TEST_F(ServerTest, RefusalsCarryTheirStatusAndTheHeadersOfEveryPage) {
  options_.hosts = {"pool.office"};
  Start();
  const std::string host = "Host: 127.0.0.1\r\n";
  // "Connection: close" lets RawExchange end with the answer and not with its time limit.
  auto get = [](const std::string& headers) {
    return "GET / HTTP/1.1\r\n" + headers + "Connection: close\r\n\r\n";
  };
  // Announces a length and sends no body, so the refusal has to come from Content-Length alone.
  auto post = [&host](size_t length) {
    return "POST /enter HTTP/1.1\r\n" + host +
           "Content-Type: application/x-www-form-urlencoded\r\n" +
           "Content-Length: " + std::to_string(length) + "\r\n\r\n";
  };
  // The padding of 12 KiB fits within the limit together with the other headers; padding of
  // kMaxHeaderBytes is over it as soon as any other header is added. The host named by --host
  // comes with a port that is not the one listened on, and is answered all the same. The request
  // without a Host is HTTP/1.0, where leaving it out is allowed by the protocol, yet it gets a
  // 400.
  struct Case {
    std::string what, request;
    int status;
  } cases[] = {
      {"a page", get(host), 200},
      {"a name given by --host", get("Host: pool.office:8080\r\n"), 200},
      {"headers of 12 KiB", get(host + "X-Pad: " + std::string(12 * 1024, 'p') + "\r\n"), 200},
      {"headers over 16 KiB", get(host + "X-Pad: " + std::string(kMaxHeaderBytes, 'p') + "\r\n"),
       431},
      {"headers far over 16 KiB",
       get(host + "X-Pad: " + std::string(4 * kMaxHeaderBytes, 'p') + "\r\n"), 431},
      {"an unknown host", get("Host: rebound.example\r\n"), 421},
      {"no host", "GET / HTTP/1.0\r\n\r\n", 400},
      {"no page", "GET /nowhere HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n", 404},
      {"a body over 64 KiB announced", post(kMaxBodyBytes + 1), 413},
  };
  for (const Case& c : cases) {
    const std::string answer = RawExchange(port_, c.request);
    // "HTTP/1.1 " is 9 characters and the status 3, so the first 12 are the version and the
    // status.
    EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 " + std::to_string(c.status)) << c.what;
    const std::string headers = answer.substr(0, answer.find("\r\n\r\n"));
    // When the headers are far over the limit, only the status is checked, not the headers of the
    // answer.
    if (c.status != 431 || c.what == "headers over 16 KiB") {
      for (const char* h :
           {"Content-Security-Policy: default-src 'none'", "X-Content-Type-Options: nosniff",
            "Referrer-Policy: no-referrer", "Cache-Control: no-"}) {
        EXPECT_NE(headers.find(h), std::string::npos) << c.what << ": " << h;
      }
    }
    // No answer, refusal or page, may show where the pool is kept on the machine.
    EXPECT_EQ(answer.find(Dir()), std::string::npos) << c.what;
  }
}

// A client that sends a byte a second is cut at the request's deadline, an
// idle one at the idle limit; a player is answered meanwhile.
TEST_F(ServerTest, SlowAndIdleConnectionsAreClosedOnTime) {
  Start();
  using Clock = std::chrono::steady_clock;
  // Gives the seconds until the server closes the connection, or -1 when there was no connection,
  // which fails the lower bounds below.
  auto closed_after = [this](bool trickle) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port_));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const auto start = Clock::now();
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return -1.0;
    const std::string request =
        "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + std::string(64, 's');
    // The receive limit is also the clock of the loop: each recv waits up to a second, so about
    // one byte is sent a second.
    timeval tick{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tick, sizeof tick);
    char buf[512];
    // After 20 seconds the loop gives up, with about 20 bytes sent. The request is 105 bytes long,
    // so it is never complete and the index never wraps.
    for (size_t i = 0; Clock::now() - start < std::chrono::seconds(20); ++i) {
      if (trickle && send(fd, &request[i % request.size()], 1, MSG_NOSIGNAL) != 1) break;
      const ssize_t n = recv(fd, buf, sizeof buf, 0);
      // 0 means that the server closed. EAGAIN or EWOULDBLOCK means only that the second passed
      // without data, and any bytes received are skipped while the wait for the close goes on.
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) break;
    }
    close(fd);
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  // Both run at once, so the page is asked for while they are open, and the test lasts as long as
  // the longer one and not as both together.
  auto slow = std::async(std::launch::async, closed_after, true);
  auto idle = std::async(std::launch::async, closed_after, false);
  httplib::Client client("127.0.0.1", port_);
  auto res = client.Get("/");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  const double slow_seconds = slow.get(), idle_seconds = idle.get();
  EXPECT_GE(slow_seconds, kRequestSeconds - 1);
  EXPECT_LT(slow_seconds, kRequestSeconds + 2);
  EXPECT_GE(idle_seconds, kIdleSeconds - 1);
  EXPECT_LT(idle_seconds, kIdleSeconds + 2);
}

// The deadline is the request's, not the answer's: a page that takes
// longer than kRequestSeconds to make (a what-if of a large pool) is still
// answered, on a connection whose request came whole at once.
TEST_F(ServerTest, ASlowAnswerIsNotCutOffByTheRequestDeadline) {
  auto view = std::make_shared<PoolView>();
  view->field = Field2023();
  // False until the server has started, so that a view asked for during the start would not be
  // delayed.
  std::atomic<bool> slow = false;
  Start("", view, [view, &slow]() -> std::shared_ptr<const PoolView> {
    if (slow) std::this_thread::sleep_for(std::chrono::seconds(kRequestSeconds + 1));
    return view;
  });
  slow = true;
  // Waits 4 seconds longer than the provider sleeps, which leaves time to make the page and send
  // it.
  const std::string answer = RawExchange(
      port_, "GET /results.html HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n",
      "127.0.0.1", kRequestSeconds + 5);
  EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer.substr(0, 200);
  slow = false;
}

// Passcode tries beyond the burst are refused at once (429) and the burst
// is logged once, with the address and without the text tried.
TEST_F(ServerTest, PasscodeTriesAreSlowedPerAddressAndLogged) {
  std::vector<std::string> lines;
  std::mutex lines_mutex;
  options_.log = [&](const std::string& line) {
    // The server calls log from its own threads, while the test reads the lines on this one.
    std::lock_guard<std::mutex> lock(lines_mutex);
    lines.push_back(line);
  };
  Start("open sesame");
  // The status, and for a redirect the step it leads to: 0 again for a
  // wrong passcode, 1 for the right one.
  auto guess = [this](const char* from, const std::string& passcode) {
    // A new client, and so a new connection, for every try: the tries can only be counted together
    // by address.
    httplib::Client client("127.0.0.1", port_);
    client.set_interface(from);
    httplib::Params p{
        {"stage", "0"}, {"name", "Pat"}, {"tiebreaker", "141"}, {"passcode", passcode}};
    auto res = client.Post("/enter", p);
    if (!res) return std::string("none");
    const std::string to = res->get_header_value("Location");
    // For "enter/<id>?step=0" this gives "303?step=0". Without a Location find returns npos, min
    // brings that down to the length, and only the status is left, as in "429".
    return std::to_string(res->status) + to.substr(std::min(to.size(), to.find('?')));
  };
  // One try less than the burst, since the block below spends the last one.
  for (int i = 0; i < kGuessBurst - 1; ++i)
    EXPECT_EQ(guess("127.0.0.7", "guess" + std::to_string(i)), "303?step=0");
  // The last try of the burst goes on a form's own step, as a player who
  // typed it wrong sends it again.
  {
    httplib::Client client("127.0.0.1", port_);
    client.set_interface("127.0.0.7");
    auto res = client.Post(
        "/enter",
        httplib::Params{
            {"stage", "0"}, {"name", "Pat"}, {"tiebreaker", "141"}, {"passcode", "guess-last"}});
    ASSERT_TRUE(res);
    const std::string step = res->get_header_value("Location");
    // The first try over the burst. It goes to the path of an existing form and not to "/enter",
    // and must be counted all the same.
    auto again = client.Post(
        "/" + step.substr(0, step.find('?')),
        httplib::Params{
            {"stage", "0"}, {"name", "Pat"}, {"tiebreaker", "141"}, {"passcode", "guess-next"}});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 429) << "a form's own step counts its tries too";
  }
  for (int i = 0; i < 3; ++i) EXPECT_EQ(guess("127.0.0.7", "guess-late"), "429");
  EXPECT_EQ(guess("127.0.0.7", "open sesame"), "429") << "even the right one waits";
  EXPECT_EQ(guess("127.0.0.8", "open sesame"), "303?step=1") << "another address is not slowed";
  // The server still runs and may add a line while these are read.
  std::lock_guard<std::mutex> lock(lines_mutex);
  int refusals = 0;
  for (const std::string& line : lines) {
    // All the wrong texts contain "guess" and the right one contains "sesame", so these two
    // searches cover everything that was tried.
    EXPECT_EQ(line.find("guess"), std::string::npos) << line;
    EXPECT_EQ(line.find("sesame"), std::string::npos) << line;
    if (line.find("passcode tries from 127.0.0.7 refused") != std::string::npos) ++refusals;
  }
  // Five tries were refused: "guess-next", "guess-late" three times, and the right passcode.
  // Together they make one line in the log.
  EXPECT_EQ(refusals, 1);
}

}  // namespace
}  // namespace web

// The what-if page on the demo pool: what it computes, when it refuses to,
// and the one computation at a time per client address.
#include "web/what_if_page.h"

#include <atomic>
#include <filesystem>
#include <future>
#include <regex>
#include <thread>

#include "pool/what_if.h"
#include "tests/web_test_util.h"
#include "web/limits.h"
#include "web/pool_loader.h"

namespace web {
namespace {

class WhatIfPageTest : public PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    for (const auto& file : std::filesystem::directory_iterator(SourcePath("demo")))
      std::filesystem::copy(file.path(), file.path().filename(),
                            std::filesystem::copy_options::overwrite_existing);
  }
  Reply Ask(WhatIfPages& pages, const FormValues& fields, const std::string& client = "10.0.0.1") {
    return pages.Answer(*LoadPoolView(""), fields, client, PageContext{"", true});
  }
};

bool Has(const Reply& reply, const std::string& text) {
  return reply.html.find(text) != std::string::npos;
}

// The demo pool is decided through round 2 (15 games left): the page
// computes at once, as the outlook does; without round 2, 31 are open and
// the page asks for 11 more winners first.
TEST_F(WhatIfPageTest, ComputesOnlyWithAtMostTwentyGamesOpen) {
  WhatIfPages pages("", {});
  const Reply now = Ask(pages, {});
  EXPECT_EQ(now.status, 200);
  EXPECT_TRUE(Has(now, "No game is fixed")) << now.html;
  EXPECT_TRUE(Has(now, "every one of the 32768 outcomes"));
  // Houston's way to the title: 4 games fixed, 11 open.
  const Reply houston = Ask(pages, {{"g63", "Houston"}});
  EXPECT_TRUE(Has(houston, "<li>Round 3, game 5: Houston</li>")) << houston.html;
  EXPECT_TRUE(Has(houston, "every one of the 2048 outcomes"));
  EXPECT_TRUE(Has(houston, "name=\"g63\" value=\"Houston\" checked"));
  EXPECT_EQ(pages.Computations(), 2u);

  std::filesystem::remove("ROUND2.DAT");
  struct Case {
    FormValues fields;
    const char* shows;
  } cases[] = {
      {{}, "31 games are still open. Choose the winners of 11 more games"},
      // A champion fixes its five games.
      {{{"g63", "Houston"}}, "26 games are still open. Choose the winners of 6 more games"},
      {{{"g63", "Houston"}, {"g61", "Florida Atlantic"}, {"g37", "Alabama"}},
       "21 games are still open. Choose the winners of 1 more game to see"},
      {{{"g63", "Houston"}, {"g61", "Florida Atlantic"}, {"g37", "Alabama"}, {"g58", "Creighton"}},
       "every one of the 262144 outcomes"},
  };
  for (const Case& c : cases) {
    const Reply reply = Ask(pages, c.fields);
    EXPECT_EQ(reply.status, 200);
    EXPECT_TRUE(Has(reply, c.shows)) << c.shows << "\n" << reply.html;
  }
  EXPECT_EQ(pages.Computations(), 3u);  // the last case only
}

// A later winner that is not among the winners chosen before it, or a team
// already out, is shown at its game and nothing is computed.
TEST_F(WhatIfPageTest, ChoicesThatDoNotGoTogetherAreShownNotComputed) {
  WhatIfPages pages("", {});
  const struct {
    FormValues fields;
    const char* problem;
  } cases[] = {
      {{{"g49", "Florida Atlantic"}, {"g57", "Tennessee"}},
       "4.1=Tennessee conflicts with 3.1=Florida Atlantic: game 3.1 cannot be won by both "
       "Tennessee and Florida Atlantic"},
      {{{"g57", "Duke"}}, "4.1=Duke: Duke is out: it lost game 2.2 to Tennessee"},
      {{{"g57", "Nobody"}}, "&quot;Nobody&quot; is not a team of game 4.1"},
  };
  for (const auto& c : cases) {
    const Reply reply = Ask(pages, c.fields);
    EXPECT_EQ(reply.status, 200);
    EXPECT_TRUE(Has(reply, "These winners do not go together")) << reply.html;
    EXPECT_TRUE(Has(reply, "<a href=\"#row-g57\">Round 4, game 1: " + std::string(c.problem)))
        << reply.html;
    EXPECT_TRUE(Has(reply, "class=\"field game has-error\" id=\"row-g57\""));
    EXPECT_FALSE(Has(reply, "Chance of first"));
  }
  EXPECT_EQ(pages.Computations(), 0u);
}

// Answers are kept by the pool's files and the games fixed: the same
// winners, however chosen, are computed once, until the pool changes.
TEST_F(WhatIfPageTest, AnswersAreKeptUntilThePoolChanges) {
  WhatIfPages pages("", {});
  const Reply a = Ask(pages, {{"g57", "Florida Atlantic"}});
  const Reply b =
      Ask(pages, {{"g49", "Florida Atlantic"}, {"g57", "Florida Atlantic"}}, "10.0.0.2");
  auto page = [](const Reply& r) { return r.html.substr(0, r.html.find("Pool read at")); };
  EXPECT_EQ(page(a), page(b));
  EXPECT_EQ(pages.Computations(), 1u);
  WriteFileBytes("WEIGHTS.DAT", "1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n");
  Ask(pages, {{"g57", "Florida Atlantic"}});
  EXPECT_EQ(pages.Computations(), 2u);
}

// With prizes the answer counts the money too: each entry's chance of a
// prize and expected winnings, which add up to what the places pay (the
// demo's 12 entries at 5.00: 60.00), under every set of winners.
TEST_F(WhatIfPageTest, WithPrizesTheAnswerHasTheMoney) {
  WhatIfPages pages("", {});
  EXPECT_FALSE(Has(Ask(pages, {}), "Expected winnings"));
  WriteFileBytes("PRIZES.DAT", "FEE 5.00\r\nPLACE 1 60.00%\r\nPLACE 2 40.00%\r\n");
  for (const FormValues& fields :
       {FormValues{}, FormValues{{"g63", "Houston"}}, FormValues{{"g57", "Florida Atlantic"}}}) {
    const Reply reply = Ask(pages, fields);
    EXPECT_TRUE(Has(reply, "<th scope=\"col\" class=\"num\">Expected winnings</th>")) << reply.html;
    // The expected winnings: the cell before the champions'.
    const std::regex cell("</td><td class=\"num\">([0-9]+\\.[0-9]{2})</td><td>");
    double sum = 0;
    int rows = 0;
    for (auto at = std::sregex_iterator(reply.html.begin(), reply.html.end(), cell);
         at != std::sregex_iterator(); ++at, ++rows)
      sum += std::stod((*at)[1]);
    EXPECT_EQ(rows, 12);
    EXPECT_NEAR(sum, 60.0, 0.06);
  }
}

// The chances go by pages of kRowsPerPage rows, as the outlook page's; a
// page's link keeps the winners chosen. The demo's 12 entries ten times
// over are 120 rows: 100 and 20.
TEST_F(WhatIfPageTest, TheChancesGoByPagesThatKeepTheWinnersChosen) {
  const std::string twelve = ReadFileBytes("TOURNIX.DAT");
  std::string many;
  for (int i = 0; i < 10; ++i) many += twelve;
  WriteFileBytes("TOURNIX.DAT", many);
  WhatIfPages pages("", {});
  auto rows = [](const Reply& r) {
    size_t n = 0;
    for (size_t at = 0; (at = r.html.find("<tr><th scope=\"row\">", at)) != std::string::npos; ++at)
      ++n;
    return n;
  };
  const struct {
    const char* page;
    size_t rows;
  } kCases[] = {{"", 100}, {"1", 100}, {"2", 20}, {"99", 20}, {"x", 100}};
  for (const auto& c : kCases) {
    FormValues fields{{"g63", "Miami (FL)"}};
    if (*c.page) fields["page"] = c.page;
    const Reply r = Ask(pages, fields);
    EXPECT_EQ(r.status, 200) << c.page;
    EXPECT_EQ(rows(r), c.rows) << c.page;
    EXPECT_TRUE(Has(r, "href=\"what-if?g63=Miami%20%28FL%29&amp;page=2\"")) << c.page;
  }
  EXPECT_EQ(pages.Computations(), 1u);
}

// The answers kept are bounded by their entries' rows as well as by their
// number: the demo's 12 entries twice fit 24 rows, a third answer drops the
// least recently used.
TEST_F(WhatIfPageTest, AnswersKeptAreBoundedByTheirRows) {
  WhatIfPages pages("", {}, 24);
  for (const char* champion : {"Houston", "Alabama", "Gonzaga", "Houston", "Gonzaga"})
    EXPECT_EQ(Ask(pages, {{"g63", champion}}).status, 200);
  EXPECT_EQ(pages.Computations(), 4u);  // Houston again, after Gonzaga dropped it
}

// While one computation of an address runs, another from it is answered
// 429 "busy"; other addresses and answers already kept are not held up.
TEST_F(WhatIfPageTest, OneComputationAtATimePerClientAddress) {
  WhatIfPages pages("", {});
  Ask(pages, {});  // kept
  std::promise<void> started, release;
  std::shared_future<void> go = release.get_future().share();
  bool first = true;
  pages.SetComputeHookForTesting([&](const std::string& client) {
    if (client != "10.0.0.1" || !first) return;
    first = false;
    started.set_value();
    go.wait();
  });
  std::thread slow([&] { EXPECT_EQ(Ask(pages, {{"g63", "Houston"}}).status, 200); });
  started.get_future().wait();
  const Reply busy = Ask(pages, {{"g63", "Gonzaga"}});
  EXPECT_EQ(busy.status, 429);
  EXPECT_TRUE(Has(busy, "Your last what-if is still being computed")) << busy.html;
  EXPECT_EQ(Ask(pages, {}).status, 200);                                // kept already
  EXPECT_EQ(Ask(pages, {{"g63", "Gonzaga"}}, "10.0.0.2").status, 200);  // another address
  release.set_value();
  slow.join();
  EXPECT_EQ(Ask(pages, {{"g63", "Gonzaga"}}).status, 200);
}

// Each computation holds the server's event loop it came in on: while
// kWhatIfComputations run, from any addresses, another address's is
// answered 503 "busy" at once, and answers already kept still come.
TEST_F(WhatIfPageTest, AtMostTwoComputationsAtOnceOverAllAddresses) {
  static_assert(kWhatIfComputations == 2);
  WhatIfPages pages("", {});
  Ask(pages, {});  // kept
  std::promise<void> release;
  std::shared_future<void> go = release.get_future().share();
  std::promise<void> both;
  std::atomic<int> started = 0;
  pages.SetComputeHookForTesting([&](const std::string& client) {
    if (client == "10.0.0.3") return;
    if (++started == 2) both.set_value();
    go.wait();
  });
  std::thread a([&] { EXPECT_EQ(Ask(pages, {{"g63", "Houston"}}, "10.0.0.1").status, 200); });
  std::thread b([&] { EXPECT_EQ(Ask(pages, {{"g63", "Alabama"}}, "10.0.0.2").status, 200); });
  both.get_future().wait();
  const Reply busy = Ask(pages, {{"g63", "Gonzaga"}}, "10.0.0.3");
  EXPECT_EQ(busy.status, 503);
  EXPECT_TRUE(Has(busy, "Other what-ifs are being computed")) << busy.html;
  EXPECT_EQ(Ask(pages, {}, "10.0.0.3").status, 200);  // kept already
  release.set_value();
  a.join();
  b.join();
  EXPECT_EQ(Ask(pages, {{"g63", "Gonzaga"}}, "10.0.0.3").status, 200);
  EXPECT_EQ(pages.Computations(), 4u);
}

}  // namespace
}  // namespace web

#include "web/drafts.h"

#include <gtest/gtest.h>

namespace web {
namespace {

Draft Named(const std::string& name) {
  Draft d;
  d.name = name;
  return d;
}

// A crowd of forms never grows the store past its cap: the form touched
// longest ago goes first, and a form just used stays.
TEST(DraftStoreTest, BeyondTheCapTheLeastRecentlyTouchedGoes) {
  DraftStore drafts;
  std::vector<std::string> tokens;
  for (size_t i = 0; i < kDrafts; ++i) {
    tokens.push_back(NewToken());
    // As many addresses as the cap over all needs, each one full.
    drafts.Put(tokens.back(), Named("Player " + std::to_string(i)),
               "10.0." + std::to_string(i / kDraftsPerAddress) + ".1");
  }
  drafts.Put(tokens[0], *drafts.Find(tokens[0]), "10.0.0.1");  // the first form takes a step
  const std::string last = NewToken();
  drafts.Put(last, Draft{}, "192.0.2.1");
  EXPECT_EQ(drafts.Find(tokens[0])->name, "Player 0");
  EXPECT_FALSE(drafts.Find(tokens[1])) << "the least recently touched";
  EXPECT_EQ(drafts.Find(tokens[2])->name, "Player 2");
  EXPECT_TRUE(drafts.Find(last));
  EXPECT_FALSE(drafts.Find("not a token"));
  EXPECT_FALSE(drafts.Find(std::string(64, 'a')));
}

// Two an address and three in all: a new draft beyond either drops the least
// recently touched of its address, or of all; a step touches its draft, and
// counts it against the address it came from.
TEST(DraftStoreTest, CappedPerAddressAndInAllTheLeastRecentlyTouchedDropped) {
  DraftStore drafts(2, 3);
  auto put = [&drafts](const char* address) {
    std::string token = NewToken();
    drafts.Put(token, Named(address), address);
    return token;
  };
  const std::string a1 = put("a"), a2 = put("a");
  drafts.Put(a1, *drafts.Find(a1), "a");  // a1 takes a step: a2 is a's oldest now
  const std::string a3 = put("a");
  EXPECT_FALSE(drafts.Find(a2)) << "a's least recently touched dropped for a's third";
  EXPECT_TRUE(drafts.Find(a1) && drafts.Find(a3));
  const std::string b1 = put("b");
  EXPECT_TRUE(drafts.Find(a1) && drafts.Find(a3) && drafts.Find(b1));
  const std::string c1 = put("c");
  EXPECT_FALSE(drafts.Find(a1)) << "the least recently touched of all dropped for the fourth";
  for (const std::string& t : {a3, b1, c1}) EXPECT_TRUE(drafts.Find(t));
  // a3 moves to b's address (a phone changing networks): b now holds two, so
  // a third of b's drops b1, not a3.
  drafts.Put(a3, *drafts.Find(a3), "b");
  const std::string b2 = put("b");
  EXPECT_FALSE(drafts.Find(b1));
  EXPECT_TRUE(drafts.Find(a3) && drafts.Find(b2));
  EXPECT_EQ(drafts.Find(a3)->name, "a");
}

}  // namespace
}  // namespace web

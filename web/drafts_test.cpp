#include "web/drafts.h"

#include <gtest/gtest.h>

namespace web {
namespace {

// A crowd of forms never grows the store past its cap: the form touched
// longest ago goes first, and a form just used stays.
TEST(DraftStoreTest, BeyondTheCapTheLeastRecentlyTouchedGoes) {
  DraftStore drafts;
  std::vector<std::string> tokens;
  for (size_t i = 0; i < DraftStore::kMaxDrafts; ++i) {
    tokens.push_back(NewToken());
    Draft d;
    d.name = "Player " + std::to_string(i);
    drafts.Put(tokens.back(), d);
  }
  drafts.Put(tokens[0], *drafts.Find(tokens[0]));  // the first form takes a step
  const std::string last = NewToken();
  drafts.Put(last, Draft{});
  EXPECT_EQ(drafts.Find(tokens[0])->name, "Player 0");
  EXPECT_FALSE(drafts.Find(tokens[1])) << "the least recently touched";
  EXPECT_EQ(drafts.Find(tokens[2])->name, "Player 2");
  EXPECT_TRUE(drafts.Find(last));
  EXPECT_FALSE(drafts.Find("not a token"));
  EXPECT_FALSE(drafts.Find(std::string(64, 'a')));
}

}  // namespace
}  // namespace web

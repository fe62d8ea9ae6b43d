/*
 * Checks the slot arithmetic and the string rules that the bracket code relies on, by calling
 * plain functions on values built inside each test, without the shared program state.
 */
#include "platform/text.h"
#include "tests/test_util.h"

namespace {

TEST(BracketTest, GamesInRound) {
  const std::pair<int, int> cases[] = {{-1, 64}, {0, 64}, {1, 32}, {2, 16},
                                       {3, 8},   {4, 4},  {5, 2},  {6, 1}};
  int games = 0;
  for (auto [round, expected] : cases) {
    EXPECT_EQ(GamesInRound(round), expected) << round;
    // Rounds -1 and 0 give the field size, not games, so they stay out of the sum: 32 + 16 + 8 + 4
    // + 2 + 1 = 63.
    if (round >= 1) games += GamesInRound(round);
  }
  EXPECT_EQ(games, 63);
}

TEST(BracketTest, FieldSlots) {
  EXPECT_EQ(FieldSlot(4, 16), 64);
  EXPECT_EQ(FieldSlot(2, 1), 17);
  EXPECT_EQ(FieldSlot(1, 1), 1);
}

TEST(BracketTest, TeamNameKeeps19Characters) {
  TeamName name(std::string(25, 'x'));
  EXPECT_EQ(name.str(), std::string(19, 'x'));
  EXPECT_FALSE(TeamName("Duke") == TeamName("duke"));
  EXPECT_FALSE(TeamName("Duke") == TeamName("Duke "));
}

TEST(BracketTest, StripQuotes) {
  // At most one quote goes from each end, paired or not; a lone quote is not taken twice, and
  // inner quotes stay.
  const std::pair<const char*, const char*> cases[] = {
      {"\"Duke\"", "Duke"}, {"\"Duke", "Duke"}, {"Duke\"", "Duke"}, {"", ""},
      {"\"", ""},           {"\"\"", ""},       {"a\"b", "a\"b"},   {"\"\"x\"\"", "\"x\""},
  };
  for (auto [in, out] : cases) EXPECT_EQ(StripQuotes(in), out) << in;
}

TEST(BracketTest, Consistency) {
  Bracket b;
  for (int s = 1; s <= 64; ++s) b[0][s] = "T" + IntText(s);
  EXPECT_TRUE(IsConsistent(b));  // empty slots are not checked
  // Slots 1 and 2 of a round feed slot 1 of the next, so T2 beats T1, T3 beats T4, and then T3
  // beats T2.
  b[1][1] = "T2";
  b[1][2] = "T3";
  b[2][1] = "T3";
  EXPECT_TRUE(IsConsistent(b));
  b[2][1] = "T1";  // lost in round 1
  EXPECT_FALSE(IsConsistent(b));
}

TEST(BracketTest, YesAnswers) {
  const std::pair<const char*, bool> cases[] = {
      {"y", true}, {"Y", true}, {"yes", true}, {"Yikes", true},
      {"", false}, {" y", false}, {"n", false}, {"ja", false},
  };
  for (auto [answer, yes] : cases) EXPECT_EQ(IsYes(answer), yes) << answer;
}

}  // namespace

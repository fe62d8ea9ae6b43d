/*
 * Plays whole key scripts through EnterBracketPicks and EnterRoundPicks, then compares the global
 * Picks with a bracket built from the same choice function. Such a function takes round and game
 * and returns 1 or 2 for the first or second team. The console keeps a screen snapshot for each
 * key, so the tests work out key positions to see which game or listing was showing. KeysLeft
 * tells whether a round ended sooner or later than the script meant.
 */
#include "platform/screen.h"
#include "platform/text.h"
#include "tests/entries_test_util.h"

namespace {

// EnterRoundPicks takes the field and the player's name from globals, so they are set up before
// each test.
class BracketPicksTest : public PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    LoadTestField();
    PlayerName = "Pat Jones";
  }
};

// Row 7 of a game screen.
std::string GameRow(int round, int game) {
  return std::string(23, ' ') + "Round: " + IntText(round) + "     Game: " + IntText(game);
}

// Row 12 of a game screen: the two teams at columns 16 and 40.
std::string TeamsRow(const std::string& first, const std::string& second) {
  // 15 blanks put the first team at column 16; filling up to 39 puts the second at column 40.
  std::string row = std::string(15, ' ') + first;
  row.resize(39, ' ');
  return row + second;
}

void ExpectPicks(const Bracket& expected) {
  for (int r = 1; r <= kRounds; ++r) {
    for (int g = 1; g <= GamesInRound(r); ++g) {
      EXPECT_EQ(Picks[r][g].str(), expected[r][g].str()) << "round " << r << " game " << g;
    }
  }
  EXPECT_TRUE(IsConsistent(Picks));
}

TEST_F(BracketPicksTest, EscapeAfterGameOneRestartsTheRound) {
  // Games 1 to 8 get the second team on the second pass, unlike the first pass, so picks left over
  // from before the escape would show.
  auto later = [](int r, int g) { return r == 1 && g <= 8 ? 2 : 1; };
  std::string keys = "11111111{ESC}" + BracketKeys(later);
  ScriptedConsole console(keys);
  EnterBracketPicks();
  EXPECT_EQ(console.KeysLeft(), 0u);

  // Games 1 to 9, then 1 to 8 again before game 9 comes back.
  std::vector<int> expected_games;
  // Key 8 is the escape, at game 9; key 9 is game 1 again. The 32 games of the second pass follow.
  for (int g = 1; g <= 9; ++g) expected_games.push_back(g);
  for (int g = 1; g <= 32; ++g) expected_games.push_back(g);
  for (size_t i = 0; i < expected_games.size(); ++i) {
    EXPECT_EQ(console.RowAt(i, 7), GameRow(1, expected_games[i])) << "key " << i;
  }
  ExpectPicks(BracketFor(later));
}

TEST_F(BracketPicksTest, EscapeAtGameOneGoesBackToTheRoundBefore) {
  // Rounds 1 to 3 first teams; ESC at game 1 of round 4; round 3 again with
  // second teams; then on to the end.
  std::string keys;
  for (int r = 1; r <= 3; ++r) keys += RoundKeys(r, AlwaysFirst) + "y\n";
  keys += "{ESC}";
  auto redone = [](int r, int) { return r == 3 ? 2 : 1; };
  keys += RoundKeys(3, redone) + "y\n";
  for (int r = 4; r <= kRounds; ++r) keys += RoundKeys(r, AlwaysFirst) + "y\n";
  ScriptedConsole console(keys);
  EnterBracketPicks();
  EXPECT_EQ(console.KeysLeft(), 0u);

  const Bracket first = BracketFor(AlwaysFirst);
  const Bracket second = BracketFor(redone);
  // Each round takes one key per game plus "y" and Enter: 34 + 18 + 10 = 62.
  const size_t esc = (32 + 2) + (16 + 2) + (8 + 2);
  EXPECT_EQ(console.RowAt(esc, 7), GameRow(4, 1));
  EXPECT_EQ(console.RowAt(esc, 12), TeamsRow(first[3][1], first[3][2]));
  // Game 1 of round 3 with the teams of the round 2 picks.
  EXPECT_EQ(console.RowAt(esc + 1, 7), GameRow(3, 1));
  EXPECT_EQ(console.RowAt(esc + 1, 12), TeamsRow(first[2][1], first[2][2]));
  // Round 3 confirmed again; round 4 offers the new round 3 picks.
  const size_t round4 = esc + 1 + 8 + 2;
  EXPECT_EQ(console.RowAt(round4, 7), GameRow(4, 1));
  EXPECT_EQ(console.RowAt(round4, 12), TeamsRow(second[3][1], second[3][2]));
  // Without this difference the check of the new teams would prove nothing.
  EXPECT_NE(first[3][1].str(), second[3][1].str());
  ExpectPicks(second);
}

TEST_F(BracketPicksTest, EscapeAtFirstGameOfFirstRoundRedrawsIt) {
  ScriptedConsole console("{ESC}{ESC}" + BracketKeys(AlwaysSecond));
  EnterBracketPicks();
  EXPECT_EQ(console.KeysLeft(), 0u);
  // EnterBracketPicks does not step below round 1, so both escapes bring back the same screen.
  EXPECT_EQ(console.TextAt(1), console.TextAt(0));
  EXPECT_EQ(console.TextAt(2), console.TextAt(0));
  EXPECT_EQ(console.RowAt(0, 7), GameRow(1, 1));
  EXPECT_EQ(console.RowAt(0, 20), "");  // no escape line at game 1 of round 1
  ExpectPicks(BracketFor(AlwaysSecond));
}

TEST_F(BracketPicksTest, OnlyAnAnswerStartingWithYConfirmsTheRound) {
  struct Case {
    const char* answer;
    bool confirms;
  };
  const Case cases[] = {
      {"y", true},   {"Y", true},  {"yes", true}, {"Yikes", true}, {"", false},
      {" y", false}, {"n", false}, {"no", false}, {"ok", false},   {"1", false},
  };
  for (const Case& c : cases) {
    // Round 6 has one game, between these two picks of round 5, so it can be entered without the
    // rounds before it.
    Picks[5][1] = "Alabama";
    Picks[5][2] = "Houston";
    // A confirmed round leaves "2y" and Enter unread, 3 keys; a rejected one uses them for its
    // second pass and ends with the other team.
    ScriptedConsole console(std::string("1") + c.answer + "\n" + "2y\n");
    EXPECT_TRUE(EnterRoundPicks(6)) << c.answer;
    if (c.confirms) {
      EXPECT_EQ(console.KeysLeft(), 3u) << c.answer;
      EXPECT_EQ(Picks[6][1].str(), "Alabama") << c.answer;
    } else {
      // The round starts again at game 1 and is chosen anew.
      EXPECT_EQ(console.KeysLeft(), 0u) << c.answer;
      // The pick, the answer and its Enter come first: for "no" that is 4 keys, so key 4 meets
      // game 1 again.
      EXPECT_EQ(console.RowAt(2 + std::string(c.answer).size(), 7), GameRow(6, 1)) << c.answer;
      EXPECT_EQ(Picks[6][1].str(), "Houston") << c.answer;
    }
  }
}

TEST_F(BracketPicksTest, RoundOneListingHasTwoColumnsOfSixteen) {
  PlayerName = "Maximilian Alexander Featherstonehaugh-X";  // 40 characters
  ASSERT_EQ(PlayerName.size(), 40u);
  // Neighbouring games take different sides, so a pick listed in the wrong place is more likely to
  // show.
  auto alternate = [](int, int g) { return g % 2 == 1 ? 1 : 2; };
  ScriptedConsole console(RoundKeys(1, alternate) + "y\n");
  ASSERT_TRUE(EnterRoundPicks(1));
  const Bracket b = BracketFor(alternate);

  // The game screens cut the name to 32 characters.
  EXPECT_EQ(console.RowAt(0, 5),
            std::string(23, ' ') + "Player: " + PlayerName.str().substr(0, 32));

  // Keys 0 to 31 choose the games, so snapshot 32 is taken at the question.
  const size_t listing = 32;
  EXPECT_EQ(console.RowAt(listing, 1), "");
  EXPECT_EQ(console.RowAt(listing, 2), "    Round 1 picks for " + PlayerName.str());
  EXPECT_EQ(console.RowAt(listing, 3), "");
  EXPECT_EQ(console.RowAt(listing, 4), "");
  for (int g = 1; g <= 16; ++g) {
    // Game 1 starts at column 8 and game 17 at column 42 of the same row, 5.
    std::string row = std::string(7, ' ') + b[1][g].str();
    row.resize(41, ' ');
    row += b[1][g + 16].str();
    EXPECT_EQ(console.RowAt(listing, g + 4), row) << "row " << g + 4;
  }
  // Game 32 is listed last, in row 20; its line end and one empty line bring the question to row
  // 22.
  EXPECT_EQ(console.RowAt(listing, 21), "");
  EXPECT_EQ(console.RowAt(listing, 22),
            "  Are you satisfied that these picks are entered correctly?");
  const ScreenModel& screen = console.Snapshots()[listing];
  EXPECT_EQ(screen.row, 22);
  // The question with its closing blank is 60 characters long, so the cursor waits in column 61.
  EXPECT_EQ(screen.column, 61);
  for (int r = 23; r <= kScreenRows; ++r) EXPECT_EQ(console.RowAt(listing, r), "");
}

TEST_F(BracketPicksTest, RoundSixListingHasOnePick) {
  Picks[5][1] = "Alabama";
  Picks[5][2] = "Houston";
  ScriptedConsole console("2y\n");
  ASSERT_TRUE(EnterRoundPicks(6));
  EXPECT_EQ(console.TextAt(1),
            "\n"
            "    Round 6 picks for Pat Jones\n"
            "\n"
            "\n"
            "       Houston\n"
            "\n"
            "  Are you satisfied that these picks are entered correctly?");
  // The question follows the listing's last row: the pick is in row 5, row 6 is empty.
  EXPECT_EQ(console.Snapshots()[1].row, 7);
}

TEST_F(BracketPicksTest, RoundZeroIsRefreshedFromTheField) {
  // The first is replaced by the copy of Results[0], the second by the pick made for game 1.
  Picks[0][1] = "Stale";
  Picks[1][1] = "Stale";
  ScriptedConsole console(BracketKeys(AlwaysFirst));
  EnterBracketPicks();
  EXPECT_EQ(Picks[0], Results[0]);
  ExpectPicks(BracketFor(AlwaysFirst));
}

}  // namespace

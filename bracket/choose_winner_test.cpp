#include <cstring>

#include "platform/screen.h"
#include "tests/test_util.h"

namespace {

const char kFirstKeys[] = "Choose the first team by hitting either the \"1\" or \",\" key.";
const char kSecondKeys[] = "Choose the second team by hitting either the \"2\" or \".\" key.";

std::string At(int column, const std::string& text) { return std::string(column - 1, ' ') + text; }

class ChooseWinnerTest : public PoolTest {};

TEST_F(ChooseWinnerTest, ScreenLayout) {
  const std::string long_name(40, 'P');
  const std::string team_a = "Florida Atlantic";
  const std::string team_b = "A team name of 25 chars!!";  // shown as its first 19
  struct Case {
    std::string player;
    int round, game;
    bool escape;
    std::string row5, row7, row20;
  };
  const Case cases[] = {
      {long_name, 2, 5, true, At(24, "Player: " + std::string(32, 'P')),
       At(24, "Round: 2     Game: 5"), At(6, "Hit escape to return to game 1 of round 2.")},
      {"", 1, 1, true, "", At(24, "Round: 1     Game: 1"), ""},
      {"Ann", 3, 1, true, At(24, "Player: Ann"), At(24, "Round: 3     Game: 1"),
       At(6, "Hit escape to return to game 1 of round 2.")},
      {"Ann", 3, 4, true, At(24, "Player: Ann"), At(24, "Round: 3     Game: 4"),
       At(6, "Hit escape to return to game 1 of round 3.")},
      {"", 3, 4, false, "", At(24, "Round: 3     Game: 4"), ""},
      {"", 1, 32, false, "", At(24, "Round: 1     Game: 32"), ""},
  };
  for (const Case& c : cases) {
    ScriptedConsole console("2");
    GotoXY(1, 25);
    Write("left over");  // the screen is cleared first
    TeamName winner = ChooseWinner(c.player, c.round, c.game, team_a, team_b, c.escape);
    EXPECT_EQ(winner.str(), team_b.substr(0, 19));
    std::string expected = "\n\n\n\n" + c.row5 + "\n\n" + c.row7 + "\n\n\n\n\n" + At(16, team_a) +
                           std::string(40 - 16 - team_a.size(), ' ') + team_b.substr(0, 19) +
                           "\n\n\n\n\n\n" + At(6, kFirstKeys) + "\n" + At(6, kSecondKeys);
    if (!c.row20.empty()) expected += "\n" + c.row20;
    EXPECT_EQ(console.TextAt(0), expected) << c.round << "/" << c.game;
  }
}

TEST_F(ChooseWinnerTest, KeysThatChoose) {
  const std::string first(25, 'F'), second = "Second";
  struct Case {
    const char* keys;
    bool escape;
    std::string result;
    size_t reads;  // keys read until the choice
  };
  const Case cases[] = {
      {"1", false, first.substr(0, 19), 1},
      {",", false, first.substr(0, 19), 1},
      {"2", false, second, 1},
      {".", false, second, 1},
      {"{ESC}", true, kEscString, 1},
      // Ignored: ESC when not allowed, Enter, letters, other digits.
      {"{ESC}{ENTER}a3 0.", false, second, 7},
      // A key without a character is taken whole and chooses nothing, though
      // the scan codes of Alt+N and Alt+M are those of "1" and "2".
      {"{UP}2", true, second, 3},
      {"{ALT-N}2", false, second, 3},
      {"{ALT-M}{F3}1", false, first.substr(0, 19), 5},
  };
  for (const Case& c : cases) {
    ScriptedConsole console(std::string(c.keys) + "1");
    TeamName winner = ChooseWinner("", 1, 1, first, second, c.escape);
    EXPECT_EQ(winner.str(), c.result) << c.keys;
    EXPECT_EQ(console.Snapshots().size(), c.reads) << c.keys;
    for (const ScreenModel& s : console.Snapshots()) {  // nothing is written while waiting
      EXPECT_EQ(std::memcmp(s.cells, console.Snapshots()[0].cells, sizeof s.cells), 0) << c.keys;
    }
  }
}

TEST_F(ChooseWinnerTest, ScreenCutsStopBeforeACharacterTheyWouldSplit) {
  // 32 bytes of the name and 19 of a team end inside an "é": the screen
  // shows what comes before it; the choice is still the first 19 bytes.
  const std::string player = std::string(31, 'p') + "\xc3\xa9";
  const std::string team = std::string(18, 't') + "\xc3\xa9";
  ScriptedConsole console("1");
  TeamName winner = ChooseWinner(player, 1, 1, team, "Duke", false);
  EXPECT_EQ(winner.str(), team.substr(0, 19));
  EXPECT_EQ(console.RowAt(0, 5), At(24, "Player: " + std::string(31, 'p')));
  EXPECT_EQ(console.RowAt(0, 12), At(16, std::string(18, 't')) + std::string(6, ' ') + "Duke");
}

}  // namespace

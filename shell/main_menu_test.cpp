#include "platform/directory.h"
#include "platform/command_line.h"
#include "tests/test_util.h"

namespace {

const char kMenuTop[] =
    "\n"
    "  TOURNIX for DOS - version 94-01\n"
    "\n";
const char kMenuChoose[] =
    "\n"
    "  Choose an option or hit escape key to exit:\n"
    "\n";
const char kMenuPool[] =
    "  POOL MANAGEMENT:                   REPORTS:\n"
    "\n"
    "  W) Modify weights                  G) Report Game Results\n"
    "  I) Add a player interactively      P) Report Pool Results\n"
    "  F) Add players from PIX files      A) Report All Picks\n"
    "         in current directory\n";
const char kMenuPlayer[] =
    "\n"
    "  PLAYER OPTIONS:\n"
    "\n"
    "  C) Create a .PIX file of your picks";
const char kInvalid[] = "  Invalid option selected - choose an option or ESC to exit";
const char kPause[] = "  Hit any key to continue ...";

class MainMenuTest : public PoolTest {
 protected:
  void CopyRounds(int through) {
    for (int r = 0; r <= through; ++r)
      CopyFromSource("tests/data/2023/" + RoundFileName[r], RoundFileName[r]);
  }
  ProgramOutcome Run(const std::string& keys, std::vector<std::string> args = {}) {
    args.insert(args.begin(), "tournix");
    SetCommandLine(args);
    console_.AddKeys(keys);
    return RunProgram();
  }
  ScriptedConsole console_;
};

TEST_F(MainMenuTest, ThreeFormsOfTheMenu) {
  struct Case {
    int through;
    std::string text;
  };
  const Case cases[] = {
      {-1, std::string(kMenuTop) + kMenuChoose + "  S) Set up the field of teams"},
      {0, std::string(kMenuTop) + kMenuChoose + kMenuPool + "  R) Enter the results for round 1\n" +
              kMenuPlayer},
      {2, std::string(kMenuTop) + "  Results are in through round 2\n" + kMenuChoose + kMenuPool +
              "  R) Enter the results for round 3\n" + kMenuPlayer},
      {6, std::string(kMenuTop) + "  Results are in through round 6\n" + kMenuChoose + kMenuPool +
              kMenuPlayer},
  };
  for (const Case& c : cases) {
    for (int r = 0; r <= 6; ++r) std::remove(RoundFileName[r].c_str());
    if (c.through >= 0) CopyRounds(c.through);
    size_t first = console_.Snapshots().size();
    ProgramOutcome outcome = Run("{ESC}");
    EXPECT_EQ(console_.TextAt(first), c.text) << c.through;
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_TRUE(outcome.message_rows.empty());
    EXPECT_EQ(ScriptedConsole::CurrentText(), "");  // the exit sequence clears the screen
  }
}

TEST_F(MainMenuTest, InvalidOptionsPauseAndShowTheMenuAgain) {
  struct Case {
    int through;
    std::string key;
  };
  // Keys not offered in the state at hand, upper or lower case.
  const Case cases[] = {{-1, "W"}, {-1, "p"}, {-1, "x"}, {0, "S"}, {0, "s"}, {6, "R"}, {6, "r"},
                        {2, "{ENTER}"}};
  for (const Case& c : cases) {
    for (int r = 0; r <= 6; ++r) std::remove(RoundFileName[r].c_str());
    if (c.through >= 0) CopyRounds(c.through);
    size_t first = console_.Snapshots().size();
    Run(c.key + "x{ESC}");
    // Snapshot first+1 is the pause after the key.
    std::string after = console_.TextAt(first + 1);
    std::string menu = console_.TextAt(first);
    // The menu ends with an empty row; the line stands below it.
    EXPECT_EQ(after, menu + "\n\n" + kInvalid + "\n\n" + kPause) << c.key;
    EXPECT_EQ(console_.TextAt(first + 2), menu) << c.key;
  }
}

TEST_F(MainMenuTest, KeysWithoutACharacterAreTakenWhole) {
  // Their scan codes are those of R, P, G, I and C; none starts an option.
  // At the menu such a key is an invalid option, and the pause waits for a
  // key of its own, which may be one without a character too.
  CopyRounds(2);
  Run("{INS}x{DOWN}{HOME}{PGUP}{F9}{ESC}");
  // menu (0, 82), pause (x), menu (0, 80), pause (0, 71), menu (0, 73),
  // pause (0, 67), menu (ESC)
  ASSERT_EQ(console_.Snapshots().size(), 12u);
  const std::string menu = console_.TextAt(0);
  const std::string invalid = menu + "\n\n" + kInvalid + "\n\n" + kPause;
  for (size_t i : {2u, 5u, 9u}) EXPECT_EQ(console_.TextAt(i), invalid) << i;
  for (size_t i : {3u, 7u, 11u}) EXPECT_EQ(console_.TextAt(i), menu) << i;
  EXPECT_EQ(console_.KeysLeft(), 0u);
  EXPECT_FALSE(FileExists("ROUND3.DAT"));
}

TEST_F(MainMenuTest, LowerCaseChoosesTheSameOption) {
  // Option S exists only without a field; with a field, "s" is invalid, and
  // lower-case "r" is accepted like "R".
  CopyRounds(0);
  Run("r{ESC}");
  EXPECT_EQ(console_.TextAt(1).find(kInvalid), std::string::npos);
}

TEST_F(MainMenuTest, CommandLine) {
  struct Case {
    std::vector<std::string> args;
    bool runs;
    std::string text;  // start of the screen when it does not run
  };
  const Case cases[] = {
      {{"/DEBUG"}, true, ""},
      {{"/debug"}, true, ""},
      {{"/Debug"}, true, ""},
      {{"/DEBUGX"}, true, ""},
      {{"DEBUG"}, false, "  Invalid parameter: \"DEBUG\""},
      {{"-DEBUG"}, false, "  Invalid parameter: \"-DEBUG\""},
      {{"X/DEBUG"}, false, "  Invalid parameter: \"X/DEBUG\""},
      {{"one", "Two"}, false, "  Invalid parameter: \"one\"\n  Invalid parameter: \"Two\""},
      {{"/debug", "bad"},
       false,
       "  Invalid parameter: \"bad\"\n  Debug is TRUE\n  Executing " + ParamStr(0)},
  };
  for (const Case& c : cases) {
    size_t first = console_.Snapshots().size();
    ProgramOutcome outcome = Run(c.runs ? "{ESC}{ESC}" : "", c.args);
    EXPECT_EQ(outcome.exit_status, 0) << c.args[0];
    if (c.runs) {
      EXPECT_TRUE(Debug) << c.args[0];
      EXPECT_TRUE(outcome.message_rows.empty());
      // Debug: start-up lines, then the pause before the menu.
      std::string text = console_.TextAt(first);
      EXPECT_EQ(text.substr(0, 37), "  Debug is TRUE\n  Executing " + ParamStr(0).substr(0, 9))
          << c.args[0];
      EXPECT_NE(text.find(kPause), std::string::npos);
    } else {
      EXPECT_EQ(console_.Snapshots().size(), first) << "no key is read";
      std::string shown;
      for (const std::string& row : outcome.message_rows) shown += row + "\n";
      shown.pop_back();
      EXPECT_EQ(shown, c.text);
    }
  }
}

TEST_F(MainMenuTest, DebugPausesBeforeEveryMenu) {
  CopyRounds(1);
  Run("a" "x" "y" "{ESC}", {"/DEBUG"});
  // Pause before the menu, menu, the option's pause, pause before the menu,
  // menu.
  ASSERT_EQ(console_.Snapshots().size(), 5u);
  EXPECT_NE(console_.TextAt(0).find("  Results for round 1 already entered"), std::string::npos);
  EXPECT_NE(console_.TextAt(0).find(kPause), std::string::npos);
  EXPECT_EQ(console_.RowAt(2, 2), "  TOURNIX for DOS - version 94-01");
}

TEST_F(MainMenuTest, FatalLoadingEndsWithoutMenuAndRepeatsTheMessage) {
  CopyRounds(1);
  WriteFileBytes("ROUND1.DAT", "nobody\r\n");
  ProgramOutcome outcome = Run("");
  EXPECT_EQ(outcome.exit_status, 0);
  EXPECT_TRUE(console_.Snapshots().empty());
  ASSERT_EQ(outcome.message_rows.size(), 3u);
  EXPECT_EQ(outcome.message_rows[0], "  The results file for round 1 contains inconsistent data!");
}

TEST_F(MainMenuTest, RuntimeErrorEndsWithItsCodeAndMessage) {
  CopyRounds(0);
  ProgramOutcome outcome = Run("");  // the script runs out at the menu
  EXPECT_EQ(outcome.exit_status, 100);
  ASSERT_FALSE(outcome.message_rows.empty());
  EXPECT_EQ(outcome.message_rows.back(), "Runtime error 100 at script.");
}

}  // namespace

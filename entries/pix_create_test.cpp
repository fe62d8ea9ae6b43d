/*
 * Runs option C with the clock stopped and the keys scripted, then checks the file's name and
 * bytes, the screens and the directory. The clock must be set before CreatePixFile, since the name
 * is made from it. Snapshots follow the order of the run: name and tiebreaker, the pause under the
 * chosen name, the creation of an empty file, the picks, and the write once the bracket is
 * confirmed. One console subclass makes a file during the pause to force another name.
 */
#include <filesystem>
#include <set>

#include "platform/clock.h"
#include "platform/directory.h"
#include "platform/errors.h"
#include "platform/screen.h"
#include "tests/entries_test_util.h"

namespace {

class PixCreateTest : public PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    LoadTestField();
  }
  // The time never moves on, so a second request for a name differs from the first only because of
  // files made in between.
  void FixClock(TimeOfDay t) {
    SetClockForTesting([t] { return t; });
  }
};

std::set<std::string> DirectoryNames() {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(".")) names.insert(e.path().filename());
  return names;
}

// Takes out real line ends as well as wrapped ones, so the expected text runs on from the answer
// straight into the next line.
std::string Unwrapped(std::string text) {
  std::erase(text, '\n');
  return text;
}

TEST_F(PixCreateTest, NameFromTheClockNeverTakesAnExistingFile) {
  struct Case {
    TimeOfDay clock;
    std::vector<std::string> taken;
    std::string name;
  };
  // Hour, minute, second and hundredth, two digits each, make the name: 9:05:07.30 gives 09050730.
  // A taken name adds one hundredth with carries, so 09055999 goes to 09060000, and 23595999 wraps
  // past midnight to 00000000.
  const Case cases[] = {
      {{9, 5, 7, 30}, {}, "09050730.PIX"},
      {{0, 0, 0, 5}, {}, "00000005.PIX"},
      {{9, 5, 7, 30}, {"09050730.PIX"}, "09050731.PIX"},
      {{9, 5, 7, 30}, {"09050730.PIX", "09050731.PIX", "09050732.PIX"}, "09050733.PIX"},
      {{9, 5, 7, 99}, {"09050799.PIX"}, "09050800.PIX"},
      {{9, 5, 59, 99}, {"09055999.PIX"}, "09060000.PIX"},
      {{12, 59, 59, 99}, {"12595999.PIX"}, "13000000.PIX"},
      {{23, 59, 59, 99}, {"23595999.PIX"}, "00000000.PIX"},
  };
  for (const Case& c : cases) {
    // The set is a copy of the names, so removing files does not disturb the loop.
    for (const std::string& name : DirectoryNames()) {
      if (name != "FIELD.DAT") std::filesystem::remove_all(name);
    }
    for (const std::string& name : c.taken) WriteFileBytes(name, "keep me\r\n");
    FixClock(c.clock);
    ResetScreen(kWhiteOnRed);
    ScriptedConsole console(" ");
    EXPECT_EQ(MakePixFileName(), c.name);
    EXPECT_EQ(console.KeysLeft(), 0u) << c.name;
    EXPECT_EQ(console.TextAt(0),
              "  Creating PIX file " + c.name + "\n\n  Hit any key to continue ...")
        << c.name;
    for (const std::string& name : c.taken) EXPECT_EQ(ReadFileBytes(name), "keep me\r\n");
    EXPECT_FALSE(FileExists(c.name)) << "the name alone creates nothing";
  }
}

TEST_F(PixCreateTest, ConfirmedBracketIsTheOnlyEntryOfTheFile) {
  struct Case {
    std::string name;
    std::string tiebreaker;
    std::string player_line;
  };
  // The player line is the name, a blank and the tiebreaker in brackets, so two empty answers
  // still give three bytes. The longest is 126 + 2 + 126 + 1 = 255 bytes and must reach the file
  // whole.
  const Case cases[] = {
      {"Pat Jones ", "141", "Pat Jones  [141]"},
      {"", "", " []"},
      {std::string(126, 'n'), std::string(126, '9'),
       std::string(126, 'n') + " [" + std::string(126, '9') + "]"},
  };
  const std::string tournix = CrLfLines(EntryLines("Old Timer", BracketFor(AlwaysSecond)));
  for (const Case& c : cases) {
    // Left from the case before, the file would push the name on to 09050731.PIX.
    std::remove("09050730.PIX");
    WriteFileBytes("TOURNIX.DAT", tournix);
    FixClock({9, 5, 7, 30});
    ResetScreen(kWhiteOnRed);
    RecordingConsole console(
        c.name + "\n" + c.tiebreaker + "\n" + " " + BracketKeys(AlwaysFirst) + "y\n",
        "09050730.PIX");
    CreatePixFile();
    EXPECT_EQ(console.KeysLeft(), 0u);
    EXPECT_FALSE(PixFile.IsOpen());
    EXPECT_EQ(ReadFileBytes("09050730.PIX"),
              CrLfLines(EntryLines(c.player_line, BracketFor(AlwaysFirst))));
    EXPECT_EQ(ReadFileBytes("TOURNIX.DAT"), tournix);
    EXPECT_EQ(DirectoryNames(),
              (std::set<std::string>{"FIELD.DAT", "TOURNIX.DAT", "09050730.PIX"}));
    // Long lines wrap at column 80; the text is the same.
    EXPECT_EQ(Unwrapped(ScriptedConsole::CurrentText()),
              "  Are you satisfied with all responses for " + c.player_line + "? y  Player " +
                  c.player_line + " created picks file 09050730.PIX");

    // The name and the pause come before the file exists; it is created,
    // empty, before the first game is shown, with the player line on it.
    const size_t pause = 2 + c.name.size() + c.tiebreaker.size();
    // Keys count from 0. Each typed line has its line end too, so the first case's name and
    // tiebreaker take 11 + 4 keys, 0 to 14, and key 15 answers the pause.
    EXPECT_EQ(console.FileAt(pause), RecordingConsole::kNoFile);
    EXPECT_NE(console.TextAt(pause).find("  Creating PIX file 09050730.PIX\n\n  Hit any key"),
              std::string::npos);
    EXPECT_EQ(console.FileAt(pause + 1), "");
    EXPECT_EQ(console.RowAt(pause + 1, 5),
              std::string(23, ' ') + "Player: " + c.player_line.substr(0, 32));
  }
}

TEST_F(PixCreateTest, PromptsComeOneBelowTheOther) {
  FixClock({9, 5, 7, 30});
  ScriptedConsole console("Pat\n141\n " + BracketKeys(AlwaysFirst) + "y\n");
  CreatePixFile();
  // Pat and 141 with their line ends are keys 0 to 7, so snapshot 8 shows the pause.
  EXPECT_EQ(console.TextAt(8),
            "  Enter your name (first and last)\n"
            "\n"
            "  Pat\n"
            "\n"
            "  Enter the tiebreaker (total number of points in championship game)\n"
            "\n"
            "  141\n"
            "\n"
            "  Creating PIX file 09050730.PIX\n"
            "\n"
            "  Hit any key to continue ...");
}

TEST_F(PixCreateTest, DeclinedBracketLeavesAnEmptyFile) {
  FixClock({14, 30, 22, 15});
  ScriptedConsole console("Lee\n\n " + BracketKeys(AlwaysSecond) + "n\n");
  CreatePixFile();
  EXPECT_EQ(console.KeysLeft(), 0u);
  EXPECT_FALSE(PixFile.IsOpen());
  // Creation comes before the picks, and declining only skips the append, so the empty file keeps
  // its name.
  EXPECT_TRUE(FileExists("14302215.PIX"));
  EXPECT_EQ(ReadFileBytes("14302215.PIX"), "");
  EXPECT_FALSE(FileExists("TOURNIX.DAT"));
  EXPECT_EQ(ScriptedConsole::CurrentText(),
            "\n  Are you satisfied with all responses for Lee []? n\n"
            "  Player Lee [] aborted creation of PIX file.");
}

// Another player's file appears under the name while the pause waits.
class RacingConsole : public ScriptedConsole {
 public:
  RacingConsole(std::string_view keys, size_t at_key, std::string file)
      : ScriptedConsole(keys), at_key_(at_key), file_(std::move(file)) {}
  int ReadKeyCode() override {
    // The snapshot for a key is already stored when the key is read, hence the + 1. The file
    // appears after the name was chosen and before CreateNew tries it, which then fails because
    // the name exists.
    if (Snapshots().size() == at_key_ + 1) WriteFileBytes(file_, "someone else's\r\n");
    return ScriptedConsole::ReadKeyCode();
  }

 private:
  size_t at_key_;
  std::string file_;
};

// The other player's file stays as it is; the entry goes to the next free
// name, which the screen gives before the first game.
TEST_F(PixCreateTest, ANameTakenDuringThePauseMovesOnToTheNextFreeName) {
  FixClock({9, 5, 7, 30});
  // Pat and the two line ends are keys 0 to 4, so key 5 answers the first pause, and the second
  // blank answers the pause under the new name.
  RacingConsole console("Pat\n\n  " + BracketKeys(AlwaysFirst) + "y\n", 5, "09050730.PIX");
  CreatePixFile();
  EXPECT_EQ(console.KeysLeft(), 0u);
  EXPECT_EQ(ReadFileBytes("09050730.PIX"), "someone else's\r\n");
  EXPECT_EQ(ReadFileBytes("09050731.PIX"), CrLfLines(EntryLines("Pat []", BracketFor(AlwaysFirst))));
  EXPECT_EQ(DirectoryNames(),
            (std::set<std::string>{"FIELD.DAT", "09050730.PIX", "09050731.PIX"}));
  const std::string shown = console.TextAt(6);
  EXPECT_NE(shown.find("  Creating PIX file 09050730.PIX\n"
                       "\n"
                       "  Hit any key to continue ...\n"
                       "\n"
                       "\n"
                       "  09050730.PIX was made meanwhile; creating PIX file 09050731.PIX instead\n"
                       "\n"
                       "  Hit any key to continue ..."),
            std::string::npos)
      << shown;
  EXPECT_NE(console.TextAt(7).find("Player: Pat []"), std::string::npos);
  EXPECT_NE(ScriptedConsole::CurrentText().find("  Player Pat [] created picks file 09050731.PIX"),
            std::string::npos);
}

}  // namespace

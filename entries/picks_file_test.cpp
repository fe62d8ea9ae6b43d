#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "platform/directory.h"
#include "platform/errors.h"
#include "platform/screen.h"
#include "platform/text_file.h"
#include "tests/entries_test_util.h"

namespace {

class PicksFileTest : public PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    LoadTestField();
  }
};

// A chooser returns 1 for a game's first team and 2 for its second. Here game 1 goes to the first
// and game 2 to the second in every round, so a mix-up with the constant choosers shows.
auto Alternate = [](int, int g) { return g % 2 == 1 ? 1 : 2; };

TEST_F(PicksFileTest, ConfirmedEntriesAreAppendedAsSixtyFourCrLfLines) {
  const std::vector<std::string> old = EntryLines("Old Timer", BracketFor(AlwaysSecond));
  WriteFileBytes("TOURNIX.DAT", CrLfLines(old) + "\x1a");
  // After each bracket come two answers, to the satisfied question and to the offer of another
  // player: y and y for Pat, n and yes for Lee, Y and n for kim.
  ScriptedConsole console("Pat Jones \n" + BracketKeys(AlwaysFirst) + "y\n" + "y\n" +
                          "\"Lee\" O'Neil\n" + BracketKeys(AlwaysSecond) + "n\n" + "yes\n" +
                          "kim\n" + BracketKeys(Alternate) + "Y\n" + "n\n");
  AddPlayersInteractively();
  EXPECT_EQ(console.KeysLeft(), 0u);
  EXPECT_FALSE(PicksFile.IsOpen());

  // Names exactly as typed; the declined bracket leaves no trace; the old
  // Ctrl-Z is gone so the new entries follow the last real line.
  EXPECT_EQ(ReadFileBytes("TOURNIX.DAT"),
            CrLfLines(Joined({old, EntryLines("Pat Jones ", BracketFor(AlwaysFirst)),
                              EntryLines("kim", BracketFor(Alternate))})));

  size_t pat = FirstShowing(console, "  Player Pat Jones  added to picks file.");
  ASSERT_LT(pat, console.Snapshots().size());
  EXPECT_EQ(console.TextAt(pat),
            "\n"
            "  Are you satisfied with all responses for Pat Jones ? y\n"
            "  Player Pat Jones  added to picks file.\n"
            "  Want to add another player?");
  size_t lee = FirstShowing(console, "  Player \"Lee\" O'Neil NOT added to picks file.");
  EXPECT_LT(lee, console.Snapshots().size());
  EXPECT_EQ(console.RowAt(lee, 4), "  Want to add another player?");
  EXPECT_EQ(console.RowAt(0, 2), "  Enter the player's name or just hit return to exit:");
}

TEST_F(PicksFileTest, TheOfferToCreateThePicksFile) {
  const std::string entry = CrLfLines(EntryLines("Old Timer", BracketFor(AlwaysFirst)));
  const std::string question =
      "  The picks file - TOURNIX.DAT - could not be opened.\n"
      "  Should I try creating a new one? ";
  struct Case {
    const char* name;
    bool file_there;
    bool read_only;
    std::string keys;
    bool file_after;
    std::string bytes_after;
    std::string screen_after;  // the screen when option I returns
  };
  const Case cases[] = {
      {"yes creates an empty file", false, false, "y\n\n", true, "",
       "\n  Enter the player's name or just hit return to exit:"},
      {"YES", false, false, "YES\n\n", true, "",
       "\n  Enter the player's name or just hit return to exit:"},
      {"no ends option I", false, false, "n\n", false, "", question + "n"},
      {"an empty line is no", false, false, "\n", false, "",
       question.substr(0, question.size() - 1)},
      {"a file that exists is not asked about", true, false, "\n", true, entry,
       "\n  Enter the player's name or just hit return to exit:"},
      {"a read-only file is never replaced", true, true, "y\n", true, entry, question + "y"},
  };
  for (const Case& c : cases) {
    std::remove("TOURNIX.DAT");
    if (c.file_there) WriteFileBytes("TOURNIX.DAT", entry);
    if (c.read_only) chmod("TOURNIX.DAT", 0444);
    ResetScreen(kWhiteOnRed);
    ScriptedConsole console(c.keys);
    AddPlayersInteractively();
    EXPECT_EQ(console.KeysLeft(), 0u) << c.name;
    EXPECT_FALSE(PicksFile.IsOpen()) << c.name;
    EXPECT_EQ(FileExists("TOURNIX.DAT"), c.file_after) << c.name;
    if (c.file_after) {
      EXPECT_EQ(ReadFileBytes("TOURNIX.DAT"), c.bytes_after) << c.name;
    }
    EXPECT_EQ(ScriptedConsole::CurrentText(), c.screen_after) << c.name;
    chmod("TOURNIX.DAT", 0644);
  }
}

// Interrupted (as by Ctrl-C or a hang-up) at `keys`'s end, after one player
// was confirmed: the file holds that entry from the moment it was reported.
TEST_F(PicksFileTest, AnInterruptionLeavesExactlyTheConfirmedEntries) {
  const std::string pat = CrLfLines(EntryLines("Pat", BracketFor(AlwaysFirst)));
  const std::string first_player =
      "I"
      "y\n"
      "Pat\n" +
      BracketKeys(AlwaysFirst) + "y\n" + "y\n";
  struct Case {
    const char* name;
    std::string more_keys;
  };
  const Case cases[] = {
      {"at the next name", ""},
      {"inside the next bracket", "Lee\n" + RoundKeys(1, AlwaysSecond) + "y\n" + "1111"},
      {"with yes typed but not entered", "Lee\n" + BracketKeys(AlwaysSecond) + "y"},
      {"after the next player declined", "Lee\n" + BracketKeys(AlwaysSecond) + "n\n"},
  };
  for (const Case& c : cases) {
    std::remove("TOURNIX.DAT");
    ResetProgramState();
    RecordingConsole console(first_player + c.more_keys, "TOURNIX.DAT");
    ProgramOutcome outcome = RunProgram();
    EXPECT_EQ(outcome.exit_status, 128 + SIGINT) << c.name;
    EXPECT_EQ(ReadFileBytes("TOURNIX.DAT"), pat) << c.name;

    size_t added = FirstShowing(console, "  Player Pat added to picks file.");
    ASSERT_LT(added, console.Snapshots().size()) << c.name;
    // This snapshot belongs to the first key awaited after the message, and the file already holds
    // the whole entry; one key earlier it exists but is empty.
    EXPECT_EQ(console.FileAt(added), pat) << c.name;
    EXPECT_EQ(console.FileAt(added - 1), "") << c.name;  // not before the answer
  }
}

// Lets writes reach only `limit` bytes of any file while it lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // Crossing the limit raises SIGXFSZ, which ends the process by default; ignored, it lets the
    // write fail with an error the tested code can handle.
    old_handler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved_;
    // Only the soft limit goes down. The hard limit stays, so the destructor may raise the soft
    // one again without privileges.
    lowered.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit saved_;
  void (*old_handler_)(int);
};

TEST_F(PicksFileTest, AFailedWriteLeavesNoPartOfTheEntry) {
  const std::string old = CrLfLines(EntryLines("Old Timer", BracketFor(AlwaysFirst)));
  const std::string pat = CrLfLines(EntryLines("Pat", BracketFor(AlwaysSecond)));
  WriteFileBytes("TOURNIX.DAT", old);
  // Room for Pat's entry and part of Lee's.
  ScriptedConsole console("Pat\n" + BracketKeys(AlwaysSecond) + "y\n" + "y\n" + "Lee\n" +
                          BracketKeys(Alternate) + "y\n");
  try {
    // The limit counts from the start of the file. Pat's entry fits, and the 300 bytes left must
    // be fewer than Lee's entry needs, or nothing fails. The object dies on leaving the try block,
    // before the handler runs.
    FileSizeLimit limit(old.size() + pat.size() + 300);
    AddPlayersInteractively();
    FAIL() << "the write should have failed";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.ExitStatus(), 101);
    EXPECT_EQ(e.Message(), "Runtime error 101 at TOURNIX.DAT.");
  }
  // The exception skipped the Close at the end of option I, so PicksFile is still open here.
  AbandonEntriesFiles();
  EXPECT_EQ(ReadFileBytes("TOURNIX.DAT"), old + pat);
  EXPECT_EQ(ScriptedConsole::CurrentText().find("Player Lee added"), std::string::npos);
}

// Another tournix adds entries to the same TOURNIX.DAT while this one has
// it open: neither loses an entry, also when one of this one's appends fails.
TEST_F(PicksFileTest, AnotherProcessesEntriesSurviveOurs) {
  const std::string old = CrLfLines(EntryLines("Old Timer", BracketFor(AlwaysFirst)));
  // WriteEntry takes the player and bracket from the globals, so each AppendEntry must follow the
  // entry call whose bytes it is to write.
  auto entry = [](const std::string& player, const Chooser& choose) {
    PlayerName = player;
    Picks = BracketFor(choose);
    return CrLfLines(EntryLines(player, Picks));
  };
  struct Case {
    const char* name;
    bool file_there;
    std::string keys;  // at the offer to create the file
  };
  const Case cases[] = {{"the file was there", true, ""}, {"we created it", false, "y\n"}};
  for (const Case& c : cases) {
    std::remove("TOURNIX.DAT");
    if (c.file_there) WriteFileBytes("TOURNIX.DAT", old);
    const std::string before = c.file_there ? old : "";
    ScriptedConsole console(c.keys);
    ASSERT_TRUE(OpenPicksFileForAppend()) << c.name;
    TextFile other;  // the other process's own open of the file
    ASSERT_EQ(other.Append("TOURNIX.DAT"), 0) << c.name;

    // Both files were opened before these appends. Each record must land at the current end, not
    // at the end seen on opening, or a1 would overwrite b1.
    const std::string b1 = entry("Other One", AlwaysSecond);
    AppendEntry(other);
    const std::string a1 = entry("Ours One", Alternate);
    AppendEntry(PicksFile);
    const std::string b2 = entry("Other Two", AlwaysFirst);
    AppendEntry(other);
    EXPECT_EQ(ReadFileBytes("TOURNIX.DAT"), before + b1 + a1 + b2) << c.name;

    entry("Ours Failing", AlwaysSecond);
    try {
      FileSizeLimit limit(before.size() + b1.size() + a1.size() + b2.size() + 300);
      AppendEntry(PicksFile);
      // Unlike FAIL, this does not leave the function, so the second case still runs.
      ADD_FAILURE() << "the write should have failed: " << c.name;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.ExitStatus(), 101) << c.name;
    }
    EXPECT_EQ(ReadFileBytes("TOURNIX.DAT"), before + b1 + a1 + b2) << c.name;
    AbandonEntriesFiles();
    other.Close();
  }
}

TEST(DemoPoolTest, EntriesAreConsistentBracketsOfTheDemoField) {
  ResetProgramState();
  TextFile field;
  ASSERT_EQ(field.OpenRead(SourcePath("demo/FIELD.DAT")), 0);
  Bracket b;
  // Round 0 holds the field in file order and stays put, while rounds 1 to 6 are overwritten by
  // each entry.
  for (int s = 1; s <= kFieldSize; ++s) b[0][s] = field.ReadLine(TeamName::kMaxLength);
  TextFile picks;
  ASSERT_EQ(picks.OpenRead(SourcePath("demo/TOURNIX.DAT")), 0);
  int entries = 0;
  while (!picks.Eof()) {
    std::string player = picks.ReadLine();
    for (int r = 1; r <= kRounds; ++r) {
      for (int g = 1; g <= GamesInRound(r); ++g) {
        // A cut-off last entry fails here, before a read past the end. An entry has 32 + 16 + 8 +
        // 4 + 2 + 1 = 63 picks; a line too many or too few would shift the entries after it.
        ASSERT_FALSE(picks.Eof()) << player;
        b[r][g] = picks.ReadLine();
        ASSERT_FALSE(b[r][g].empty()) << player;
      }
    }
    EXPECT_TRUE(IsConsistent(b)) << player;
    ++entries;
  }
  // A lower bound lets the demo pool grow, yet an empty file cannot pass.
  EXPECT_GE(entries, 12);
}

}  // namespace

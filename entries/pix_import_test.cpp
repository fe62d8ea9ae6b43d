/*
 * Runs the PIX import against files written into the test's directory and judges it by what it
 * leaves there: the bytes of TOURNIX.DAT, the .PIX files that remain and the text on the screen. A
 * typical test writes an empty TOURNIX.DAT and some entries, puts up a ScriptedConsole holding the
 * keys the import will ask for, calls ImportPixFiles and reads everything back. Results, Debug,
 * KeepRunning, PicksFile and the screen are shared globals, so the loops over cases set up again
 * what a case depends on. Later tests replace the delete call and watch the syncs to check the
 * order of steps, and the last ones append to the picks file without any PIX file.
 */
#include <sys/stat.h>

#include <filesystem>

#include "platform/directory.h"
#include "platform/durable.h"
#include "platform/errors.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "pool/pix_import.h"
#include "pool/pool_write.h"
#include "tests/entries_test_util.h"

namespace {

// The field has to be loaded before an entry is built, because BracketFor takes its teams from
// Results.
class PixImportTest : public PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    LoadTestField();
  }
};

// Ignores the round and takes the first team in odd games, the second in even ones: game 1 gives
// 1, game 2 gives 2. This makes a third bracket, so that entries of three players can be told
// apart by their picks too.
auto Alternate = [](int, int g) { return g % 2 == 1 ? 1 : 2; };

// The bracket is built anew at each call, so a change made to Results before the call shows up in
// the lines. The result has 64 lines: the player, then 63 picks.
std::vector<std::string> PatLines() { return EntryLines("Pat [141]", BracketFor(AlwaysFirst)); }

// Works on its own copy of the lines, so the caller's valid entry stays intact and calls can be
// nested to change two lines. The index is not checked and must lie within the entry.
std::vector<std::string> With(std::vector<std::string> lines, size_t index, std::string line) {
  lines[index] = std::move(line);
  return lines;
}

// Index of the pick line of game g of round r in an entry.
size_t PickLine(int round, int game) {
  size_t index = 0;
  for (int r = 1; r < round; ++r) index += GamesInRound(r);
  return index + game;
}

// A pick is valid when it equals one of the two teams that the file's own earlier picks sent to
// that game. Belonging to the field is not enough, and a refused file must leave both itself and
// TOURNIX.DAT unchanged.
TEST_F(PixImportTest, PicksMustBeTheTeamsTheFileItselfSentToEachGame) {
  const Bracket pat = BracketFor(AlwaysFirst);
  const std::vector<std::string> valid = PatLines();
  // The round 1 loser of game 1: in the field, but not sent on by the file.
  const std::string loser = Results[0][2];
  // Makes 66 lines, of which the import is to use the first 64 and ignore the rest.
  std::vector<std::string> extra = valid;
  extra.push_back("Not part of the entry");
  extra.push_back("");
  // The player line is not checked for content: an empty one is accepted, and the entry then
  // starts with a bare CR LF.
  std::vector<std::string> empty_player = With(valid, 0, "");
  struct Case {
    const char* name;
    std::string bytes;
    bool added;
    std::vector<std::string> entry;  // what TOURNIX.DAT receives
  };
  const Case cases[] = {
      {"valid", CrLfLines(valid), true, valid},
      {"lone LF line ends",
       [&] {
         std::string s;
         for (auto& l : valid) s += l + "\n";
         return s;
       }(),
       true, valid},
      {"lines after the 64th", CrLfLines(extra), true, valid},
      {"empty player line", CrLfLines(empty_player), true, empty_player},
      {"letter case", CrLfLines(With(valid, PickLine(1, 5), UpCaseString(pat[1][5]))), false, {}},
      {"trailing blank", CrLfLines(With(valid, PickLine(2, 3), pat[2][3].str() + " ")), false, {}},
      {"round 2 loser of round 1", CrLfLines(With(valid, PickLine(2, 1), loser)), false, {}},
      {"champion not in the final", CrLfLines(With(valid, PickLine(6, 1), pat[4][4])), false, {}},
      {"empty file", "", false, {}},
      {"ends after round 5",
       CrLfLines(std::vector<std::string>(valid.begin(), valid.end() - 1)),
       false,
       {}},
  };
  for (const Case& c : cases) {
    // A refused case leaves X.PIX behind, while after an accepted one there is no file to remove,
    // so the result is not checked.
    std::remove("X.PIX");
    // The file must exist, even if empty: without it the import would ask whether to create one,
    // and this console has no keys to answer with.
    WriteFileBytes("TOURNIX.DAT", "");
    WriteFileBytes("X.PIX", c.bytes);
    // Starts each case from a fresh screen, so that a message of the case before cannot satisfy
    // the search below.
    ResetScreen(kWhiteOnRed);
    ScriptedConsole console("");
    ImportPixFiles();
    EXPECT_EQ(ReadFileBytes("TOURNIX.DAT"), c.added ? CrLfLines(c.entry) : "") << c.name;
    EXPECT_EQ(FileExists("X.PIX"), !c.added) << c.name;
    if (!c.added) {
      EXPECT_EQ(ReadFileBytes("X.PIX"), c.bytes) << c.name;
    }
    std::string last = c.added ? "  Player " + c.entry[0] + " added to picks file."
                               : "  Skipping PIX file X.PIX - it is screwed up";
    EXPECT_NE(ScriptedConsole::CurrentText().find(last), std::string::npos) << c.name;
    // Both files must be closed whether the entry was added or refused, and a refused PIX file
    // must not end the program.
    EXPECT_FALSE(PixFile.IsOpen());
    EXPECT_FALSE(PicksFile.IsOpen());
    EXPECT_TRUE(KeepRunning);
  }
}

// A line is read up to 64 KiB: a longer player line makes the file
// unreadable ("screwed up"); one of 64 KiB is kept to its first 255 bytes.
TEST_F(PixImportTest, PlayerLinesOfAtMost64KiB) {
  // Tries the longest line that is read and one byte more. The first is added with its player cut
  // down, the second has the whole file refused.
  for (size_t length : {kMaxPixLineBytes, kMaxPixLineBytes + 1}) {
    std::vector<std::string> lines = With(PatLines(), 0, std::string(length, 'P'));
    WriteFileBytes("TOURNIX.DAT", "");
    WriteFileBytes("X.PIX", CrLfLines(lines));
    ScriptedConsole console("");
    ImportPixFiles();
    bool added = length <= kMaxPixLineBytes;
    // Changes the expected lines after X.PIX was written from them, so the file held the full
    // length while TOURNIX.DAT is compared with the short one.
    lines[0].resize(255);  // the player line kept
    EXPECT_EQ(ReadFileBytes("TOURNIX.DAT"), added ? CrLfLines(lines) : "") << length;
    EXPECT_EQ(FileExists("X.PIX"), !added) << length;
    EXPECT_EQ(ScriptedConsole::CurrentText().find("  Skipping PIX file X.PIX - it is screwed up") !=
                  std::string::npos,
              !added)
        << length;
    std::remove("X.PIX");
  }
}

// A pick is compared as the whole line: a team name of the full 19
// characters with a blank behind it is not that team.
TEST_F(PixImportTest, ANineteenCharacterTeamWithATrailingBlankIsRejected) {
  const std::string team = "Nineteen Characters";
  ASSERT_EQ(team.size(), TeamName::kMaxLength);
  // Must come before PatLines, which copies the name from Results into the entry. As the first
  // team of game 1 it is also AlwaysFirst's pick in every later round, up to the champion.
  Results[0][1] = team;
  const std::vector<std::string> valid = PatLines();
  ASSERT_EQ(valid[PickLine(1, 1)], team);
  for (const bool blank : {false, true}) {
    const std::vector<std::string> lines =
        blank ? With(With(valid, PickLine(1, 1), team + " "), PickLine(6, 1), team + " ") : valid;
    std::remove("X.PIX");
    WriteFileBytes("TOURNIX.DAT", "");
    WriteFileBytes("X.PIX", CrLfLines(lines));
    ResetScreen(kWhiteOnRed);
    ScriptedConsole console("");
    ImportPixFiles();
    EXPECT_EQ(ReadFileBytes("TOURNIX.DAT"), blank ? "" : CrLfLines(valid)) << blank;
    EXPECT_EQ(FileExists("X.PIX"), blank) << blank;
    EXPECT_NE(ScriptedConsole::CurrentText().find(
                  blank ? "  Skipping PIX file X.PIX - it is screwed up" : "added to picks file."),
              std::string::npos)
        << blank;
  }
}

// Calls ImportPixFile directly, so the scan line is absent and the screen shows one file at a
// time. The game lines are those of the last game checked: the final for an accepted file, the
// first senseless pick for a refused one.
TEST_F(PixImportTest, CheckingLinesForAcceptedAndRejectedFiles) {
  WriteFileBytes("TOURNIX.DAT", "");
  WriteFileBytes("A.PIX", CrLfLines(PatLines()));
  WriteFileBytes("B.PIX", CrLfLines(With(PatLines(), PickLine(1, 2), "florida atlantic")));
  ScriptedConsole console("");
  ImportPixFile("A.PIX");
  const Bracket pat = BracketFor(AlwaysFirst);
  // pat[5][1] and pat[5][2] are the two winners of round 5, who meet in the final, and pat[6][1]
  // is the champion.
  EXPECT_EQ(ScriptedConsole::CurrentText(),
            "  Processing PIX file A.PIX\n"
            "\n"
            "  In round 6 game 1,\n"
            "  Pat [141] has " +
                pat[5][1].str() + " playing " + pat[5][2].str() +
                "\n"
                "  with the winner being " +
                pat[6][1].str() +
                "\n"
                "  Player Pat [141] added to picks file.");
  ImportPixFile("B.PIX");
  EXPECT_EQ(ScriptedConsole::CurrentText(),
            "  Processing PIX file B.PIX\n"
            "\n"
            "  In round 1 game 2,\n"
            "  Pat [141] has Memphis playing Florida Atlantic\n"
            "  with the winner being florida atlantic\n"
            "  This makes no sense to me - rejecting Pat [141]\n"
            "  Skipping PIX file B.PIX - it is screwed up");
}

// The extension matches in any letter case but must match whole, so F.PIXX is passed over. Names
// sort by byte value, which puts b.pix behind E.PIX, since capitals come before small letters. An
// empty file and a directory are refused without stopping the files after them.
TEST_F(PixImportTest, EveryPixFileOnceInNameOrderAnyLetterCase) {
  WriteFileBytes("TOURNIX.DAT", "");
  const std::vector<std::string> a = EntryLines("A", BracketFor(AlwaysFirst));
  const std::vector<std::string> b = EntryLines("b", BracketFor(AlwaysSecond));
  const std::vector<std::string> e = EntryLines("E", BracketFor(Alternate));
  WriteFileBytes("b.pix", CrLfLines(b));
  WriteFileBytes("A.PIX", CrLfLines(a));
  WriteFileBytes("C.Pix", "");
  std::filesystem::create_directory("D.PIX");
  WriteFileBytes("E.PIX", CrLfLines(e));
  chmod("E.PIX", 0444);  // read-only is still read and deleted
  WriteFileBytes("F.PIXX", CrLfLines(a));
  WriteFileBytes("notes.txt", CrLfLines(a));
  ScriptedConsole console(" ");  // the pause of the directory
  ImportPixFiles();
  // No key left means that the pause after the directory really took place.
  EXPECT_EQ(console.KeysLeft(), 0u);
  // Byte order: capitals first.
  EXPECT_EQ(ReadFileBytes("TOURNIX.DAT"), CrLfLines(Joined({a, e, b})));
  EXPECT_FALSE(FileExists("A.PIX"));
  EXPECT_FALSE(FileExists("E.PIX"));
  EXPECT_FALSE(FileExists("b.pix"));
  EXPECT_TRUE(FileExists("C.Pix"));
  EXPECT_TRUE(std::filesystem::is_directory("D.PIX"));
  EXPECT_TRUE(FileExists("F.PIXX"));
  EXPECT_EQ(console.TextAt(0),
            "  Processing PIX file D.PIX\n"
            "  Skipping PIX file D.PIX - could not open for read\n"
            "\n"
            "  Hit any key to continue ...");
  // b.pix is last in byte order, so its message is the one still on the screen at the end.
  EXPECT_NE(ScriptedConsole::CurrentText().find("  Player b added to picks file."),
            std::string::npos);
}

TEST_F(PixImportTest, NoPixFilesShowsOnlyTheScanLine) {
  ScriptedConsole console("");
  ImportPixFiles();
  EXPECT_EQ(ScriptedConsole::CurrentText(), "  Scanning for PIX files in the current directory...");
  EXPECT_EQ(Screen().row, 3);
  // TOURNIX.DAT was not written beforehand: with no entry to add, the import neither asks for it
  // nor creates it.
  EXPECT_FALSE(FileExists("TOURNIX.DAT"));
}

TEST_F(PixImportTest, ASecondImportInTheDirectoryChangesNothing) {
  WriteFileBytes("TOURNIX.DAT", "");
  WriteFileBytes("A.PIX", CrLfLines(PatLines()));
  // The lock is held to the end of the test by an object in this same process, so it must count as
  // taken even for a second attempt from one process.
  PixImportLock other("");  // another tournix importing here
  ASSERT_FALSE(other.Busy());
  ScriptedConsole console("");
  ImportPixFiles();
  EXPECT_EQ(ScriptedConsole::CurrentText(),
            "  Scanning for PIX files in the current directory...\n"
            "\n"
            "  Another tournix is adding PIX files here; try again when it is done.");
  EXPECT_EQ(ReadFileBytes("TOURNIX.DAT"), "");
  EXPECT_EQ(ReadFileBytes("A.PIX"), CrLfLines(PatLines()));
  // The lock is tested before any file is claimed; otherwise A.PIX would have been renamed under
  // the import that holds it.
  EXPECT_FALSE(FileExists("A.PIX.IMPORTING"));
}

TEST_F(PixImportTest, TheOfferToCreateThePicksFileForEachValidFile) {
  const std::vector<std::string> a = EntryLines("A", BracketFor(AlwaysFirst));
  const std::vector<std::string> b = EntryLines("B", BracketFor(AlwaysSecond));
  const std::string old = CrLfLines(EntryLines("Old", BracketFor(Alternate)));
  struct Case {
    const char* name;
    bool read_only_file;
    std::string keys;
    bool added;
  };
  // The keys show how often the question comes. After a yes the file exists, so one answer serves
  // A and B; after a no, B asks again and needs its own answer. With a read-only file a yes is
  // given twice and fails twice, because creating must not overwrite a file that is there.
  const Case cases[] = {
      {"yes creates it once", false, "y\n", true},
      {"no, asked again for the next file", false, "n\nno\n", false},
      {"a file there but read-only is not replaced", true, "y\ny\n", false},
  };
  for (const Case& c : cases) {
    for (const char* name : {"TOURNIX.DAT", "A.PIX", "B.PIX", "C.PIX"}) std::remove(name);
    if (c.read_only_file) {
      WriteFileBytes("TOURNIX.DAT", old);
      chmod("TOURNIX.DAT", 0444);
    }
    WriteFileBytes("A.PIX", CrLfLines(a));
    WriteFileBytes("B.PIX", CrLfLines(b));
    WriteFileBytes("C.PIX", "");  // invalid files never ask
    // A case without an added entry clears KeepRunning, so it has to be set again before the next
    // one.
    KeepRunning = true;
    ResetScreen(kWhiteOnRed);
    ScriptedConsole console(c.keys);
    ImportPixFiles();
    // Keys left over would mean that fewer questions were asked than the case expects.
    EXPECT_EQ(console.KeysLeft(), 0u) << c.name;
    EXPECT_EQ(KeepRunning, c.added) << c.name;
    EXPECT_EQ(FileExists("A.PIX"), !c.added) << c.name;
    EXPECT_EQ(FileExists("B.PIX"), !c.added) << c.name;
    EXPECT_TRUE(FileExists("C.PIX")) << c.name;
    if (c.added) {
      EXPECT_EQ(ReadFileBytes("TOURNIX.DAT"), CrLfLines(Joined({a, b}))) << c.name;
    } else if (c.read_only_file) {
      EXPECT_EQ(ReadFileBytes("TOURNIX.DAT"), old) << c.name;
    } else {
      EXPECT_FALSE(FileExists("TOURNIX.DAT")) << c.name;
    }
    if (!c.added) {
      // The scan went on to B after KeepRunning was cleared, and to C.
      size_t b_question = FirstShowing(console, "  Processing PIX file B.PIX");
      // Stops here if B's screen never came up, because the index is used to read rows of a
      // snapshot next.
      ASSERT_LT(b_question, console.Snapshots().size()) << c.name;
      EXPECT_EQ(console.RowAt(b_question, 6),
                "  The picks file - TOURNIX.DAT - could not be opened.");
      EXPECT_EQ(console.RowAt(b_question, 7), "  Should I try creating a new one?");
      EXPECT_NE(ScriptedConsole::CurrentText().find("Skipping PIX file C.PIX"), std::string::npos);
    }
    // The result is not checked, since after a declined offer there is no TOURNIX.DAT to change.
    chmod("TOURNIX.DAT", 0644);
  }
  // The line under the answer, without leading blanks.
  for (const char* name : {"TOURNIX.DAT", "A.PIX", "B.PIX", "C.PIX"}) std::remove(name);
  WriteFileBytes("A.PIX", CrLfLines(a));
  KeepRunning = true;
  ScriptedConsole console("n\n");
  ImportPixFiles();
  EXPECT_EQ(console.RowAt(0, 7), "  Should I try creating a new one?");
  std::string text = ScriptedConsole::CurrentText();
  // If the message is missing, find gives npos and substr throws, so the test fails here instead
  // of comparing some other part of the screen.
  EXPECT_EQ(text.substr(text.find("Could not")),
            "Could not create a new picks file\n"
            "\n"
            "  PIX files not added or left in place:\n"
            "  A.PIX - not added, there is no picks file");
  // The file ends under its own name, not the .IMPORTING one, so a later import can pick it up as
  // usual.
  EXPECT_TRUE(FileExists("A.PIX"));
}

TEST_F(PixImportTest, DeletesOnlyOnceAllEntriesAreSyncedAndTheDirectoryAfter) {
  WriteFileBytes("TOURNIX.DAT", "");
  const std::vector<std::string> a = EntryLines("A", BracketFor(AlwaysFirst));
  const std::vector<std::string> b = EntryLines("B", BracketFor(AlwaysSecond));
  WriteFileBytes("A.PIX", CrLfLines(a));
  WriteFileBytes("B.PIX", CrLfLines(b));
  std::vector<std::string> events;
  // The syncs and the deletions go into one list, because what matters is their order relative to
  // each other.
  SetSyncObserverForTesting([&](SyncKind kind, const std::string& name) {
    events.push_back((kind == SyncKind::kFile ? "sync " : "sync dir ") + name);
  });
  SetDeleteFileForTesting([&](const std::string& name) {
    events.push_back("delete " + name);
    // Both entries are in and synced before the first file goes.
    if (name != kPixJournalName) {
      EXPECT_EQ(ReadFileBytes("TOURNIX.DAT"), CrLfLines(Joined({a, b})));
    }
    // The replacement still has to delete the file, as the checks below look at the directory.
    // Zero stands for success.
    return std::remove(name.c_str()) == 0 ? 0 : 5;
  });
  ScriptedConsole console("");
  ImportPixFiles();
  SetSyncObserverForTesting(nullptr);
  // Each step covers the next if the machine stops between them. The journal is on disk before
  // TOURNIX.DAT grows, so a half-written batch can be recognised. The entries are on disk before
  // their files go, so none is lost. The journal goes last, after the directory is synced: a
  // claimed file that came back without its record would be taken for one still to be added.
  EXPECT_EQ(events, (std::vector<std::string>{
                        "sync PIXBATCH.JNL", "sync dir .",  // the journal, before the append
                        "sync TOURNIX.DAT",                 // one sync for the batch
                        "delete A.PIX.IMPORTING", "delete B.PIX.IMPORTING",
                        "sync dir .",  // the deletions
                        "delete PIXBATCH.JNL"}));
  EXPECT_FALSE(FileExists("A.PIX"));
  EXPECT_FALSE(FileExists("B.PIX.IMPORTING"));
  // The last file's screen says "added" after the sync.
  EXPECT_NE(ScriptedConsole::CurrentText().find("  Player B added to picks file."),
            std::string::npos);
}

TEST_F(PixImportTest, AFileThatCannotBeDeletedIsAddedOnceAndTheNextImportDeletesIt) {
  WriteFileBytes("TOURNIX.DAT", "");
  const std::vector<std::string> a = EntryLines("A", BracketFor(AlwaysFirst));
  WriteFileBytes("A.PIX", CrLfLines(a));
  // Refuses every deletion, the journal's included, so both A.PIX.IMPORTING and its record are
  // there for the next import.
  SetDeleteFileForTesting([](const std::string&) { return kDosAccessDenied; });
  {
    ScriptedConsole console("");
    ImportPixFiles();
  }
  EXPECT_EQ(ReadFileBytes("TOURNIX.DAT"), CrLfLines(a));
  EXPECT_EQ(ReadFileBytes("A.PIX.IMPORTING"), CrLfLines(a));
  // A failed deletion is only a warning: the entry is in, and the program carries on.
  EXPECT_TRUE(KeepRunning);
  std::string text = ScriptedConsole::CurrentText();
  EXPECT_EQ(text.substr(text.find("  Player A added")),
            "  Player A added to picks file.\n"
            "\n"
            "  PIX files not added or left in place:\n"
            "WARNING: Unable to delete A.PIX.IMPORTING.\n"
            "         Since it has been added to the database,\n"
            "         you should remove it from this directory.");
  // Passing nullptr puts the normal deletion back, so the next import can clear away what the
  // first one left.
  SetDeleteFileForTesting(nullptr);
  ScriptedConsole console("");
  ImportPixFiles();
  // Still a single entry: the second import learns from the journal that A is already in
  // TOURNIX.DAT, and deletes the claimed file instead of adding it.
  EXPECT_EQ(ReadFileBytes("TOURNIX.DAT"), CrLfLines(a));
  EXPECT_FALSE(FileExists("A.PIX.IMPORTING"));
  EXPECT_FALSE(FileExists(kPixJournalName));
  EXPECT_EQ(ScriptedConsole::CurrentText(),
            "  Scanning for PIX files in the current directory...\n"
            "\n"
            "\n"
            "  PIX files not added or left in place:\n"
            "  A.PIX had been added before; it is removed now.");
}

// The claimed file of A stays undeletable over two imports, the second of
// which adds B: A is added once, its journal record kept and carried into
// B's batch, and neither import takes A.PIX.IMPORTING for a file to add or
// names it twice.
// Once A can go, the next import finds both entries in TOURNIX.DAT, A's
// before the batch that added B.
TEST_F(PixImportTest, AnUndeletableFileIsCarriedFromBatchToBatchAndNeverAddedAgain) {
  WriteFileBytes("TOURNIX.DAT", "");
  const std::vector<std::string> a = EntryLines("A", BracketFor(AlwaysFirst));
  const std::vector<std::string> b = EntryLines("B", BracketFor(AlwaysSecond));
  WriteFileBytes("A.PIX", CrLfLines(a));
  // Only A's claimed file resists; the journal and B's go as they should.
  SetDeleteFileForTesting([](const std::string& name) {
    if (name == "A.PIX.IMPORTING") return kDosAccessDenied;
    return std::remove(name.c_str()) == 0 ? 0 : kDosFileNotFound;
  });
  {
    ScriptedConsole console("");
    ImportPixFiles();
  }
  EXPECT_EQ(ReadFileBytes("TOURNIX.DAT"), CrLfLines(a));
  EXPECT_TRUE(FileExists(kPixJournalName)) << "the journal stays while A.PIX.IMPORTING does";

  // B gives the second import a batch of its own while A's record is still open. The new journal
  // has to hold both: without its record, A.PIX.IMPORTING would be added a second time.
  WriteFileBytes("B.PIX", CrLfLines(b));
  {
    ScriptedConsole console("");
    ImportPixFiles();
  }
  EXPECT_EQ(ReadFileBytes("TOURNIX.DAT"), CrLfLines(Joined({a, b})));
  EXPECT_FALSE(FileExists("B.PIX.IMPORTING"));
  EXPECT_TRUE(FileExists(kPixJournalName));
  std::string text = ScriptedConsole::CurrentText();
  // A must not go through the checks again; it appears just in the closing list.
  EXPECT_EQ(text.find("Processing PIX file A.PIX"), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.find("  PIX files not added or left in place:")),
            "  PIX files not added or left in place:\n"
            "  A.PIX was added, but cannot be deleted (A.PIX.IMPORTING).");

  SetDeleteFileForTesting(nullptr);
  {
    ScriptedConsole console("");
    ImportPixFiles();
  }
  // Both entries stand once and in the same order, so clearing up A did not touch the batch
  // appended after it.
  EXPECT_EQ(ReadFileBytes("TOURNIX.DAT"), CrLfLines(Joined({a, b})));
  EXPECT_FALSE(FileExists("A.PIX.IMPORTING"));
  EXPECT_FALSE(FileExists(kPixJournalName));
  EXPECT_EQ(ScriptedConsole::CurrentText(),
            "  Scanning for PIX files in the current directory...\n"
            "\n"
            "\n"
            "  PIX files not added or left in place:\n"
            "  A.PIX had been added before; it is removed now.");
}

TEST_F(PixImportTest, DebugPausesAfterEveryAcceptedPick) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    size_t pauses;
  };
  // A valid file pauses once for each of its 63 picks. The other one has the loser of round 1 game
  // 1 as winner of round 2 game 1, so the 32 picks of round 1 pause and the refusal itself does
  // not.
  const Case cases[] = {
      {"valid file", PatLines(), 63},
      {"rejected at round 2 game 1", With(PatLines(), PickLine(2, 1), Results[0][2]), 32},
  };
  for (const Case& c : cases) {
    WriteFileBytes("TOURNIX.DAT", "");
    WriteFileBytes("X.PIX", CrLfLines(c.lines));
    Debug = true;
    ScriptedConsole console(std::string(c.pauses, ' '));
    ImportPixFiles();
    EXPECT_EQ(console.KeysLeft(), 0u) << c.name;
    EXPECT_EQ(console.Snapshots().size(), c.pauses) << c.name;
    EXPECT_EQ(console.RowAt(0, 3), "  In round 1 game 1,") << c.name;
    EXPECT_EQ(console.RowAt(0, 7), "  Hit any key to continue ...") << c.name;
    EXPECT_EQ(console.RowAt(c.pauses - 1, 5), "  with the winner being " + c.lines[c.pauses])
        << c.name;
  }
}

TEST_F(PixImportTest, TheDemoPixFilesAreAccepted) {
  CopyFromSource("demo/FIELD.DAT", "FIELD.DAT");
  // Replaces the field loaded by the fixture. The demo picks name teams of the demo field and are
  // checked against Results.
  LoadResults();
  std::string expected;
  for (const char* name : {"14302215.PIX", "19451002.PIX"}) {
    CopyFromSource(std::string("demo/") + name, name);
    // Collects the bytes before the import deletes the files. The loop runs in name order, which
    // is the order of the entries in TOURNIX.DAT.
    expected += ReadFileBytes(name);
  }
  WriteFileBytes("TOURNIX.DAT", "");
  ScriptedConsole console("");
  ImportPixFiles();
  EXPECT_EQ(ReadFileBytes("TOURNIX.DAT"), expected);
  EXPECT_FALSE(FileExists("14302215.PIX"));
  EXPECT_FALSE(FileExists("19451002.PIX"));
}

// A large import counts its claims on the last row, which is gone from the
// screens that follow.
TEST_F(PixImportTest, ClaimingManyFilesIsCountedOnTheLastRow) {
  const std::string bytes = CrLfLines(PatLines());
  for (int n = 0; n < 600; ++n) WriteFileBytes(IntText(10000000 + n) + ".PIX", bytes);
  WriteFileBytes("TOURNIX.DAT", "");
  ScriptedConsole console("");
  ImportPixFiles();
  // All copies are equal, so the size alone shows that 600 entries went in, with none missing or
  // doubled.
  EXPECT_EQ(ReadFileBytes("TOURNIX.DAT").size(), 600 * bytes.size());
  ASSERT_FALSE(console.Refreshes().empty());
  // The first refresh already says 256, so the count is not redrawn for each file. The two blanks
  // at the end belong to the line.
  EXPECT_EQ(console.Refreshes().front().Row(25).substr(0, 45),
            "  Claiming the .PIX files: 256 of 600 files  ");
  EXPECT_EQ(Screen().Row(25).find("Claiming"), std::string::npos);
}

}  // namespace

namespace {

// Takes over the fixture for its loaded field, but drives PicksFile and AppendEntry directly.
class AppendPathTest : public PixImportTest {};

// The entry goes into the file named TOURNIX.DAT when it is written, once;
// the tail of empty lines is mended first, with one line on the screen; the
// directory is synced once a new file is created.
TEST_F(AppendPathTest, FollowsARenameOverMendsTheTailAndSyncsANewFile) {
  const std::vector<std::string> a = EntryLines("A", BracketFor(AlwaysFirst));
  const std::string old_bytes = CrLfLines(a);
  WriteFileBytes("TOURNIX.DAT", old_bytes);
  // Opened before the rename on purpose: the handle now belongs to the old file, and an append
  // through it would be lost once the name points to the new one.
  ASSERT_EQ(PicksFile.Append("TOURNIX.DAT"), 0);
  WriteFileBytes("NEW.TMP", old_bytes + "\r\n\r\n");  // another tool's copy, with a hand-made tail
  ASSERT_EQ(std::rename("NEW.TMP", "TOURNIX.DAT"), 0);
  // AppendEntry is handed just the file; the entry itself comes from the globals PlayerName and
  // Picks.
  PlayerName = "B";
  Picks = BracketFor(AlwaysSecond);
  ScriptedConsole console("");
  ShowRepair(AppendEntry(PicksFile));
  PicksFile.Close();
  EXPECT_EQ(ReadFileBytes("TOURNIX.DAT"),
            old_bytes + CrLfLines(EntryLines("B", BracketFor(AlwaysSecond))));
  EXPECT_EQ(ScriptedConsole::CurrentText(), "  TOURNIX.DAT ended in 2 empty lines; they were removed.");

  struct Case {
    const char* tail;
    std::string kept;
  };
  // Shows what counts as a line end. "X" has none and gets CR LF. "X\n\n" keeps its first LF and
  // loses the empty line. In "X\r\r\n" the first CR ends X by itself, so the CR LF behind it is an
  // empty line and goes. A file of nothing but empty lines becomes empty.
  for (const Case& c : {Case{"X", "X\r\n"}, Case{"X\n\n", "X\n"}, Case{"X\r\r\n", "X\r"},
                        Case{"\r\n\r\n", ""}}) {
    WriteFileBytes("TOURNIX.DAT", c.tail);
    ASSERT_EQ(PicksFile.Append("TOURNIX.DAT"), 0);
    // The tail is mended before the callback writes, so the new record starts on a line of its
    // own.
    PicksFile.AppendRecord([] { PicksFile.Write("E\r\n"); });
    PicksFile.Close();
    EXPECT_EQ(ReadFileBytes("TOURNIX.DAT"), c.kept + "E\r\n") << c.tail;
  }

  std::vector<std::string> syncs;
  SetSyncObserverForTesting([&](SyncKind kind, const std::string& name) {
    syncs.push_back((kind == SyncKind::kDirectory ? "dir " : "file ") + name);
  });
  ASSERT_EQ(PicksFile.CreateNew("NEW.DAT"), 0);
  PicksFile.Close();
  // Creating the file syncs the directory, so that the new name itself lasts. No file sync is
  // expected, since nothing was written.
  EXPECT_EQ(syncs, std::vector<std::string>{"dir ."});
}

}  // namespace

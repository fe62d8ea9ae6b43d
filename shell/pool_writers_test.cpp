// The console's writers on a pool that other programs change: the pool's
// lock, what a crash left finished by the next writer, and the results
// read again when another program changed them.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>

#include "platform/command_line.h"
#include "platform/durable.h"
#include "pool/pool_check.h"
#include "pool/pool_write.h"
#include "pool/results.h"
#include "scoring/scoring.h"
#include "tests/entries_test_util.h"
#include "tests/pools.h"

namespace {

const char kReread[] = "  The pool's files were changed by another program; they were read again.";

// A scripted console that runs `action` once, when a key is first asked
// for with `trigger` on the screen: another program at work between two
// keys.
class ChangingConsole : public ScriptedConsole {
 public:
  ChangingConsole(std::string trigger, std::function<void()> action)
      : trigger_(std::move(trigger)), action_(std::move(action)) {}
  void Present(const ScreenModel& screen) override {
    ScriptedConsole::Present(screen);
    if (action_ && CurrentText().find(trigger_) != std::string::npos) {
      auto action = std::move(action_);
      action_ = nullptr;
      action();
    }
  }

 private:
  std::string trigger_;
  std::function<void()> action_;
};

ProgramOutcome RunConsole(ScriptedConsole& console, const std::string& keys) {
  SetCommandLine(std::vector<std::string>{"tournix"});
  console.AddKeys(keys);
  return RunProgram();
}

// Replaces a file as tournix-pool's commands do, through the write path.
void ReplaceAsAnotherProgram(const std::string& name, const std::string& bytes) {
  PoolWrite write("");
  ASSERT_FALSE(write.Busy());
  PoolChange change("");
  change.Replace(name, bytes);
  ASSERT_EQ(change.Commit(write), 0);
}

std::string RoundBytes(const Bracket& results, int round) {
  std::vector<std::string> lines;
  for (int g = 1; g <= GamesInRound(round); ++g) lines.push_back(results[round][g]);
  return CrLfLines(lines);
}

class PoolWritersTest : public PoolTest {
 protected:
  void TearDown() override {
    SetSyncObserverForTesting(nullptr);
    SetPoolLockWaitForTesting(std::chrono::milliseconds(-1));
    PoolTest::TearDown();
  }
};

// A console runs while another program corrects round 3: at its next menu
// it says that it read the files again, option P shows the new scores, and
// option R offers round 4 with the corrected pairings and writes a round
// file that the next start accepts.
TEST_F(PoolWritersTest, AConsoleSeesAResultCorrectedWhileItRuns) {
  const Bracket old_results = Results2023();
  Bracket corrected = old_results;
  // Round 3 game 1 won by the other team; round 3 stays consistent.
  corrected[3][1] = corrected[3][1] == corrected[2][1] ? corrected[2][2] : corrected[2][1];
  InstallResults(old_results, 3);
  WriteWeights({1, 2, 3, 4, 5, 6});
  WritePicksFile(
      {EntryLines("Old Winner [140]", old_results), EntryLines("New Winner [141]", corrected)});
  // The standings as a console started on the corrected pool makes them.
  WriteFileBytes("ROUND3.DAT", RoundBytes(corrected, 3));
  {
    ScriptedConsole fresh;
    RunConsole(fresh, "PEXPECTED.TXT\n {ESC}");
  }
  WriteFileBytes("ROUND3.DAT", RoundBytes(old_results, 3));

  ChangingConsole console("  Hit any key to continue ...",
                          [&] { ReplaceAsAnotherProgram("ROUND3.DAT", RoundBytes(corrected, 3)); });
  const ProgramOutcome outcome = RunConsole(console, "PBEFORE.TXT\n PAFTER.TXT\n R1111 {ESC}");
  EXPECT_NE(ReadFileBytes("BEFORE.TXT"), ReadFileBytes("EXPECTED.TXT"));
  EXPECT_EQ(ReadFileBytes("AFTER.TXT"), ReadFileBytes("EXPECTED.TXT"));
  const size_t menu = FirstShowing(console, kReread);
  ASSERT_LT(menu, console.Snapshots().size());
  EXPECT_NE(console.TextAt(menu).find("  R) Enter the results for round 4"), std::string::npos);
  // Shown with the menu once, not again.
  EXPECT_EQ(console.TextAt(menu + 3).find(kReread), std::string::npos);
  const size_t game1 = FirstShowing(console, "Round: 4     Game: 1");
  ASSERT_LT(game1, console.Snapshots().size());
  EXPECT_NE(console.TextAt(game1).find(corrected[3][1].str()), std::string::npos);
  EXPECT_NE(console.TextAt(game1).find(corrected[3][2].str()), std::string::npos);
  EXPECT_EQ(outcome.exit_status, 0);
  const PoolResults after = ReadPoolResults("");
  EXPECT_FALSE(after.failure.has_value());
  EXPECT_EQ(after.through_round, 4);
  EXPECT_EQ(after.results[4][1], corrected[3][1]);
}

// The usual way: the console waits at its menu while the results are
// recorded from the shell. A report chosen from a menu drawn before the
// change counts the results the files hold when it is chosen.
TEST_F(PoolWritersTest, AReportChosenFromAMenuDrawnBeforeAChangeCountsIt) {
  const Bracket results = Results2023();
  InstallResults(results, 3);
  WriteWeights({1, 2, 3, 4, 5, 6});
  WritePicksFile({EntryLines("Pat Doe [140]", results)});
  {
    ScriptedConsole fresh;
    RunConsole(fresh, "PEXPECTED.TXT\n {ESC}");
  }
  ASSERT_TRUE(std::filesystem::remove("ROUND3.DAT"));
  ChangingConsole console("  Choose an option or hit escape key to exit:",
                          [&] { ReplaceAsAnotherProgram("ROUND3.DAT", RoundBytes(results, 3)); });
  RunConsole(console, "PAFTER.TXT\n {ESC}");
  EXPECT_EQ(ReadFileBytes("AFTER.TXT"), ReadFileBytes("EXPECTED.TXT"));
}

// Option R typed while another program corrects round 3: the round is
// not written on the old pairings; the winners typed are listed.
TEST_F(PoolWritersTest, ARoundTypedOnResultsCorrectedMeanwhileIsNotWritten) {
  const Bracket old_results = Results2023();
  Bracket corrected = old_results;
  corrected[3][1] = corrected[3][1] == corrected[2][1] ? corrected[2][2] : corrected[2][1];
  InstallResults(old_results, 3);
  ChangingConsole console("Round: 4     Game: 2",
                          [&] { ReplaceAsAnotherProgram("ROUND3.DAT", RoundBytes(corrected, 3)); });
  RunConsole(console, "R1111 {ESC}");
  EXPECT_FALSE(FileExists("ROUND4.DAT"));
  const size_t shown = FirstShowing(console, "  What you typed was not saved:");
  ASSERT_LT(shown, console.Snapshots().size());
  EXPECT_NE(console.TextAt(shown).find(kReread), std::string::npos);
  EXPECT_NE(console.TextAt(shown).find(" 1 " + old_results[3][1].str()), std::string::npos);
}

// Option F killed while its batch is being appended (TOURNIX.DAT ends in
// part of an entry), then option I, then option F: every entry is in
// TOURNIX.DAT exactly once and the health check finds nothing. Option I
// finishes the batch before it appends: the part of an entry goes, and is
// never made into lines of its own.
TEST_F(PoolWritersTest, AnImportKilledInItsAppendThenOptionIThenOptionF) {
  LoadTestField();
  WriteWeights({1, 2, 3, 4, 5, 6});
  std::vector<std::vector<std::string>> expected{
      EntryLines("First One [100]", BracketFor(AlwaysFirst))};
  WritePicksFile(expected);
  const long long start = static_cast<long long>(ReadFileBytes("TOURNIX.DAT").size());
  long long batch = 0;
  for (int k = 1; k <= 5; ++k) {
    const auto lines =
        EntryLines("Player " + std::to_string(k) + " [1" + std::to_string(k) + "0]",
                   BracketFor([k](int r, int g) { return r == 1 && g <= k ? 2 : 1; }));
    WriteFileBytes("1000000" + std::to_string(k) + ".PIX", CrLfLines(lines));
    batch += static_cast<long long>(CrLfLines(lines).size());
    expected.push_back(lines);
  }
  // Killed once the batch is written but cut short: two and a half entries
  // are in the file, the last cut in the middle of a line.
  const long long cut = start + batch / 2;
  pid_t pid = fork();
  if (pid == 0) {
    SetSyncObserverForTesting([cut](SyncKind kind, const std::string& name) {
      if (kind == SyncKind::kFile && name == "TOURNIX.DAT") {
        std::filesystem::resize_file("TOURNIX.DAT", static_cast<uintmax_t>(cut));
        _exit(9);
      }
    });
    ScriptedConsole console;
    ImportPixFiles();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9);
  ASSERT_TRUE(FileExists(kPixJournalName));
  ASSERT_EQ(static_cast<long long>(ReadFileBytes("TOURNIX.DAT").size()), cut);

  {
    ScriptedConsole console("Added Later [99]\n" + BracketKeys(AlwaysSecond) + "y\nn\n");
    AddPlayersInteractively();
    EXPECT_EQ(ScriptedConsole::CurrentText().find("lacked its last line end"), std::string::npos);
    EXPECT_NE(ScriptedConsole::CurrentText().find("  Player Added Later [99] added to picks file."),
              std::string::npos);
  }
  expected.push_back(EntryLines("Added Later [99]", BracketFor(AlwaysSecond)));
  {
    ScriptedConsole console;
    ImportPixFiles();
  }
  const std::string picks = ReadFileBytes("TOURNIX.DAT");
  const std::vector<std::string> lines = SplitLines(picks);
  ASSERT_EQ(lines.size(), expected.size() * 64);
  std::multiset<std::vector<std::string>> got, want(expected.begin(), expected.end());
  for (size_t i = 0; i < lines.size(); i += 64)
    got.insert(std::vector<std::string>(lines.begin() + i, lines.begin() + i + 64));
  EXPECT_EQ(got, want);
  const PoolCheck check = CheckPool("");
  EXPECT_FALSE(check.HasErrors());
  for (const PoolFinding& f : check.findings) ADD_FAILURE() << FindingText(f);
  for (const auto& entry : std::filesystem::directory_iterator("."))
    EXPECT_EQ(entry.path().extension(), ".DAT") << entry.path();
}

// Option I killed while its entry is written (TOURNIX.DAT ends in part of
// it), then option I again: the part is gone before the next entry is
// appended, and only whole entries are in the file.
TEST_F(PoolWritersTest, AnEntryCutShortIsCutOffByTheNextWriter) {
  LoadTestField();
  WriteWeights({1, 2, 3, 4, 5, 6});
  const std::vector<std::string> first = EntryLines("First One [100]", BracketFor(AlwaysFirst));
  WritePicksFile({first});
  const uintmax_t cut = ReadFileBytes("TOURNIX.DAT").size() + 700;
  pid_t pid = fork();
  if (pid == 0) {
    SetSyncObserverForTesting([cut](SyncKind kind, const std::string& name) {
      if (kind == SyncKind::kFile && name == "TOURNIX.DAT") {
        std::filesystem::resize_file("TOURNIX.DAT", cut);
        _exit(9);
      }
    });
    ScriptedConsole console("Cut Short [1]\n" + BracketKeys(AlwaysSecond) + "y\n");
    AddPlayersInteractively();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9);
  ASSERT_EQ(std::filesystem::file_size("TOURNIX.DAT"), cut);
  ScriptedConsole console("Second Two [2]\n" + BracketKeys(AlwaysSecond) + "y\nn\n");
  AddPlayersInteractively();
  EXPECT_EQ(ScriptedConsole::CurrentText().find("lacked its last line end"), std::string::npos);
  EXPECT_EQ(ReadFileBytes("TOURNIX.DAT"),
            CrLfLines(first) + CrLfLines(EntryLines("Second Two [2]", BracketFor(AlwaysSecond))));
  EXPECT_TRUE(CheckPool("").findings.empty());
  EXPECT_FALSE(FileExists(kPoolChangeJournalName));
}

// Another program holds the pool past the wait: the option says which and
// asks; "no" saves nothing, "yes" once it let go saves what was typed.
TEST_F(PoolWritersTest, AnOptionAsksWhileAnotherProgramHoldsThePool) {
  LoadTestField();
  WriteWeights({1, 2, 3, 4, 5, 6});
  const std::string weights = ReadFileBytes("WEIGHTS.DAT");
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t holder = fork();
  if (holder == 0) {
    PoolWriteLock lock("");
    char c = 'x';
    if (::write(ready[1], &c, 1) != 1) _exit(1);
    if (::read(done[0], &c, 1) < 0) _exit(1);
    _exit(0);
  }
  char c;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  SetPoolLockWaitForTesting(std::chrono::milliseconds(20));
  const std::string held = "  The pool is being changed by tournix_tests (pid " +
                           std::to_string(holder) + ").\n  Try again?";
  {
    ScriptedConsole console("2\n2\n2\n2\n2\n2\nn\n");
    EnterWeights();
    EXPECT_EQ(ReadFileBytes("WEIGHTS.DAT"), weights);
    const size_t asked = FirstShowing(console, "Try again?");
    ASSERT_LT(asked, console.Snapshots().size());
    EXPECT_NE(console.TextAt(asked).find(held), std::string::npos) << console.TextAt(asked);
    EXPECT_NE(ScriptedConsole::CurrentText().find("  The weights were not saved."),
              std::string::npos);
  }
  {
    // Let go while the question waits: "y" takes the lock and saves.
    ChangingConsole console("  Try again? ", [&] {
      ASSERT_EQ(::write(done[1], "x", 1), 1);
      waitpid(holder, nullptr, 0);
    });
    console.AddKeys("3\n3\n3\n3\n3\n3\ny\n");
    EnterWeights();
    EXPECT_EQ(ReadFileBytes("WEIGHTS.DAT"), "3\r\n3\r\n3\r\n3\r\n3\r\n3\r\n");
  }
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

}  // namespace

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/directory.h"
#include "platform/errors.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "tests/test_util.h"

namespace {

// OpenReport writes a blank after the colon, but text read back from the screen has no blanks at
// its end, so a check that goes on with a typed name adds that blank itself.
const char kPrompt[] =
    "\n"
    "  Enter a file name to send report to a file, a device\n"
    "  to send to a device (for example, PRN), or just hit\n"
    "  return to send to report to the screen.\n"
    "\n"
    "  Send report to:";

// What follows the line of a name that failed to open, up to the next prompt.
std::string Failure(const std::string& name, int code) {
  // The caller adds the line end of the Enter key; the two here come from the WriteLn after
  // ReadLine and the one before the message.
  return "\n\n  Unable to open file " + name + " due to error " + IntText(code) +
         "\n  Try again, or just hit return to send report to screen\n\n";
}

bool EndsWith(const std::string& text, const std::string& tail) {
  // The size test comes first because the subtraction is unsigned and would wrap around for a tail
  // longer than the text.
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class ReportDestinationTest : public PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    const char* path = getenv("PATH");
    // Copied at once, since a later setenv may invalidate the pointer from getenv. A PATH that was
    // not set is put back as an empty one.
    old_path_ = path ? path : "";
  }
  void TearDown() override {
    setenv("PATH", old_path_.c_str(), 1);
    PoolTest::TearDown();
  }
  // Opens the destination typed in `keys`, writes `lines` and closes it.
  void Report(const std::string& keys, const std::vector<std::string>& lines) {
    // A refused name brings a new prompt, so the keys must end with a destination that opens; a
    // last empty line, which picks the screen, will do.
    console_.AddKeys(keys);
    OpenReport();
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(ReportOpen);
    for (const std::string& line : lines) ReportFile.WriteLine(line);
    CloseReport();
    EXPECT_FALSE(ReportOpen);
  }
  // A stand-in print spooler named `program` in directory `bin` that keeps
  // its arguments and its input.
  void MakeSpooler(const std::string& bin, const std::string& program) {
    std::filesystem::create_directories(bin);
    // The first line of the arguments file is their count, so a start without arguments leaves
    // just "0". cat has its full path because a test may cut PATH down to the spooler's own
    // directory.
    std::string script = "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + Dir() +
                         "/spooler-args'\n/bin/cat > '" + Dir() + "/spooler-input'\n";
    WriteFileBytes(bin + "/" + program, script);
    // FindOnPath passes over a file that is not executable.
    chmod((bin + "/" + program).c_str(), 0755);
  }
  ScriptedConsole console_;
  std::string old_path_;
};

TEST_F(ReportDestinationTest, PromptThenAFileThatIsReplaced) {
  // Longer than the new report, so a file that was overwritten but not cut off would show its old
  // tail.
  WriteFileBytes("OUT.TXT", "an older report\r\nof two lines\r\n");
  Report("OUT.TXT\n", {"first", "second"});
  EXPECT_EQ(console_.TextAt(0), kPrompt);
  EXPECT_EQ(ReadFileBytes("OUT.TXT"), "first\r\nsecond\r\n");
  EXPECT_EQ(ScriptedConsole::CurrentText(), std::string(kPrompt) + " OUT.TXT");
}

TEST_F(ReportDestinationTest, EnterAloneWritesOnTheScreen) {
  console_.AddKeys("\n");
  OpenReport();
  EXPECT_TRUE(ReportOpen);
  ReportFile.WriteLine("  on the screen");
  EXPECT_EQ(ScriptedConsole::CurrentText(), std::string(kPrompt) + "\n\n  on the screen");
  EXPECT_TRUE(ReportOpen);
  CloseReport();
  EXPECT_FALSE(ReportOpen);
  // Standard output stays usable for the next report.
  Report("\n", {"again"});
  EXPECT_TRUE(EndsWith(ScriptedConsole::CurrentText(), "\n\nagain"));
}

TEST_F(ReportDestinationTest, RedirectedStandardOutputGetsTheReport) {
  // With this off, an empty name makes OpenStandardOutput use the real descriptor instead of the
  // screen model.
  console_.SetStandardOutputIsConsole(false);
  // Output still buffered must leave before descriptor 1 changes, or it would land in STDOUT.TXT.
  std::fflush(stdout);
  int saved = dup(STDOUT_FILENO);
  int fd = open("STDOUT.TXT", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(fd, STDOUT_FILENO);
  close(fd);
  Report("\n", {"one"});
  // Passes only if closing the first report left descriptor 1 open and the second did not cut the
  // file off.
  Report("\n", {"two"});
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  EXPECT_EQ(ReadFileBytes("STDOUT.TXT"), "one\r\ntwo\r\n");
  EXPECT_EQ(ScriptedConsole::CurrentText(), kPrompt);  // nothing of it on the screen
}

TEST_F(ReportDestinationTest, FailuresStayOnTheScreenAboveTheNextPrompt) {
  Report("NODIR/A.TXT\nNODIR/B.TXT\nOK.TXT\n", {"done"});
  ASSERT_EQ(console_.Snapshots().size(), 12 + 12 + 7u);  // each name and its Enter
  // Key 12 is the first key of the second name, after the 11 characters of NODIR/A.TXT and its
  // Enter, so this is the screen with one failure on it.
  EXPECT_EQ(console_.TextAt(12),
            std::string(kPrompt) + " NODIR/A.TXT\n" + Failure("NODIR/A.TXT", 3) + kPrompt);
  // The screen has scrolled; the second failure stands above the third prompt.
  EXPECT_TRUE(
      EndsWith(console_.TextAt(24), " NODIR/B.TXT\n" + Failure("NODIR/B.TXT", 3) + kPrompt));
  EXPECT_EQ(ReadFileBytes("OK.TXT"), "done\r\n");
}

TEST_F(ReportDestinationTest, DirectoryAndReadOnlyFileAreRefused) {
  mkdir("ADIR", 0755);
  WriteFileBytes("RO.TXT", "kept\r\n");
  chmod("RO.TXT", 0444);
  // The last Enter sends the report to the screen, as both names before it are refused.
  Report("ADIR\nRO.TXT\n\n", {});
  std::string screen = ScriptedConsole::CurrentText();
  EXPECT_NE(screen.find(Failure("ADIR", 5)), std::string::npos);
  EXPECT_NE(screen.find(Failure("RO.TXT", 5)), std::string::npos);
  EXPECT_EQ(ReadFileBytes("RO.TXT"), "kept\r\n");
}

TEST_F(ReportDestinationTest, PoolDataFilesAreNeverReplaced) {
  // The directory's own name, for a path that leaves the pool and comes back into it.
  const std::string pool = std::filesystem::path(Dir()).filename();
  const char* kPoolFiles[] = {"FIELD.DAT",   "ROUND1.DAT",   "ROUND6.DAT", "WEIGHTS.DAT",
                              "TOURNIX.DAT", "SYNONYMS.DAT", "1234567.PIX"};
  for (const char* name : kPoolFiles) WriteFileBytes(name, "pool data\r\n");
  std::filesystem::create_directories("sub");
  std::filesystem::create_symlink("TOURNIX.DAT", "link.txt");
  // The target is relative to sub, so it means the pool's SYNONYMS.DAT. With that file removed
  // below, writing through the link would create it.
  std::filesystem::create_symlink("../SYNONYMS.DAT", "sub/dangling.txt");
  std::filesystem::remove("SYNONYMS.DAT");
  std::filesystem::create_directory_symlink(".", "alias");
  std::filesystem::create_directory_symlink("..", "sub/up");
  // Upper and lower case, detours, links and aliased directories must not matter, nor whether the
  // file exists: round4.dat and new.pix are not there and are still refused.
  const std::string kRefused[] = {"TOURNIX.DAT",
                                  "tournix.dat",
                                  "./Field.Dat",
                                  "../" + pool + "/FIELD.DAT",
                                  "sub/../WEIGHTS.DAT",
                                  Dir() + "/ROUND6.DAT",
                                  "round4.dat",
                                  "1234567.PIX",
                                  "new.pix",
                                  "SYNONYMS.DAT",
                                  "link.txt",
                                  "sub/dangling.txt",
                                  "alias/weights.dat",
                                  "sub/up/x.Pix",
                                  "pixbatch.jnl",
                                  "12345678.PIX.IMPORTING"};
  for (const std::string& name : kRefused) {
    // Snapshots pile up over the loop. For link.txt, the 8 characters and Enter are keys first to
    // first + 8, so first + 9 is the Enter at the second prompt.
    size_t first = console_.Snapshots().size();
    Report(name + "\n\n", {"report"});
    EXPECT_TRUE(EndsWith(console_.TextAt(first + name.size() + 1),
                         " " + name + "\n" + Failure(name, 5) + kPrompt))
        << name;
  }
  for (const char* name : kPoolFiles) {
    if (std::string(name) == "SYNONYMS.DAT") continue;
    EXPECT_EQ(ReadFileBytes(name), "pool data\r\n") << name;
  }
  EXPECT_FALSE(FileExists("SYNONYMS.DAT"));
  EXPECT_FALSE(FileExists("ROUND4.DAT"));
  EXPECT_FALSE(FileExists("new.pix"));

  // Names that only look alike are ordinary report files.
  for (const std::string name :
       {"ROUND7.DAT", "FIELD.DAT.TXT", "sub/FIELD.DAT", "PIX", "TOURNIX"}) {
    // sub/FIELD.DAT has a data name but its directory is not the pool; the others fail on the name
    // alone.
    Report(name + "\n", {"report"});
    EXPECT_EQ(ReadFileBytes(name), "report\r\n") << name;
  }
}

// A hard link has a name of its own: only its device and inode tell that it
// is a pool file.
TEST_F(ReportDestinationTest, HardLinksToPoolFilesAreRefused) {
  WriteFileBytes("TOURNIX.DAT", "pool data\r\n");
  WriteFileBytes("12345678.PIX", "pool data\r\n");
  std::filesystem::create_directories("sub");
  std::filesystem::create_hard_link("TOURNIX.DAT", "picks.txt");
  std::filesystem::create_hard_link("TOURNIX.DAT", "sub/report.txt");
  std::filesystem::create_hard_link("12345678.PIX", "pix.txt");
  // stat follows this link to the hard link behind it, so the inode still matches that of
  // TOURNIX.DAT.
  std::filesystem::create_symlink("sub/report.txt", "via-link.txt");
  for (const std::string name : {"picks.txt", "sub/report.txt", "pix.txt", "via-link.txt"}) {
    size_t first = console_.Snapshots().size();
    Report(name + "\n\n", {"report"});
    EXPECT_TRUE(EndsWith(console_.TextAt(first + name.size() + 1),
                         " " + name + "\n" + Failure(name, 5) + kPrompt))
        << name;
  }
  EXPECT_EQ(ReadFileBytes("TOURNIX.DAT"), "pool data\r\n");
  EXPECT_EQ(ReadFileBytes("12345678.PIX"), "pool data\r\n");

  // A file with a second name outside the pool is an ordinary report file.
  WriteFileBytes("old.txt", "old\r\n");
  // Its link count of 2 gets past the early return in IsLinkToPoolDataFile; only the search of the
  // pool directory clears it.
  std::filesystem::create_hard_link("old.txt", "sub/old.txt");
  Report("sub/old.txt\n", {"report"});
  // Read under the other name: the report went into the same inode, not into a new file put in its
  // place.
  EXPECT_EQ(ReadFileBytes("old.txt"), "report\r\n");
}

TEST_F(ReportDestinationTest, PrinterNamesGoToTheSpooler) {
  MakeSpooler(Dir() + "/bin", "lp");
  setenv("PATH", (Dir() + "/bin:" + old_path_).c_str(), 1);
  for (const char* name : {"PRN", "prn", "LPT1", "Lpt1"}) {
    // Otherwise the output of the name before could pass for this one's.
    std::remove("spooler-input");
    Report(std::string(name) + "\n", {"  There are 2 players.", ""});
    // Complete by now, because closing the printer waits for the print command to end.
    EXPECT_EQ(ReadFileBytes("spooler-input"), "  There are 2 players.\r\n\r\n") << name;
    EXPECT_EQ(ReadFileBytes("spooler-args"), "0\n") << "started with no arguments";
    EXPECT_FALSE(FileExists(name));
  }
}

TEST_F(ReportDestinationTest, PrinterFallsBackToLprAndFailsWithoutASpooler) {
  // A directory named lp is not a spooler.
  std::filesystem::create_directories(Dir() + "/lpr-only/lp");
  MakeSpooler(Dir() + "/lpr-only", "lpr");
  // Nothing else on PATH, so that an lp of the system cannot be found before lpr.
  setenv("PATH", (Dir() + "/lpr-only").c_str(), 1);
  Report("PRN\n", {"printed"});
  EXPECT_EQ(ReadFileBytes("spooler-input"), "printed\r\n");

  std::filesystem::create_directories("empty");
  setenv("PATH", (Dir() + "/empty").c_str(), 1);
  Report("PRN\n\n", {"on the screen"});
  // The refused printer shows error 2, then the second Enter opens the screen and the report
  // follows the prompt.
  EXPECT_TRUE(EndsWith(ScriptedConsole::CurrentText(),
                       " PRN\n" + Failure("PRN", 2) + kPrompt + "\n\non the screen"));
}

TEST_F(ReportDestinationTest, OpenWhileOpenAndCloseWhileClosedDoNothing) {
  CloseReport();
  EXPECT_FALSE(ReportOpen);
  console_.AddKeys("OUT.TXT\n");
  OpenReport();
  // A second OpenReport that did not return at once would clear the screen and lose this marker.
  WriteLn("  marker");
  std::string screen = ScriptedConsole::CurrentText();
  size_t keys = console_.Snapshots().size();
  OpenReport();
  EXPECT_TRUE(ReportOpen);
  EXPECT_EQ(console_.Snapshots().size(), keys);
  EXPECT_EQ(ScriptedConsole::CurrentText(), screen);
  ReportFile.WriteLine("still the same file");
  CloseReport();
  CloseReport();
  EXPECT_FALSE(ReportOpen);
  EXPECT_EQ(ReadFileBytes("OUT.TXT"), "still the same file\r\n");
}

}  // namespace

// The printer with stand-in print commands named lp in a directory of their
// own on PATH.
class PrinterTest : public PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    const char* path = getenv("PATH");
    old_path_ = path ? path : "";
    std::filesystem::create_directories("bin");
    setenv("PATH", (Dir() + "/bin:" + old_path_).c_str(), 1);
    // As the program does: a command that went away fails the write.
    old_sigpipe_ = signal(SIGPIPE, SIG_IGN);
  }
  void TearDown() override {
    signal(SIGPIPE, old_sigpipe_);
    setenv("PATH", old_path_.c_str(), 1);
    PoolTest::TearDown();
  }
  void Spooler(const std::string& body) {
    // The relative path is the bin directory that SetUp put on PATH; each call replaces the
    // command before it.
    WriteFileBytes("bin/lp", "#!/bin/sh\n" + body + "\n");
    chmod("bin/lp", 0755);
  }
  std::string old_path_;
  void (*old_sigpipe_)(int) = SIG_DFL;
};

TEST_F(PrinterTest, AFailedPrintCommandGivesItsReason) {
  struct Case {
    const char* spooler;
    std::string detail;
  };
  // The commands that start with cat take the whole report first, so they fail by their exit
  // status. The one that kills itself may instead break the write or flush; FailPrinter then gives
  // the same kind of message. In the long case the fixed text takes 38 of the 79 places, which
  // leaves 41 of the 100 zeros.
  const Case cases[] = {
      {"cat >/dev/null; echo 'lp: The printer or class does not exist.' >&2; exit 1",
       "The print command failed: lp: The printer or class does not exist."},
      // Only its first line, and no more than a row of the screen.
      {"cat >/dev/null; printf '\\n  lp: error - %0100d\\nsecond\\n' 0 >&2; exit 2",
       "The print command failed: lp: error - " + std::string(79 - 38, '0')},
      {"cat >/dev/null; exit 3", "The print command failed: it ended with status 3"},
      {"kill -KILL $$", "The print command failed: it was ended by signal 9"},
  };
  for (const Case& c : cases) {
    Spooler(c.spooler);
    ReportDestination printer;
    ASSERT_EQ(printer.OpenPrinter(), 0);
    try {
      printer.WriteLine("  There are 2 players.");
      printer.Close();
      // Reached only when neither WriteLine nor Close threw.
      ADD_FAILURE() << "no failure with " << c.spooler;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.Message(), "Runtime error 101 at PRN.") << c.spooler;
      EXPECT_EQ(e.Detail(), c.detail) << c.spooler;
    }
  }
}

TEST_F(PrinterTest, AnAbandonedReportIsNotPrinted) {
  // Like a spooler, it prints only once its input has ended.
  Spooler("cat > job.part && mv job.part job.txt");
  ReportDestination printer;
  ASSERT_EQ(printer.OpenPrinter(), 0);
  // More than a buffer, so that the spooler has some of it.
  for (int i = 0; i < 4000; ++i) printer.WriteLine("  half of a report, line " + IntText(i));
  // Abandon stops the whole process group before it closes the pipe, so cat does not see an end of
  // input and mv does not run. It also waits for the shell, so the check below does not race with
  // it.
  printer.Abandon();
  EXPECT_FALSE(FileExists("job.txt"));

  // The same object opens again, which shows that Abandon left no state of the old command behind.
  ASSERT_EQ(printer.OpenPrinter(), 0);
  printer.WriteLine("  a whole report");
  printer.Close();
  EXPECT_EQ(ReadFileBytes("job.txt"), "  a whole report\r\n");
}

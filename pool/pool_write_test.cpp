#include "pool/pool_write.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "pool/pool_check.h"
#include "tests/pools.h"

namespace {

class PoolWriteTest : public PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    InstallResults(Results2023(), 2);
    WriteWeights({1, 2, 3, 4, 5, 6});
    Bracket second = Results2023();
    PlayOut(second, [](int, int g) { return g % 2 == 0; });
    WritePicksFile({EntryLines("Kim Lee [140]", Results2023())});
    WriteFileBytes("10000000.PIX", CrLfLines(EntryLines("Lou Ray [133]", second)));
    second_ = second;
  }
  void TearDown() override {
    SetWriteStepHookForTesting(nullptr);
    SetPoolLockWaitForTesting(std::chrono::milliseconds(-1));
    PoolTest::TearDown();
  }
  // A change of four files at once, as a rename of a team or an import
  // makes it: two replaced, one created, one removed.
  static void MakeChange(const Bracket& second) {
    PoolWrite write("");
    ASSERT_FALSE(write.Busy());
    PoolChange change("");
    change.Replace("WEIGHTS.DAT", "1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n");
    change.Replace("TOURNIX.DAT", CrLfLines(EntryLines("Kim Lee [140]", Results2023())) +
                                      CrLfLines(EntryLines("Lou Ray [133]", second)));
    change.Create("20000000.PIX", CrLfLines(EntryLines("Max Orr [120]", Results2023())));
    change.Remove("10000000.PIX");
    ASSERT_EQ(change.Commit(write), 0);
  }
  Bracket second_;
};

// For every step of a change (each create, write, sync, rename, delete,
// directory sync), a process killed just before it, then the next writer:
// the pool is the one before or the one after, byte for byte, nothing else
// is left in the directory, and the health check finds nothing. And the
// next writer killed too, at each step of its recovery, then another one:
// the same.
TEST_F(PoolWriteTest, AKillAtAnyStepLeavesThePoolAsBeforeOrAsAfter) {
  const Snapshot before = TakeSnapshot();
  ASSERT_TRUE(CheckPool("").findings.empty());
  MakeChange(second_);
  const Snapshot after = TakeSnapshot();
  ASSERT_NE(before, after);
  ASSERT_TRUE(CheckPool("").findings.empty());

  int steps = 0;
  int afters = 0;
  for (int k = 0;; ++k) {
    Restore(before);
    if (!RunKilledAtStep(k, [&] { MakeChange(second_); })) {
      steps = k;
      break;
    }
    const Snapshot cut = TakeSnapshot();
    bool was_after = false;
    for (int j = 0;; ++j) {
      Restore(cut);
      const bool killed = RunKilledAtStep(j, [] { PoolWrite next(""); });
      { PoolWrite next(""); }
      const Snapshot now = TakeSnapshot();
      EXPECT_TRUE(now == before || now == after) << "killed at step " << k << ", then " << j;
      EXPECT_TRUE(CheckPool("").findings.empty()) << k << ", " << j;
      if (j == 0) was_after = now == after;
      // A recovery cut short never turns one outcome into the other.
      EXPECT_EQ(now == after, was_after) << k << ", " << j;
      if (!killed) break;
    }
    // Once the change is committed, every later kill leaves it made.
    if (was_after)
      ++afters;
    else
      EXPECT_EQ(afters, 0) << "step " << k << " undid a committed change";
  }
  EXPECT_GE(steps, 15);  // the journal twice, three new contents, renames, syncs
  EXPECT_GT(afters, 0);
  EXPECT_LT(afters, steps);
}

// A change that cannot be made changes nothing and leaves nothing.
TEST_F(PoolWriteTest, ARefusedChangeLeavesNothing) {
  const Snapshot before = TakeSnapshot();
  PoolWrite write("");
  struct Case {
    const char* name;
    std::function<void(PoolChange&)> steps;
    int code;
  };
  const Case cases[] = {
      {"create over a file",
       [](PoolChange& c) {
         c.Replace("WEIGHTS.DAT", "2\r\n");
         c.Create("10000000.PIX", "x\r\n");
       },
       80},
      {"create over a file in another case", [](PoolChange& c) { c.Create("10000000.pix", "x"); },
       80},
      {"a name with a line end", [](PoolChange& c) { c.Replace("A\r\nB", "x"); }, 3},
  };
  for (const Case& c : cases) {
    PoolChange change("");
    c.steps(change);
    EXPECT_EQ(change.Commit(write), c.code) << c.name;
    EXPECT_TRUE(change.Empty()) << c.name;
    EXPECT_EQ(TakeSnapshot(), before) << c.name;
  }
  std::filesystem::permissions("WEIGHTS.DAT", std::filesystem::perms::owner_read);
  if (access("WEIGHTS.DAT", W_OK) != 0) {  // not as root
    PoolChange change("");
    change.Replace("TOURNIX.DAT", "x");
    change.Replace("WEIGHTS.DAT", "2\r\n");
    EXPECT_EQ(change.Commit(write), 5);
    std::filesystem::permissions("WEIGHTS.DAT", std::filesystem::perms::owner_all);
    EXPECT_EQ(TakeSnapshot(), before);
  }
}

// A replaced file keeps its spelling, its mode and, through a symbolic
// link, the link.
TEST_F(PoolWriteTest, AReplacementKeepsSpellingModeAndLink) {
  std::filesystem::rename("WEIGHTS.DAT", "weights.dat");
  std::filesystem::permissions("weights.dat", std::filesystem::perms(0640));
  std::filesystem::create_directory("elsewhere");
  std::filesystem::rename("TOURNIX.DAT", "elsewhere/entries");
  std::filesystem::create_symlink("elsewhere/entries", "TOURNIX.DAT");
  PoolWrite write("");
  PoolChange change("");
  change.Replace("WEIGHTS.DAT", "2\r\n");
  change.Replace("TOURNIX.DAT", "entries\r\n");
  ASSERT_EQ(change.Commit(write), 0);
  EXPECT_EQ(ReadFileBytes("weights.dat"), "2\r\n");
  EXPECT_FALSE(std::filesystem::exists("WEIGHTS.DAT"));
  EXPECT_EQ(std::filesystem::status("weights.dat").permissions(), std::filesystem::perms(0640));
  EXPECT_TRUE(std::filesystem::is_symlink("TOURNIX.DAT"));
  EXPECT_EQ(ReadFileBytes("elsewhere/entries"), "entries\r\n");
  EXPECT_EQ(std::filesystem::directory_iterator("elsewhere")->path().filename(), "entries");
}

// A file that speaks of the others of its change: its bytes are made once
// they are aside and learn the identity each has once in place; it is the
// writer's alone, whatever its mode was.
TEST_F(PoolWriteTest, AnOwnerOnlyFileKnowsTheIdentitiesTheChangeGives) {
  WriteFileBytes("LINKS.DAT", "old\r\n");
  std::filesystem::permissions("LINKS.DAT", std::filesystem::perms(0644));
  PoolWrite write("");
  PoolChange change("");
  FileIdentity created, replaced, not_in_change;
  change.Create("10000001.PIX", "new\r\n");
  change.Replace("WEIGHTS.DAT", "2\r\n");
  change.ReplaceOwnerOnly("LINKS.DAT", [&] {
    created = change.PlacedIdentity("10000001.PIX");
    replaced = change.PlacedIdentity("WEIGHTS.DAT");
    not_in_change = change.PlacedIdentity("TOURNIX.DAT");
    return std::string("links\r\n");
  });
  ASSERT_EQ(change.Commit(write), 0);
  EXPECT_TRUE(created.exists);
  EXPECT_EQ(created, IdentifyFile("10000001.PIX"));
  EXPECT_EQ(replaced, IdentifyFile("WEIGHTS.DAT"));
  EXPECT_FALSE(not_in_change.exists);
  EXPECT_EQ(ReadFileBytes("LINKS.DAT"), "links\r\n");
  EXPECT_EQ(std::filesystem::status("LINKS.DAT").permissions(), std::filesystem::perms(0600));
}

// Another process holds the pool: a writer waits, then gives up naming it;
// one that lets go within the wait is waited for.
TEST_F(PoolWriteTest, AWriterWaitsForTheLockThenNamesItsHolder) {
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
  const Snapshot before = TakeSnapshot();
  const auto wait = std::chrono::milliseconds(200);
  SetPoolLockWaitForTesting(wait);
  const auto start = std::chrono::steady_clock::now();
  {
    PoolWrite write("");
    EXPECT_GE(std::chrono::steady_clock::now() - start, wait);
    EXPECT_TRUE(write.Busy());
    const std::string pid = std::to_string(holder);
    EXPECT_EQ(write.Holder(), "tournix_tests (pid " + pid + ")");
    EXPECT_EQ(write.BusyMessage(), "The pool is being changed by tournix_tests (pid " + pid +
                                       "); try again when it is done.");
  }
  EXPECT_EQ(TakeSnapshot(), before);
  // Let go while the next writer waits: it gets the lock.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(::write(done[1], "x", 1), 1);
  });
  SetPoolLockWaitForTesting(std::chrono::seconds(30));
  {
    PoolWrite write("");
    EXPECT_FALSE(write.Busy());
  }
  release.join();
  waitpid(holder, nullptr, 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

// Option F's own lock keeps a second import away while the pool's lock
// stays free for every other writer, and leaves no file behind.
TEST_F(PoolWriteTest, TheImportLockIsApartFromThePoolsLock) {
  const Snapshot before = TakeSnapshot();
  {
    PixImportLock first("");
    EXPECT_FALSE(first.Busy());
    pid_t pid = fork();
    if (pid == 0) {
      PixImportLock second("");
      PoolWriteLock pool("", std::chrono::milliseconds(0));
      _exit(second.Busy() && !pool.Busy() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(TakeSnapshot(), before);
  PixImportLock again("");
  EXPECT_FALSE(again.Busy());
}

}  // namespace

// The web's .PIX files go through the pool's write path: its lock, and the
// recovery of what a crash left, before anything is placed.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "pool/pool_write.h"
#include "web/pix_file.h"
#include "tests/web_test_util.h"

namespace web {
namespace {

class PixFileLockTest : public PoolTest {
 protected:
  // An ASSERT that fails leaves the test body early but not this method, so the hook and the lock
  // wait set by one test can't reach the next.
  void TearDown() override {
    SetWriteStepHookForTesting(nullptr);
    SetPoolLockWaitForTesting(std::chrono::milliseconds(-1));
    PoolTest::TearDown();
  }
};

TEST_F(PixFileLockTest, NothingIsPlacedWhileAnotherProgramHoldsThePool) {
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t holder = fork();
  // The child takes the pool's lock, reports it with one byte on `ready`, and keeps it until a
  // byte comes on `done`.
  if (holder == 0) {
    PoolWriteLock lock(".");
    char c = 'x';
    if (::write(ready[1], &c, 1) != 1) _exit(1);
    if (::read(done[0], &c, 1) < 0) _exit(1);
    _exit(0);
  }
  char c;
  // Blocks until the child has the lock; without this the placements below could get in first.
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  SetPoolLockWaitForTesting(std::chrono::milliseconds(20));
  WriteFileBytes("10000000.PIX", "old\r\n");
  const std::string held = "The pool is being changed by tournix_tests (pid " +
                           std::to_string(holder) + "); try again when it is done.";
  EXPECT_EQ(PlaceNewPixFile(".", "a\r\n", {10, 0, 0, 0}).error, held);
  // While the pool is busy ReplacePixFile skips its look for the old file, so the error is the
  // busy message and not "imported".
  EXPECT_EQ(ReplacePixFile(".", "10000000.PIX", "b\r\n", {10, 0, 0, 0}).error, held);
  ASSERT_EQ(::write(done[1], "x", 1), 1);
  waitpid(holder, nullptr, 0);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator("."))
    names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"10000000.PIX"});
  EXPECT_EQ(ReadFileBytes("10000000.PIX"), "old\r\n");
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

// A change committed but cut short by a crash is completed before the web
// places its file.
TEST_F(PixFileLockTest, AChangeCutShortIsCompletedFirst) {
  WriteFileBytes("WEIGHTS.DAT", "1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n");
  pid_t pid = fork();
  if (pid == 0) {
    // The child dies at the first rename reported once the journal reads COMMITTED: the change is
    // decided, but WEIGHTS.DAT still has its old bytes.
    SetWriteStepHookForTesting([](WriteStep step, const std::string&) {
      if (step == WriteStep::kRename && std::filesystem::exists(kPoolChangeJournalName) &&
          ReadFileBytes(kPoolChangeJournalName).find("COMMITTED") != std::string::npos)
        _exit(9);
    });
    PoolWrite write(".");
    PoolChange change(".");
    change.Replace("WEIGHTS.DAT", "2\r\n2\r\n2\r\n2\r\n2\r\n2\r\n");
    change.Commit(write);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // Status 9 proves that the hook fired; 0 would mean that the commit ran to its end and left
  // nothing to recover.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9);
  ASSERT_EQ(ReadFileBytes("WEIGHTS.DAT"), "1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n");
  // The PoolWrite made inside PlaceNewPixFile completes the child's change before the new file is
  // placed.
  EXPECT_EQ(PlaceNewPixFile(".", "a\r\n", {10, 0, 0, 0}).error, "");
  EXPECT_EQ(ReadFileBytes("WEIGHTS.DAT"), "2\r\n2\r\n2\r\n2\r\n2\r\n2\r\n");
  EXPECT_FALSE(std::filesystem::exists(kPoolChangeJournalName));
}

}  // namespace
}  // namespace web

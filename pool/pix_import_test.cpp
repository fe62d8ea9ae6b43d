/*
 * Tests the claimed names, claiming on disk, the journal's text and the judgement of an
 * interrupted batch. JudgeJournal works on strings alone, so three-letter entries stand for real
 * ones and no file is needed. The claim tests use real renames, each in a directory of its own
 * under /tmp that is removed at the end. One of them forks, because a process that gives up root
 * cannot take it back for the tests that follow.
 */
#include "pool/pix_import.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/errors.h"
#include "tests/test_util.h"

namespace {

TEST(PixClaimTest, ClaimedNamesMapBackToTheirPixName) {
  EXPECT_EQ(PixClaimName("A.PIX", 1), "A.PIX.IMPORTING");
  EXPECT_EQ(PixClaimName("a.pix", 2), "a.pix~2.IMPORTING");
  EXPECT_EQ(PixNameOfClaim("A.PIX.IMPORTING"), "A.PIX");
  EXPECT_EQ(PixNameOfClaim("a.pix~2.IMPORTING"), "a.pix");
  // The suffix alone is not enough: what is left without it must end in .PIX.
  EXPECT_EQ(PixNameOfClaim("A.DAT.IMPORTING"), "");
  EXPECT_EQ(PixNameOfClaim("A.PIX"), "");
}

// A claimed name already taken (a claim of the same name left behind) is
// never replaced: the claim takes the next free one.
TEST(PixClaimTest, ATakenClaimedNameGivesTheNextFreeOne) {
  // A writable array, because mkdtemp puts the real name in place of the X's.
  char pattern[] = "/tmp/tournix-claim-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  WriteFileBytes(dir + "/A.PIX", "new\r\n");
  WriteFileBytes(dir + "/A.PIX.IMPORTING", "first\r\n");
  WriteFileBytes(dir + "/A.PIX~2.IMPORTING", "second\r\n");
  std::string claimed;
  EXPECT_EQ(ClaimPixFile(dir, "A.PIX", claimed), 0);
  EXPECT_EQ(claimed, "A.PIX~3.IMPORTING");
  EXPECT_EQ(ReadFileBytes(dir + "/A.PIX~3.IMPORTING"), "new\r\n");
  EXPECT_EQ(ReadFileBytes(dir + "/A.PIX.IMPORTING"), "first\r\n");
  EXPECT_EQ(ReadFileBytes(dir + "/A.PIX~2.IMPORTING"), "second\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir + "/A.PIX"));
  std::filesystem::remove_all(dir);
}

TEST(PixJournalTest, RoundTripAndTornJournalsAreNoJournal) {
  PixJournal j;
  j.start = 128;
  j.records = {{"A.PIX.IMPORTING", 128, 10}, {"name with blanks.PIX.IMPORTING", 138, 7}};
  const std::string text = JournalText(j);
  std::optional<PixJournal> back = ParseJournal(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->start, 128);
  ASSERT_EQ(back->records.size(), 2u);
  EXPECT_EQ(back->records[1].claimed, "name with blanks.PIX.IMPORTING");
  EXPECT_EQ(back->records[1].offset, 138);
  // The longest cut tried ends in "EN". One character more would give "END", which ParseJournal
  // accepts even without its CR LF.
  for (size_t cut = 0; cut + 2 < text.size(); ++cut)
    EXPECT_FALSE(ParseJournal(text.substr(0, cut))) << cut;
}

TEST(PixJournalTest, JudgesWhatIsInTheFileAndCutsAWriteCutShort) {
  PixJournal j;
  // The batch begins after the four bytes of "old\n": A fills offsets 4 to 6, B 7 to 9 and C 10 to
  // 12.
  j.start = 4;
  j.records = {{"A", 4, 3}, {"B", 7, 3}, {"C", 10, 3}};
  const std::vector<std::optional<std::string>> all = {"aaa", "bbb", "ccc"};
  struct Case {
    const char* name;
    std::string file;  // TOURNIX.DAT from offset 0
    std::vector<std::optional<std::string>> entries;
    std::vector<std::string> added, not_added;
    long long cut_to;
  };
  // In "all in, A deleted", A is in neither list, and its missing entry must not lead to a cut
  // although the file goes on after offset 4. In "cut in A", the bytes "aa" begin "aaabbbccc", so
  // the file goes back to 4, where the batch began.
  const Case cases[] = {
      {"not begun", "old\n", all, {}, {"A", "B", "C"}, -1},
      {"all in", "old\naaabbbccc", all, {"A", "B", "C"}, {}, -1},
      {"cut in B", "old\naaabb", all, {"A"}, {"B", "C"}, 7},
      {"cut in A", "old\naa", all, {}, {"A", "B", "C"}, 4},
      {"all in, A deleted", "old\naaabbbccc", {std::nullopt, "bbb", "ccc"}, {"B", "C"}, {}, -1},
      {"someone else's bytes stay", "old\nxyz", all, {}, {"A", "B", "C"}, -1},
      {"in, and more after", "old\naaabbbcccNEW", all, {"A", "B", "C"}, {}, -1},
  };
  for (const Case& c : cases) {
    // With a tail offset of 0, the records' offsets are plain indexes into c.file.
    PixRecovery r = JudgeJournal(j, c.entries, 0, c.file);
    EXPECT_EQ(r.added, c.added) << c.name;
    EXPECT_EQ(r.not_added, c.not_added) << c.name;
    EXPECT_EQ(r.cut_to, c.cut_to) << c.name;
  }
}

// In a sticky directory, a file of another owner cannot be claimed, as it
// could not be deleted; one's own can. Needs root to set up, then runs the
// claims as `nobody` in a child process.
TEST(PixClaimTest, AnotherOwnersFileInAStickyDirectoryCannotBeClaimed) {
  struct passwd* nobody = getpwnam("nobody");
  if (geteuid() != 0 || !nobody) GTEST_SKIP() << "needs root and a user nobody to switch to";
  char pattern[] = "/tmp/tournix-sticky-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  // The leading 1 is the sticky bit: everyone may create files here, but only a file's owner, the
  // directory's owner or root may rename or delete one.
  ASSERT_EQ(chmod(dir.c_str(), 01777), 0);
  WriteFileBytes(dir + "/ROOT.PIX", "x\r\n");  // root's
  WriteFileBytes(dir + "/MINE.PIX", "y\r\n");
  ASSERT_EQ(chown((dir + "/MINE.PIX").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The group goes first, since after setuid the process no longer has the right to change it.
    // Exit code 99 tells a failed switch from a wrong claim, which gives 1.
    if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(99);
    std::string claimed;
    const int root_code = ClaimPixFile(dir, "ROOT.PIX", claimed);
    const int mine_code = ClaimPixFile(dir, "MINE.PIX", claimed);
    // Expectations failing in the child would not reach the parent's test result, so the outcome
    // travels as the exit code. _exit skips the exit handlers inherited from the parent.
    _exit(root_code == kDosAccessDenied && mine_code == 0 && claimed == "MINE.PIX.IMPORTING" ? 0
                                                                                           : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(std::filesystem::exists(dir + "/ROOT.PIX"));
  EXPECT_TRUE(std::filesystem::exists(dir + "/MINE.PIX.IMPORTING"));
  std::filesystem::remove_all(dir);
}

}  // namespace

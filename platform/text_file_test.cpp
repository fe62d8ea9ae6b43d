#include "platform/text_file.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/directory.h"
#include "platform/durable.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "tests/test_util.h"

namespace {

class TextFileTest : public PoolTest {};

std::vector<std::string> ReadAllLines(const std::string& name) {
  TextFile f;
  EXPECT_EQ(f.OpenRead(name), 0);
  std::vector<std::string> lines;
  while (!f.Eof()) lines.push_back(f.ReadLine(255));
  f.Close();
  return lines;
}

TEST_F(TextFileTest, LineEndsAndCtrlZ) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"crlf", "a\r\nb\r\n", {"a", "b"}},
      {"cr only", "a\rb\r", {"a", "b"}},
      {"lf only", "a\nb\n", {"a", "b"}},
      {"no final end", "a\r\nb", {"a", "b"}},
      {"lf cr is two ends", "a\n\rb", {"a", "", "b"}},
      {"empty lines", "\r\n\r\nx\r\n", {"", "", "x"}},
      {"ctrl-z ends the file",
       "a\r\nb\x1a"
       "c\r\nd\r\n",
       {"a", "b"}},
      {"ctrl-z at a line start", "a\r\n\x1a\r\n", {"a"}},
      {"empty file", "", {}},
      {"nul bytes are text", std::string("\0\0\r\n", 4), {std::string("\0\0", 2)}},
  };
  for (const Case& c : cases) {
    WriteFileBytes("T.DAT", c.bytes);
    EXPECT_EQ(ReadAllLines("T.DAT"), c.lines) << c.name;
  }
}

TEST_F(TextFileTest, ReadLineKeepsMaximumAndSkipsRest) {
  WriteFileBytes("T.DAT", std::string(200000, 'x') + "\r\nnext\r\n");
  TextFile f;
  ASSERT_EQ(f.OpenRead("T.DAT"), 0);
  EXPECT_EQ(f.ReadLine(19), std::string(19, 'x'));
  EXPECT_EQ(f.ReadLine(19), "next");
  EXPECT_TRUE(f.Eof());
  EXPECT_EQ(f.ReadLine(19), "");  // reading at the end gives an empty line
  EXPECT_EQ(f.ReadLine(19), "");
}

TEST_F(TextFileTest, ReadLineWithinStopsPastItsLimit) {
  // Lines of 4 and 7 bytes, the 4-byte limit met and passed: the first is
  // whole, the second is not and is read no further than one byte past it.
  WriteFileBytes("F.TXT", "abcd\r\nefghijk\r\nj\r\n");
  TextFile f;
  ASSERT_EQ(f.OpenRead("F.TXT"), 0);
  std::string line;
  EXPECT_TRUE(f.ReadLineWithin(2, 4, line));
  EXPECT_EQ(line, "ab");
  EXPECT_FALSE(f.ReadLineWithin(255, 4, line));
  EXPECT_EQ(line, "efghi");
  EXPECT_EQ(f.ReadLine(), "jk");  // the rest of the long line, from where it stopped
  EXPECT_TRUE(f.ReadLineWithin(255, 4, line));
  EXPECT_EQ(line, "j");
  EXPECT_TRUE(f.ReadLineWithin(255, 4, line));  // the end of the file
  EXPECT_EQ(line, "");
  f.Close();
}

TEST_F(TextFileTest, ReadIntegerSkipsBlanksAndDropsRestOfLine) {
  WriteFileBytes("W.DAT", "1\r\n\r\n  -3 apples\r\n\t 4x\r\n");
  TextFile f;
  ASSERT_EQ(f.OpenRead("W.DAT"), 0);
  EXPECT_EQ(f.ReadInteger(), 1);
  EXPECT_EQ(f.ReadInteger(), -3);
  try {
    f.ReadInteger();
    FAIL() << "4x is not a number";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.ExitStatus(), 106);
    EXPECT_EQ(e.Message(), "Runtime error 106 at W.DAT line 4.");
  }
}

TEST_F(TextFileTest, ReadIntegerAtEndGivesZero) {
  WriteFileBytes("W.DAT", "5\r\n\r\n");
  TextFile f;
  ASSERT_EQ(f.OpenRead("W.DAT"), 0);
  EXPECT_EQ(f.ReadInteger(), kDosAccessDenied);
  EXPECT_FALSE(f.Eof());
  EXPECT_EQ(f.ReadInteger(), 0);
  EXPECT_TRUE(f.Eof());
}

TEST(ParseIntegerTest, SixteenBitWords) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  };
  const Case cases[] = {
      {"0", true, 0},      {"32767", true, 32767},  {"-32768", true, -32768},
      {"+7", true, 7},     {"  12 rest", true, 12}, {"", true, 0},
      {"32768", false, 0}, {"-32769", false, 0},    {"1e3", false, 0},
      {"-", false, 0},     {"abc", false, 0},       {"99999999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    int16_t v = -1;
    EXPECT_EQ(ParseInteger(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

TEST_F(TextFileTest, WritesCrLfAndReplacesAtomically) {
  WriteFileBytes("F.DAT", "old\r\n");
  TextFile f;
  ASSERT_EQ(f.RewriteAtomic("F.DAT"), 0);
  f.WriteLine("new");
  EXPECT_EQ(ReadFileBytes("F.DAT"), "old\r\n");  // untouched until closed
  // Nothing is written out yet, so nothing but the old file is there.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);
  f.Close();
  EXPECT_EQ(ReadFileBytes("F.DAT"), "new\r\n");
}

TEST_F(TextFileTest, AbandonedReplacementLeavesOldFileAndNoTemporary) {
  WriteFileBytes("F.DAT", "old\r\n");
  {
    TextFile f;
    ASSERT_EQ(f.RewriteAtomic("F.DAT"), 0);
    f.WriteLine("half");
  }
  EXPECT_EQ(ReadFileBytes("F.DAT"), "old\r\n");
  EXPECT_EQ(FindFilesWithExtension(".DAT"), std::vector<std::string>{"F.DAT"});
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(".")) entries += e.exists();
  EXPECT_EQ(entries, 1);
}

// The new version is the old file's in all but its bytes: its mode, its
// owner (where we may give it) and, through a symbolic link, its place.
TEST_F(TextFileTest, ReplacementKeepsModeOwnerAndTheLink) {
  std::filesystem::create_directories("real");
  WriteFileBytes("real/T.DAT", "old\r\n");
  std::filesystem::create_symlink("real/T.DAT", "L.DAT");
  std::filesystem::create_symlink("L.DAT", "LL.DAT");
  WriteFileBytes("M.DAT", "old\r\n");
  ASSERT_EQ(chmod("M.DAT", 0640), 0);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown("M.DAT", 65534, 65534), 0);
  }
  for (const char* name : {"M.DAT", "LL.DAT"}) {
    TextFile f;
    ASSERT_EQ(f.RewriteAtomic(name), 0) << name;
    f.WriteLine("new");
    f.Close();
  }
  struct stat st;
  ASSERT_EQ(stat("M.DAT", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
  }
  EXPECT_EQ(ReadFileBytes("M.DAT"), "new\r\n");
  EXPECT_TRUE(std::filesystem::is_symlink("LL.DAT"));
  EXPECT_TRUE(std::filesystem::is_symlink("L.DAT"));
  EXPECT_EQ(ReadFileBytes("real/T.DAT"), "new\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 4);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("real"), {}), 1);
}

// A rename that fails (here: a directory took the file's name meanwhile)
// ends with runtime error 101 at the file, and the new version is gone.
TEST_F(TextFileTest, AFailedRenameEndsWithTheRuntimeErrorAndNoTemporary) {
  WriteFileBytes("F.DAT", "old\r\n");
  TextFile f;
  ASSERT_EQ(f.RewriteAtomic("F.DAT"), 0);
  f.WriteLine("new");
  std::filesystem::remove("F.DAT");
  std::filesystem::create_directories("F.DAT/taken");
  try {
    f.Close();
    FAIL() << "the rename should have failed";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Message(), "Runtime error 101 at F.DAT.");
  }
  EXPECT_FALSE(f.IsOpen());
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator("."))
    names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"F.DAT"});
}

// The new version is whole and synced before it takes the old one's place:
// while it is synced, the old file is still there.
TEST_F(TextFileTest, ReplacementIsSyncedBeforeItIsRenamed) {
  WriteFileBytes("F.DAT", "old\r\n");
  std::vector<std::string> syncs;
  SetSyncObserverForTesting([&](SyncKind kind, const std::string& path) {
    if (kind == SyncKind::kFile)
      syncs.push_back(ReadFileBytes(path) + "while F.DAT is " + ReadFileBytes("F.DAT"));
  });
  TextFile f;
  ASSERT_EQ(f.RewriteAtomic("F.DAT"), 0);
  f.WriteLine("new");
  f.Close();
  SetSyncObserverForTesting(nullptr);
  EXPECT_EQ(syncs, std::vector<std::string>{"new\r\nwhile F.DAT is old\r\n"});
  EXPECT_EQ(ReadFileBytes("F.DAT"), "new\r\n");
}

// A file made whole for a name that another process takes meanwhile is
// dropped; the other's file stays.
TEST_F(TextFileTest, CreateAtomicNeverTakesTheNameFromAFileMadeMeanwhile) {
  TextFile f;
  ASSERT_EQ(f.CreateAtomic("N.DAT"), 0);
  f.WriteLine("ours");
  WriteFileBytes("N.DAT", "theirs\r\n");
  EXPECT_FALSE(f.Close());
  EXPECT_FALSE(f.IsOpen());
  EXPECT_EQ(ReadFileBytes("N.DAT"), "theirs\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);
  ASSERT_EQ(f.CreateAtomic("M.DAT"), 0);
  f.WriteLine("ours");
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(ReadFileBytes("M.DAT"), "ours\r\n");
}

TEST_F(TextFileTest, AppendCutsTrailingCtrlZ) {
  WriteFileBytes("P.DAT", "a\r\n\x1a\x1a junk");
  TextFile f;
  ASSERT_EQ(f.Append("P.DAT"), 0);
  f.WriteLine("b");
  f.Commit();
  f.Close();
  EXPECT_EQ(ReadFileBytes("P.DAT"), "a\r\nb\r\n");
}

// Regression: an entry appended to a file whose last line had no line end
// was glued onto that line, shifting every later line of the entry.
TEST_F(TextFileTest, AppendRecordStartsOnANewLine) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;
  };
  const Case cases[] = {
      {"empty file", "", "rec\r\n"},         {"ends with CR LF", "a\r\n", "a\r\nrec\r\n"},
      {"ends with LF", "a\n", "a\nrec\r\n"}, {"ends with CR", "a\r", "a\rrec\r\n"},
      {"no line end", "a", "a\r\nrec\r\n"},  {"no line end before Ctrl-Z", "a\x1a", "a\r\nrec\r\n"},
  };
  for (const Case& c : cases) {
    WriteFileBytes("P.DAT", c.before);
    TextFile f;
    ASSERT_EQ(f.Append("P.DAT"), 0);
    f.AppendRecord([&f] { f.WriteLine("rec"); });
    f.Close();
    EXPECT_EQ(ReadFileBytes("P.DAT"), c.after) << c.name;
  }
}

// Regression: appending a record cut the file again at its open, so a
// second Ctrl-Z further back than the last 128 bytes of the file as it was
// took more of the file with it.
TEST_F(TextFileTest, AppendCutsOneCtrlZOnly) {
  std::string kept = "a\r\n\x1a" + std::string(100, 'y');
  WriteFileBytes("P.DAT", kept + "\x1a" + std::string(100, 'z'));
  TextFile f;
  ASSERT_EQ(f.Append("P.DAT"), 0);
  f.AppendRecord([&f] { f.WriteLine("rec"); });
  f.Close();
  EXPECT_EQ(ReadFileBytes("P.DAT"), kept + "\r\nrec\r\n");
}

TEST_F(TextFileTest, AppendKeepsCtrlZBeforeLast128Bytes) {
  std::string body = "a\x1a" + std::string(200, 'z');
  WriteFileBytes("P.DAT", body);
  TextFile f;
  ASSERT_EQ(f.Append("P.DAT"), 0);
  f.WriteLine("b");
  f.Close();
  EXPECT_EQ(ReadFileBytes("P.DAT"), body + "b\r\n");
}

TEST_F(TextFileTest, OpenErrorCodes) {
  mkdir("ADIR", 0755);
  WriteFileBytes("RO.DAT", "x\r\n");
  chmod("RO.DAT", 0444);
  TextFile f;
  EXPECT_EQ(f.OpenRead("MISSING.DAT"), kDosFileNotFound);
  EXPECT_EQ(f.OpenRead("NODIR/X.DAT"), kDosPathNotFound);
  EXPECT_EQ(f.OpenRead("ADIR"), kDosAccessDenied);
  EXPECT_EQ(f.Append("MISSING.DAT"), kDosFileNotFound);
  EXPECT_EQ(f.Rewrite("NODIR/X.DAT"), kDosPathNotFound);
  EXPECT_EQ(f.Rewrite("ADIR"), kDosAccessDenied);
  EXPECT_EQ(f.RewriteAtomic("ADIR"), kDosAccessDenied);
  EXPECT_EQ(f.RewriteAtomic("RO.DAT"), kDosAccessDenied);
  EXPECT_EQ(f.Rewrite("RO.DAT"), kDosAccessDenied);
  EXPECT_EQ(f.Append("RO.DAT"), kDosAccessDenied);
  EXPECT_EQ(f.CreateNew("RO.DAT"), kDosFileExists);
  EXPECT_EQ(ReadFileBytes("RO.DAT"), "x\r\n");
  EXPECT_EQ(DeleteFile("MISSING.DAT"), kDosFileNotFound);
  EXPECT_EQ(DeleteFile("ADIR"), kDosAccessDenied);
}

// A report of many buffers is written behind the filling of the next: the
// bytes are the same, and a failed write still ends in error 101.
TEST_F(TextFileTest, LargeOutputWrittenBehindTheFilling) {
  std::string expected;
  {
    TextFile f;
    ASSERT_EQ(f.Rewrite("BIG.TXT"), 0);
    for (int i = 0; expected.size() < (5u << 20); ++i) {
      // Lines of every size, and now and then one larger than a buffer.
      std::string line(i % 997 == 0 ? (3u << 20) / 2 : static_cast<size_t>(i % 300), 'a' + i % 26);
      f.WriteLine(line);
      expected += line + "\r\n";
    }
    f.Close();
  }
  EXPECT_TRUE(ReadFileBytes("BIG.TXT") == expected);
  // The failure is met while writing goes on, not only at the close.
  TextFile full;
  ASSERT_EQ(full.Rewrite("/dev/full"), 0);
  try {
    for (int i = 0; i < 100000; ++i) full.WriteLine(std::string(100, 'x'));
    FAIL() << "no write failed";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Message(), "Runtime error 101 at /dev/full.");
  }
}

TEST_F(TextFileTest, WriteToClosedFileIsError103) {
  TextFile f;
  try {
    f.WriteLine("x");
    FAIL();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.ExitStatus(), 103);
  }
}

TEST_F(TextFileTest, FindFilesMatchesExtensionInAnyCaseInNameOrder) {
  for (const char* name : {"b.pix", "A.PIX", "C.Pix", "D.PIXX", "EPIX", "x.dat"})
    WriteFileBytes(name, "");
  mkdir("SUB.PIX", 0755);
  EXPECT_EQ(FindFilesWithExtension(".PIX"),
            (std::vector<std::string>{"A.PIX", "C.Pix", "SUB.PIX", "b.pix"}));
}

}  // namespace

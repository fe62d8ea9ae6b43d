// The subcommands that change a pool (entry import, remove, rename and team
// rename), run as the program runs them: killed at every step of their
// write, refused beside a console, and without a terminal to ask on.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "apps/tournix-pool/pool_command.h"
#include "platform/directory.h"
#include "pool/console_presence.h"
#include "pool/pix_waiting.h"
#include "pool/pool_check.h"
#include "pool/pool_write.h"
#include "tests/pools.h"
#include "web/link_store.h"

namespace {

// tournix-pool with `args`, standard input from /dev/null; its exit status,
// and what it wrote on standard error and, when asked, standard output.
int RunPool(const std::vector<std::string>& args, std::string* errors = nullptr,
            std::string* output = nullptr) {
  std::vector<std::string> words{"tournix-pool"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const int saved_in = dup(STDIN_FILENO), saved_out = dup(STDOUT_FILENO);
  const int null = open("/dev/null", O_RDWR);
  dup2(null, STDIN_FILENO);
  if (output)
    testing::internal::CaptureStdout();
  else
    dup2(null, STDOUT_FILENO);
  close(null);
  testing::internal::CaptureStderr();
  const int status = RunPoolProgram(static_cast<int>(argv.size()) - 1, argv.data());
  const std::string said = testing::internal::GetCapturedStderr();
  if (output) *output = testing::internal::GetCapturedStdout();
  dup2(saved_in, STDIN_FILENO);
  dup2(saved_out, STDOUT_FILENO);
  close(saved_in);
  close(saved_out);
  if (errors) *errors = said;
  return status;
}

// Runs tournix-pool with `args` in a child that dies just before write step
// `k`; true when it died there, false when it ended before step k.
bool RunKilledAtStep(int k, const std::vector<std::string>& args) {
  const pid_t pid = fork();
  if (pid == 0) {
    int step = 0;
    SetWriteStepHookForTesting([&](WriteStep, const std::string&) {
      if (step++ == k) _exit(9);
    });
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDERR_FILENO);
    _exit(RunPool(args) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 1);
  return WEXITSTATUS(status) == 9;
}

class ManageCommandsTest : public PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    for (const char* name : {"FIELD.DAT", "ROUND1.DAT", "ROUND2.DAT", "WEIGHTS.DAT", "TOURNIX.DAT",
                             "14302215.PIX", "19451002.PIX"})
      CopyFromSource(std::string("demo/") + name, name);
  }
};

// For each command and each step k of its change, a run killed just before
// step k, then the next writer of the pool: every file is as before or every
// file as after, and the pool checks clean.
// The pool's files are compared without the import's lock file, which holds
// no data.
TEST_F(ManageCommandsTest, AKillAtAnyStepLeavesEveryFileOldOrEveryFileNew) {
  const std::vector<std::vector<std::string>> commands = {
      {"team", "rename", "houston", "Houston U", "--yes"},
      {"entry", "remove", "--line", "65", "--yes"},
      {"entry", "rename", "--player", "Lee Wong", "--to", "Lee Wong [131]", "--yes"},
  };
  const Snapshot before = TakeSnapshot(kPixImportLockName);
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command[0] + " " + command[1]);
    Restore(before);
    ASSERT_EQ(RunPool(command), 0);
    const Snapshot after = TakeSnapshot(kPixImportLockName);
    ASSERT_NE(after, before);
    int k = 0;
    for (;; ++k) {
      Restore(before);
      if (!RunKilledAtStep(k, command)) break;
      { const PoolWrite next(""); }  // the next writer recovers the pool
      const Snapshot now = TakeSnapshot(kPixImportLockName);
      EXPECT_TRUE(now == before || now == after) << "killed before step " << k;
      EXPECT_FALSE(CheckPool("").HasErrors()) << "killed before step " << k;
    }
    EXPECT_GT(k, 6);  // a change of one file takes more steps than that
  }
}

// A team rename rewrites the waiting .PIX files: the web's private link of
// one follows it, in the same change, and may still replace it.
TEST_F(ManageCommandsTest, ALinkFollowsItsFileThroughATeamRename) {
  const std::string token = web::NewToken();
  const std::string bytes = ReadFileBytes("14302215.PIX");
  const web::PlaceResult placed = web::LinkStore(".").Send(token, bytes, 11, {10, 0, 0, 0});
  ASSERT_EQ(placed.error, "");
  ASSERT_EQ(RunPool({"team", "rename", "Houston", "Houston U", "--yes"}), 0);
  const std::string renamed = ReadFileBytes(placed.name);
  ASSERT_NE(renamed, bytes);
  ASSERT_NE(renamed.find("\r\nHouston U\r\n"), std::string::npos);

  web::LinkStore store(".");
  EXPECT_EQ(web::LinkedBytes(".", *store.Find(token)), renamed);
  const web::PlaceResult again = store.Send(token, "Riley Adams [150]\r\n", 11, {10, 0, 0, 0});
  EXPECT_EQ(again.error, "");
  EXPECT_FALSE(std::filesystem::exists(placed.name));
  EXPECT_EQ(web::LinkedBytes(".", *store.Find(token)), "Riley Adams [150]\r\n");
}

// A console on the pool holds its presence file: team rename is refused,
// and names why, until the console ends.
TEST_F(ManageCommandsTest, TeamRenameIsRefusedWhileAConsoleRuns) {
  const Snapshot before = TakeSnapshot(kPixImportLockName);
  {
    const ConsolePresence console("");
    std::string errors;
    EXPECT_EQ(RunPool({"team", "rename", "Houston", "Houston U", "--yes"}, &errors), 1);
    EXPECT_EQ(errors,
              "tournix-pool: a tournix console is running on this pool: it would write the old "
              "name from memory; end it, then rename the team\n");
    EXPECT_EQ(TakeSnapshot(kPixImportLockName), before);
    // Two consoles: the first to end leaves the second's presence.
    { const ConsolePresence second(""); }
    EXPECT_EQ(RunPool({"team", "rename", "Houston", "Houston U", "--yes"}), 1);
  }
  EXPECT_EQ(RunPool({"team", "rename", "Houston", "Houston U", "--yes"}), 0);
  EXPECT_NE(TakeSnapshot(kPixImportLockName), before);
}

// Without --yes and without a terminal on standard input nothing is
// written (exit 2); a mistake in the command line is 2, a pool with errors 1,
// each with its reason.
TEST_F(ManageCommandsTest, ExitStatusesAndReasons) {
  const Snapshot before = TakeSnapshot(kPixImportLockName);
  const struct {
    std::vector<std::string> args;
    int status;
    std::string error;
  } cases[] = {
      {{"team", "rename", "Houston", "Houston U"},
       2,
       "tournix-pool: nothing changed: standard input is not a terminal to ask on; --yes writes "
       "it\n"},
      {{"entry", "remove", "--line", "65"},
       2,
       "tournix-pool: nothing changed: standard input is not a terminal to ask on; --yes writes "
       "it\n"},
      {{"entry", "import"},
       2,
       "tournix-pool: nothing changed: standard input is not a terminal to ask on; --yes writes "
       "it\n"},
      {{"entry", "remove", "--yes"},
       2,
       "tournix-pool: name the entry with --line N (the line of its player line) or --player "
       "\"PLAYER LINE\"\n"},
      {{"entry", "rename", "--line", "1", "--to", "", "--yes"},
       2,
       "tournix-pool: the new player line is blank\n"},
      {{"entry", "remove", "--line", "2", "--yes"},
       2,
       "tournix-pool: line 2 of TOURNIX.DAT is a pick of the entry at line 1 (\"Pat Jones\"): "
       "name an entry by the line of its player line (1)\n"},
      {{"team", "rename", "Houston", "Iowa", "--yes"},
       2,
       "tournix-pool: the field has a team \"Iowa\" already: \"Iowa\" would be two teams\n"},
      {{"entry", "rename", "--line", "1", "--to", "Pat Jones", "--yes"},
       0,
       "tournix-pool: nothing to change: the entry at line 1 has that player line\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    std::string errors;
    EXPECT_EQ(RunPool(c.args, &errors), c.status);
    EXPECT_EQ(errors, c.error);
    EXPECT_EQ(TakeSnapshot(kPixImportLockName), before);
  }
  // A round file the console refuses: its reason, with file and line.
  WriteFileBytes("ROUND2.DAT", "Nobody\r\n");
  std::string errors;
  EXPECT_EQ(RunPool({"team", "rename", "Houston", "Houston U", "--yes"}, &errors), 1);
  EXPECT_EQ(errors.substr(0, 40), "tournix-pool: ROUND2.DAT:1: The results ");
}

// An import whose added files could not be deleted keeps its journal, which
// finds their entries by their place in TOURNIX.DAT: a change that moves
// entries is refused until the files are gone, so that none is added twice.
TEST_F(ManageCommandsTest, ChangesWaitForImportedFilesThatCouldNotBeDeleted) {
  SetDeleteFileForTesting([](const std::string& name) {
    return name.find(kPixClaimSuffix) != std::string::npos ? 5 : std::remove(name.c_str());
  });
  ASSERT_EQ(RunPool({"entry", "import", "--yes"}), 0);
  ASSERT_TRUE(std::filesystem::exists(kPixJournalName));
  { const PoolWrite recovered(""); }  // the journal as every recovery keeps it
  const Snapshot before = TakeSnapshot(kPixImportLockName);
  for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
           {"team", "rename", "Houston", "Houston U", "--yes"},
           {"entry", "remove", "--line", "1", "--yes"},
           {"entry", "rename", "--line", "1", "--to", "Pat [1]", "--yes"}}) {
    std::string errors;
    EXPECT_EQ(RunPool(command, &errors), 1);
    EXPECT_EQ(errors.substr(0, 60), "tournix-pool: nothing changed: PIXBATCH.JNL still lists impo");
    EXPECT_TRUE(TakeSnapshot(kPixImportLockName) == before);
  }
  // Once they can be deleted, the next writer deletes them and the change
  // is made.
  SetDeleteFileForTesting(nullptr);
  EXPECT_EQ(RunPool({"entry", "remove", "--line", "1", "--yes"}), 0);
  EXPECT_FALSE(std::filesystem::exists(kPixJournalName));
  EXPECT_FALSE(std::filesystem::exists("14302215.PIX.IMPORTING"));
}

// entry list and entry pending as data, in each format.
TEST_F(ManageCommandsTest, EntryListAndPendingAsData) {
  std::string out;
  ASSERT_EQ(RunPool({"entry", "list", "--format", "json"}, nullptr, &out), 0);
  const nlohmann::json list = nlohmann::json::parse(out);
  ASSERT_EQ(list["entries"].size(), 12u);
  EXPECT_EQ(list["entries"][5],
            nlohmann::json::parse(R"({"line": 321, "player": "Chris Patel [138]",
                                     "tiebreaker": 138, "champion": "Gonzaga"})"));
  EXPECT_TRUE(list["entries"][0]["tiebreaker"].is_null());
  ASSERT_EQ(RunPool({"entry", "list", "--format", "csv"}, nullptr, &out), 0);
  EXPECT_EQ(out.substr(0, out.find("\r\n", out.find("\r\n") + 2) + 2),
            "line,player,tiebreaker,champion\r\n1,Pat Jones,,Alabama\r\n");
  ASSERT_EQ(RunPool({"entry", "list"}, nullptr, &out), 0);
  EXPECT_EQ(out.substr(0, out.find('\n', out.find('\n') + 1) + 1),
            "   LINE TIEBREAKER  CHAMPION             PLAYER\n"
            "      1             Alabama              Pat Jones\n");
  WriteFileBytes("30000000.PIX", "Kim\r\nNobody\r\n");
  ASSERT_EQ(RunPool({"entry", "pending", "--format", "json"}, nullptr, &out), 0);
  const nlohmann::json pending = nlohmann::json::parse(out);
  ASSERT_EQ(pending["files"].size(), 3u);
  EXPECT_EQ(pending["files"][0]["status"], "ready");
  EXPECT_EQ(pending["files"][0]["player"], "Riley Adams [141]");
  EXPECT_EQ(pending["files"][2]["status"], "damaged");
  EXPECT_EQ(pending["files"][2]["reason"],
            "it is screwed up: in round 1 game 1 it has Purdue playing Fairleigh Dickinson with "
            "the winner being \"Nobody\"");
  ASSERT_EQ(RunPool({"entry", "pending"}, nullptr, &out), 0);
  EXPECT_NE(out.find("30000000.PIX  damaged  Kim\n              it is screwed up: "),
            std::string::npos);
}

// A result killed at each step of its change, then a reader: standings
// --format csv shows the pool as before while the change's journal is not
// committed, and as after once it is (the reader completes it), and the
// reader leaves the pool's files whole, with no journal. (A content written
// aside before the journal was, which no reader reads, stays for the next
// writer.)
TEST_F(ManageCommandsTest, AReaderNeverSeesHalfAChange) {
  const auto data = [] {
    Snapshot files = TakeSnapshot(kPixImportLockName);
    std::erase_if(files, [](const auto& file) { return file.first.ends_with(kPoolChangeSuffix); });
    return files;
  };
  std::string round2 = ReadFileBytes("ROUND2.DAT");
  const std::string winner = round2.substr(0, round2.find('\r'));  // of game 2.1: in 3.1
  const std::vector<std::string> command = {"result", "3.1", winner, "--yes"};
  const std::vector<std::string> read = {"standings", "--format", "csv"};
  const Snapshot before = TakeSnapshot(kPixImportLockName);
  std::string before_csv, after_csv, csv;
  ASSERT_EQ(RunPool(read, nullptr, &before_csv), 0);
  ASSERT_EQ(RunPool(command), 0);
  const Snapshot after = TakeSnapshot(kPixImportLockName);
  ASSERT_EQ(RunPool(read, nullptr, &after_csv), 0);
  ASSERT_NE(before_csv, after_csv);
  bool committed_seen = false;
  for (int k = 0;; ++k) {
    Restore(before);
    if (!RunKilledAtStep(k, command)) break;
    const bool committed =
        PoolChangePending("") &&
        ReadFileBytes(kPoolChangeJournalName).find("COMMITTED") != std::string::npos;
    committed_seen = committed_seen || committed;
    const bool made = committed || data() == after;
    ASSERT_EQ(RunPool(read, nullptr, &csv), 0) << "killed before step " << k;
    EXPECT_EQ(csv, made ? after_csv : before_csv) << "killed before step " << k;
    EXPECT_EQ(data(), made ? after : before) << "killed before step " << k;
  }
  EXPECT_TRUE(committed_seen);
}

// On a terminal, standard error shows a player line's control bytes as
// standard output does, as '?'; redirected, it keeps every byte.
TEST_F(ManageCommandsTest, ComplaintsOnATerminalShowNoControlBytes) {
  const std::string message = "Pat \x1b[2J\x07Lee";
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  const int saved = dup(STDERR_FILENO);
  dup2(terminal, STDERR_FILENO);
  Complain(message);
  dup2(saved, STDERR_FILENO);
  close(saved);
  close(terminal);
  std::string shown(256, '\0');
  const ssize_t n = read(master, shown.data(), shown.size());
  close(master);
  ASSERT_GT(n, 0);
  shown.resize(static_cast<size_t>(n));
  EXPECT_EQ(shown, "tournix-pool: Pat ?[2J?Lee\r\n");
  testing::internal::CaptureStderr();
  Complain(message);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "tournix-pool: " + message + "\n");
}

}  // namespace

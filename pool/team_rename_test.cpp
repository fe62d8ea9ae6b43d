#include "pool/team_rename.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <random>

#include "pool/pool_write.h"
#include "pool/record_result.h"
#include "pool/result_correction.h"
#include "pool/result_history.h"
#include "tests/pools.h"

namespace {

using Files = std::map<std::string, std::string>;  // every name in the pool, with its bytes

Files DirectoryFiles() {
  Files files;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    files[entry.path().filename().string()] = ReadFileBytes(entry.path().filename().string());
  return files;
}

// A pool in which one team, `target` of the 2023 field, is spelled `name`:
// the field, round files 1 and 2, GAMES.DAT with round 3 under way,
// `entries` entries and `pix` waiting .PIX files. With `renamed`, every
// line that names the team is `name` alone, as a rename leaves it; without,
// its lines in the field and picks are spelled as such files hold names
// (quoted, half quoted). Everything else is the same either way: other
// teams' quotes, player lines, line ends, and lines that only look like the
// team (another letter case, a trailing blank, a quoted .PIX pick, a
// player line, text after a Ctrl-Z).
Files MakePool(const std::string& target, const std::string& name, bool renamed, int entries,
               int pix) {
  const Bracket results = Results2023();
  int variant = 0;
  auto spelled = [&](const std::string& team) -> std::string {
    // Quotes fit the cut at 19 only around a name of 17 bytes at most.
    const int v = team.size() <= 17 ? variant++ % 5 : 2;
    if (team != target) return v == 4 ? "\"" + team + "\"" : team;
    if (renamed) return name;
    return v == 0 ? "\"" + name + "\"" : v == 1 ? "\"" + name : name;
  };
  Files files;
  for (int r = 0; r <= 2; ++r) {
    const std::string end = r == 1 ? "\n" : "\r\n";
    std::string& bytes = files[RoundDataFileName(r)];
    for (int g = 1; g <= GamesInRound(r); ++g) bytes += spelled(results[r][g]) + end;
  }
  files["ROUND2.DAT"] += "stray " + target + "\r\n";  // after the data: no winner
  files["GAMES.DAT"] = "3.2 " + results[2][3].str() + "\r\n  3.1   " +
                       (renamed ? name : "\"" + name + "\"") + "\r\n";
  files["WEIGHTS.DAT"] = "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n";
  std::mt19937 random(20);
  auto bracket = [&] {
    Bracket b;
    b[0] = results[0];
    for (int r = 1; r <= kRounds; ++r)
      for (int g = 1; g <= GamesInRound(r); ++g)
        b[r][g] = random() % 2 ? b[r - 1][2 * g - 1] : b[r - 1][2 * g];
    return b;
  };
  const std::string ends[] = {"\r\n", "\n", "\r"};
  std::string& picks = files["TOURNIX.DAT"];
  for (int e = 0; e < entries; ++e) {
    const Bracket b = bracket();
    const std::string& end = ends[e % 3];
    picks += (e == 7 ? target : "Player " + std::to_string(e) + " likes " + target) + end;
    int line = 1;
    for (int r = 1; r <= kRounds; ++r) {
      for (int g = 1; g <= GamesInRound(r); ++g, ++line) {
        std::string pick = spelled(b[r][g]);
        if (b[r][g].str() == target && e % 10 == 3 && line == 1) pick = UpCaseString(target);
        if (b[r][g].str() == target && e % 10 == 4 && line == 1) pick = target + " ";
        picks += pick + end;
      }
    }
  }
  picks += "\x1A" + target + "\r\n";
  for (int p = 0; p < pix; ++p) {
    const Bracket b = bracket();
    std::string bytes = "Pix " + std::to_string(p) + " " + target + "\r\n";
    for (int r = 1; r <= kRounds; ++r)
      for (int g = 1; g <= GamesInRound(r); ++g)
        bytes += (b[r][g].str() == target ? (renamed ? name : target) : b[r][g].str()) + "\r\n";
    bytes += target + "\r\n";  // beyond the entry's 64 lines
    const std::string file = std::to_string(10000000 + p) + ".PIX" + (p == 5 ? ".IMPORTING" : "");
    files[file] = bytes;
  }
  // Option F refuses a quoted pick: it stays as it is.
  files["90000000.PIX"] = "Damaged\r\n\"" + target + "\"\r\n";
  return files;
}

void Install(const Files& files) {
  for (const auto& [name, bytes] : files) WriteFileBytes(name, bytes);
}

int Commit(const TeamRenamePlan& plan) {
  PoolWrite write("");
  EXPECT_FALSE(write.Busy());
  PoolChange change("");
  for (const TeamRenamePlan::FileChange& file : plan.changes) change.Replace(file.name, file.bytes);
  return change.Commit(write);
}

class TeamRenameTest : public PoolTest {};

// A rename on a pool of 1,000 entries and 50 waiting .PIX files: the pool
// afterwards is, byte for byte, the pool made with the new name from the
// start.
TEST_F(TeamRenameTest, EveryPickIsRenamedAndNothingElse) {
  const std::string target = Results2023()[2][1].str();
  const std::string renamed = "Owls of " + target.substr(0, 7);
  Install(MakePool(target, target, false, 1000, 50));
  const TeamRenamePlan plan = PlanTeamRename("", UpCaseString(target.substr(0, 5)), renamed);
  ASSERT_EQ(plan.refusal, TeamRenamePlan::Refusal::kNone) << plan.error;
  EXPECT_EQ(plan.old_team.str(), target);
  ASSERT_EQ(Commit(plan), 0);
  const Files expected = MakePool(target, renamed, true, 1000, 50);
  const Files got = DirectoryFiles();
  ASSERT_EQ(got.size(), expected.size());
  for (const auto& [name, bytes] : expected) {
    ASSERT_TRUE(got.count(name)) << name;
    EXPECT_EQ(FirstDifference(got.at(name), bytes), "") << name;
  }
  // The plan changes exactly the files that differ, one review line each.
  const Files before = MakePool(target, target, false, 1000, 50);
  size_t differing = 0;
  for (const auto& [name, bytes] : expected) differing += before.at(name) != bytes;
  EXPECT_EQ(plan.changes.size(), differing);
  EXPECT_GT(differing, 30u);
  EXPECT_EQ(plan.Review().size(), differing);
  EXPECT_EQ(plan.Review()[0], "  FIELD.DAT: line 4");
}

// The rename of a pool of many files killed just before each step of its
// write (every create, write, sync, rename and delete), then the next writer:
// every file is as before, or every file as the pool made with the new name.
TEST_F(TeamRenameTest, AKillAtAnyStepLeavesEveryFileOldOrEveryFileNew) {
  const std::string target = Results2023()[2][1].str();
  const std::string renamed = "Owls";
  const Files before = MakePool(target, target, false, 40, 8);
  const Files after = MakePool(target, renamed, true, 40, 8);
  int k = 0;
  bool olds = false, news = false;
  for (;; ++k) {
    for (const auto& entry : std::filesystem::directory_iterator("."))
      std::filesystem::remove(entry.path());
    Install(before);
    const pid_t pid = fork();
    if (pid == 0) {
      int step = 0;
      SetWriteStepHookForTesting([&](WriteStep, const std::string&) {
        if (step++ == k) _exit(9);
      });
      _exit(Commit(PlanTeamRename("", target, renamed)) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 1);
    if (WEXITSTATUS(status) == 0) break;
    { const PoolWrite next(""); }
    const Files now = DirectoryFiles();
    olds = olds || now == before;
    news = news || now == after;
    ASSERT_TRUE(now == before || now == after) << "killed before step " << k;
  }
  EXPECT_GT(k, 40);  // a change of every renamed file, each in several steps
  EXPECT_TRUE(olds && news);
}

TEST_F(TeamRenameTest, RefusalsNameTheMistake) {
  const std::string target = Results2023()[2][1].str();
  Install(MakePool(target, target, false, 2, 1));
  using Refusal = TeamRenamePlan::Refusal;
  const struct {
    std::string old_name, new_name;
    Refusal refusal;
    std::string error;  // its start
  } cases[] = {
      {"Nobody", "X", Refusal::kUsage, "\"Nobody\" is not a team of the field: its teams are "},
      {"Ka", "X", Refusal::kUsage,
       "\"Ka\" is ambiguous in the field: it fits Kansas State and Kansas"},
      {"", "X", Refusal::kUsage, "no winner given"},
      {target, "Duke", Refusal::kUsage, "the field has a team \"Duke\" already"},
      {target, "DUKE", Refusal::kUsage,
       "the field has a team \"Duke\" already: \"DUKE\" would be two teams in any letter case"},
      {target, "A Name Of Twenty By", Refusal::kNone, ""},
      {target, "A Name Of Twenty Byt", Refusal::kUsage,
       "the new name \"A Name Of Twenty Byt\" has 20 bytes; a team's name holds at most 19"},
      {target, "", Refusal::kUsage, "the new name is blank"},
      {target, " Tide", Refusal::kUsage, "the new name \" Tide\" has a blank at its start or end"},
      {target, "\"Tide\"", Refusal::kUsage, "the new name \"\"Tide\"\" has a double quote"},
      {target, "Ti\tde", Refusal::kUsage, "the new name must not contain tabs"},
      {target, "Ti\xe9", Refusal::kUsage, "the new name \"Ti\xe9\" has bytes that are not UTF-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.old_name + " -> " + c.new_name);
    const TeamRenamePlan plan = PlanTeamRename("", c.old_name, c.new_name);
    EXPECT_EQ(plan.refusal, c.refusal);
    EXPECT_EQ(plan.error.substr(0, c.error.size()), c.error);
  }
  // The same name again changes nothing; another letter case is a rename.
  EXPECT_TRUE(PlanTeamRename("", target, target).changes.empty());
  EXPECT_FALSE(PlanTeamRename("", target, UpCaseString(target)).changes.empty());
  // A pool that does not load is refused as the console would refuse it.
  WriteFileBytes("TOURNIX.DAT", ReadFileBytes("TOURNIX.DAT").substr(0, 40));
  const TeamRenamePlan short_entry = PlanTeamRename("", target, "Tide");
  EXPECT_EQ(short_entry.refusal, Refusal::kPool);
  EXPECT_EQ(short_entry.error,
            "TOURNIX.DAT:1: Did not find enough picks for player Player 0 likes " + target +
                ". This indicates a fatal error in your TOURNIX.DAT file");
  WriteFileBytes("GAMES.DAT", "9.9 Nobody\r\n");
  EXPECT_EQ(PlanTeamRename("", target, "Tide").refusal, Refusal::kPool);
  std::remove("FIELD.DAT");
  EXPECT_EQ(PlanTeamRename("", target, "Tide").refusal, Refusal::kPool);
}

// Results recorded by result, then a rename of the newest one's winner:
// HISTORY.DAT follows the rename (a star kept), so --undo still takes back
// that newest result, not the one before it.
TEST_F(TeamRenameTest, UndoTakesBackARenamedWinner) {
  const Bracket results = Results2023();
  InstallResults(results, 1);
  const GameRef older{2, 1}, newest{2, 2};
  for (const GameRef& game : {older, newest}) {
    const std::string winner = results[game.round][game.game].str();
    const ResultPlan plan = PlanResult("", ReadDecidedResults(""), game, winner, std::nullopt);
    ASSERT_EQ(plan.refusal, ResultPlan::Refusal::kNone) << plan.error;
    ASSERT_EQ(CommitResult("", game, winner, std::nullopt, plan.changes), "");
  }
  const std::string old_name = results[2][2].str();
  const TeamRenamePlan rename = PlanTeamRename("", old_name, "Renamed Team");
  ASSERT_EQ(rename.refusal, TeamRenamePlan::Refusal::kNone) << rename.error;
  ASSERT_EQ(Commit(rename), 0);
  EXPECT_EQ(ReadFileBytes("HISTORY.DAT"),
            "2.1 " + results[2][1].str() + "\r\n2.2 Renamed Team\r\n");
  auto undo = [](const DecidedResults& pool) { return PlanUndo("", pool); };
  const ResultsEdit edit = undo(ReadDecidedResults(""));
  ASSERT_EQ(edit.refusal, ResultsEdit::Refusal::kNone) << edit.error;
  ASSERT_EQ(CommitResultsEdit("", undo, edit.changes), "");
  const DecidedResults after = ReadDecidedResults("");
  EXPECT_TRUE(after.Decided(older));
  EXPECT_FALSE(after.Decided(newest));
  EXPECT_EQ(ReadFileBytes("HISTORY.DAT"), "2.1 " + results[2][1].str() + "\r\n");
}

}  // namespace

/*
 * Builds brackets in memory and turns them into the files a pool directory holds, so that tests
 * can run the program's own loading on known data. A bracket starts from its round 0 and PlayOut
 * derives the later rounds from it; InstallResults writes it round by round and loads it, while
 * EntryLines gives the lines WritePicksFile stores. Output file names are relative, so the current
 * directory must already be the test's own. GeneratedPool and the two text helpers work on strings
 * alone, and RunKilledAtStep runs its work in a forked child.
 */
#include "tests/pools.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <random>

#include "platform/text.h"
#include "platform/text_file.h"
#include "pool/pool_write.h"
#include "scoring/scoring.h"

Bracket NumberedField() {
  Bracket b;
  for (int i = 1; i <= kFieldSize; ++i) b[0][i] = "T" + IntText(i);
  return b;
}

Bracket Results2023() {
  Bracket b;
  for (int r = 0; r <= kRounds; ++r) {
    TextFile f;
    // EXPECT, since gtest's fatal ASSERT form compiles only in functions that return void.
    EXPECT_EQ(f.OpenRead(SourcePath("tests/data/2023/" + RoundFileName[r])), 0);
    for (int g = 1; g <= GamesInRound(r); ++g) b[r][g] = f.ReadLine(19);
    f.Close();
  }
  return b;
}

// Rounds must go upwards because each one reads the round before it: game 3 of round 2 takes its
// teams from games 5 and 6 of round 1.
void PlayOut(Bracket& bracket, const std::function<bool(int, int)>& first_wins) {
  for (int r = 1; r <= kRounds; ++r) {
    for (int g = 1; g <= GamesInRound(r); ++g)
      bracket[r][g] = first_wins(r, g) ? bracket[r - 1][2 * g - 1] : bracket[r - 1][2 * g];
  }
}

void InstallResults(const Bracket& results, int through) {
  for (int r = 0; r <= through; ++r) {
    std::vector<std::string> lines;
    for (int g = 1; g <= GamesInRound(r); ++g) lines.push_back(results[r][g]);
    WriteFileBytes(RoundFileName[r], CrLfLines(lines));
  }
  // Files left by an earlier call with a higher `through` would otherwise still be there for
  // LoadResults to find.
  for (int r = through + 1; r <= kRounds; ++r) std::remove(RoundFileName[r].c_str());
  LoadResults();
  // A failing ASSERT leaves just this function; the calling test goes on unless it checks
  // HasFatalFailure().
  ASSERT_TRUE(KeepRunning);
  ASSERT_EQ(ResultsThroughRound, through);
}

std::vector<std::string> EntryLines(const std::string& player, const Bracket& picks) {
  std::vector<std::string> lines{player};
  for (int r = 1; r <= kRounds; ++r) {
    for (int g = 1; g <= GamesInRound(r); ++g) lines.push_back(picks[r][g]);
  }
  return lines;
}

void WritePicksFile(const std::vector<std::vector<std::string>>& entries) {
  std::string bytes;
  for (const auto& entry : entries) bytes += CrLfLines(entry);
  WriteFileBytes("TOURNIX.DAT", bytes);
}

void WriteWeights(const std::vector<int>& weights) {
  std::vector<std::string> lines;
  for (int w : weights) lines.push_back(IntText(w));
  WriteFileBytes("WEIGHTS.DAT", CrLfLines(lines));
}

std::string GeneratedPool(const Bracket& results, int entries, unsigned seed) {
  // Raw mt19937 output with % is fixed by the standard, unlike the library's distributions, so
  // equal arguments give equal bytes. One more or one fewer draw changes what follows it.
  std::mt19937 rng(seed);
  auto chance = [&](int in) { return rng() % in == 0; };
  std::string bytes;
  for (int n = 1; n <= entries; ++n) {
    // An empty line after a lone CR would join it as CR LF: other line ends
    // come without empty lines.
    const std::string end = chance(20) ? (chance(2) ? "\n" : "\r") : "\r\n";
    // One line end serves the entry's 64 lines.
    const bool crlf = end == "\r\n";
    std::string player = "Player " + std::to_string(n) + " [" + std::to_string(rng() % 200) + "]";
    switch (rng() % 10) {
      case 0: player = "\"Quoted " + std::to_string(n) + "\""; break;
      case 1: player = std::string(35, 'L') + std::to_string(n); break;
      case 2: player = "\"" + std::string(31, 'q') + std::to_string(n) + "\""; break;
      case 3:
        if (crlf) player = "";
        break;
      case 4:
        if (chance(50)) player = std::string(300, 'P');
        break;
      default: break;
    }
    bytes += player + end;
    std::vector<std::string> previous;
    for (int s = 1; s <= kFieldSize; ++s) previous.push_back(results[0][s]);
    for (int r = 1; r <= kRounds; ++r) {
      std::vector<std::string> winners;
      for (size_t g = 0; g < previous.size() / 2; ++g) {
        const std::string& team = previous[2 * g + rng() % 2];
        winners.push_back(team);
        // The altered text goes to the file alone. `winners` keeps the real team, so the next
        // round still builds on a consistent bracket.
        std::string pick = team;
        if (chance(12)) {
          switch (rng() % 9) {
            case 0: pick = "\"" + team + "\""; break;
            case 1: pick = "\"" + team; break;
            case 8: pick = team + "\""; break;
            case 2: pick = team + " "; break;
            case 3: pick = UpCaseString(team); break;
            case 4: pick = results[0][1 + rng() % kFieldSize].str(); break;
            case 5: pick = team + "XYZ"; break;
            case 6:
              if (crlf) pick = "";
              break;
            case 7: pick = std::string(25, 'z'); break;
          }
        }
        bytes += pick + end;
      }
      // Swapped after the inner loop, because `team` refers into `previous`. The list halves from
      // 64 teams down to 1.
      previous.swap(winners);
    }
  }
  return bytes;
}

std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c != '\r' && c != '\n') {
      line += c;
      continue;
    }
    // Skips the LF of a CR LF pair, so "a\r\n\r\nb" gives "a", "" and "b".
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    lines.push_back(line);
    line.clear();
  }
  // A last line without an end counts, but an end at the close of the text adds no empty line.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string FirstDifference(const std::string& got, const std::string& expected) {
  if (got == expected) return "";
  // When one text is the beginning of the other, this stops at the shorter length. For "ab\r\ncd"
  // against "ab\r\ncx" it stops at 5, the line starts at 4, and the message shows "cd" and "cx".
  size_t at = 0;
  while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
  size_t line_start = got.rfind('\n', at == 0 ? 0 : at - 1);
  line_start = line_start == std::string::npos ? 0 : line_start + 1;
  auto line_of = [&](const std::string& text) {
    size_t end = text.find('\r', line_start);
    return text.substr(line_start, end == std::string::npos ? std::string::npos : end - line_start);
  };
  return "at byte " + std::to_string(at) + " of " + std::to_string(expected.size()) + ": got \"" +
         line_of(got) + "\", expected \"" + line_of(expected) + "\"";
}

bool RunKilledAtStep(int k, const std::function<void()>& work) {
  pid_t pid = fork();
  if (pid == 0) {
    int step = 0;
    // Set after the fork, so the parent's hook is untouched. Steps count from 0, and _exit skips
    // destructors and the flushing of streams.
    SetWriteStepHookForTesting([&](WriteStep, const std::string&) {
      if (step++ == k) _exit(9);
    });
    work();
    // Keeps the child from returning into the test run. The parent sees its files and exit status,
    // so a failed EXPECT inside `work` does not fail the parent's test.
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  return WEXITSTATUS(status) == 9;
}

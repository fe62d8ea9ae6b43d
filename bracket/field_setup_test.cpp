#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "platform/directory.h"
#include "platform/errors.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "tests/test_util.h"

namespace {

const char* const kInstructions[] = {
    "  You will now enter the names of the 64 teams in this year's",
    "  tournament. This will create the file FIELD.DAT in the current directory.",
    "  After each region of teams, you will be asked to verify that the",
    "  pairings are correct, so that you can correct it before moving on.",
    "",
    "  The order in which you enter the teams is critical. Follow the order as",
    "  listed in the pairings chart. After entering the first region, make",
    "  sure that the second region you enter plays the first region in the",
    "  semi-finals. Other than observing that, you can enter regions in any",
    "  order.",
    "",
    "  If you discover that you have entered the field incorrectly before adding the",
    "  the first player or entered the results for round 1, then you can just",
    "  delete FIELD.DAT and set up the field again. However, once you have either",
    "  added a player or entered results, do not modify FIELD.DAT. If you need to",
    "  correct an error, you are up the creek and will have to delete",
    "  FIELD.DAT, TOURNIX.DAT, and ROUND*.DAT and start all over.",
};
const char kCheckLine[] = "  Hit escape to redo this region, or any other key to continue";

// Region k of the field in slot order.
std::vector<std::string> Region(const std::vector<std::string>& field, int k) {
  return {field.begin() + (k - 1) * 16, field.begin() + k * 16};
}

// Keys that type one region's names, each ended by Enter.
std::string TypeRegion(const std::vector<std::string>& names) {
  std::string keys;
  for (const std::string& name : names) keys += name + "\n";
  return keys;
}

// The 2023 field as FIELD.DAT holds it.
std::vector<std::string> Field2023() {
  std::vector<std::string> lines;
  std::string bytes = ReadFileBytes(SourcePath("tests/data/2023/FIELD.DAT"));
  for (size_t start = 0; start < bytes.size();) {
    size_t end = bytes.find("\r\n", start);
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

class FieldSetupTest : public PoolTest {
 protected:
  // Keys for the whole set-up: the pause, then each region and its answer.
  std::string AllKeys(const std::vector<std::string>& field, const std::string& accept = "y") {
    std::string keys = "x";
    for (int k = 1; k <= 4; ++k) keys += TypeRegion(Region(field, k)) + accept;
    return keys;
  }
  // Index of the snapshot taken when the first key of team t of the first
  // pass through region 1 was asked for.
  size_t FirstKeyOfTeam(const std::vector<std::string>& field, int t) {
    size_t index = 1;  // after the pause
    for (int i = 1; i < t; ++i) index += field[i - 1].size() + 1;
    return index;
  }
  ScriptedConsole console_;
};

TEST_F(FieldSetupTest, InstructionsThenPause) {
  console_.AddKeys(AllKeys(Field2023()));
  SetUpField();
  std::string expected = "\n";
  for (const char* line : kInstructions) {
    expected += std::string(line) + "\n";
    if (std::string_view(line).size() == 80) expected += "\n";  // wraps, leaving an empty row
  }
  expected += "\n  Hit any key to continue ...";
  EXPECT_EQ(console_.TextAt(0), expected);
}

TEST_F(FieldSetupTest, PromptsComeInPairsNamingTheOpponent) {
  std::vector<std::string> field = Field2023();
  field[0] = "A twenty-five char name!!";  // stored as its first 19
  const std::string cut = field[0].substr(0, 19);
  console_.AddKeys(AllKeys(field));
  SetUpField();

  struct Case {
    int team;
    int row;
    std::string prompt;  // the whole row up to the cursor
  };
  const Case cases[] = {
      {1, 3, "  For region 1, team #1: "},
      {2, 4, "  For region 1, team #2 (plays " + cut + "): "},
      {3, 6, "  For region 1, team #3: "},
      {4, 7, "  For region 1, team #4 (plays Memphis): "},
      {15, 24, "  For region 1, team #15: "},
      {16, 25, "  For region 1, team #16 (plays Marquette): "},
  };
  for (const Case& c : cases) {
    const ScreenModel& screen = console_.Snapshots()[FirstKeyOfTeam(field, c.team)];
    EXPECT_EQ(screen.row, c.row) << c.team;
    EXPECT_EQ(screen.column, static_cast<int>(c.prompt.size()) + 1) << c.team;
    EXPECT_EQ(screen.Row(c.row).substr(0, c.prompt.size()), c.prompt) << c.team;
  }

  // The whole screen as team 16 is asked for: a heading, then eight pairs.
  std::string expected = "  For region 1:";
  for (int t = 1; t <= 16; t += 2) {
    // Each answer is echoed as typed; the next prompt names it as stored.
    expected += "\n\n  For region 1, team #" + IntText(t) + ": " + field[t - 1];
    expected += "\n  For region 1, team #" + IntText(t + 1) + " (plays " +
                (t == 1 ? cut : field[t - 1]) + "):";
    if (t + 1 < 16) expected += " " + field[t];
  }
  EXPECT_EQ(console_.TextAt(FirstKeyOfTeam(field, 16)), expected);

  EXPECT_EQ(Results[0][1].str(), cut);
  EXPECT_EQ(ReadFileBytes("FIELD.DAT").substr(0, 21), cut + "\r\n");
}

TEST_F(FieldSetupTest, RegionCheckShowsTheSixteenTeams) {
  std::vector<std::string> field = Field2023();
  console_.AddKeys(AllKeys(field));
  SetUpField();
  // The check of region 3 is asked for after the pause, three regions of
  // names and two answers.
  size_t index = 1 + 2;
  for (int s = 0; s < 48; ++s) index += field[s].size() + 1;
  std::string expected = "  For region 3:\n";
  for (const std::string& name : Region(field, 3)) expected += "\n  " + name;
  expected += "\n\n" + std::string(kCheckLine);
  EXPECT_EQ(console_.TextAt(index), expected);
  EXPECT_EQ(Answer.str(), "Y");  // the last answer, upper-cased
}

TEST_F(FieldSetupTest, OnlyEscapeRedoesARegion) {
  const std::vector<std::string> field = Field2023();
  for (const char* accept : {"{ENTER}", " ", "a", "Z", "1"}) {
    ResetProgramState();
    std::filesystem::remove("FIELD.DAT");
    ScriptedConsole console(AllKeys(field, accept));
    SetUpField();
    EXPECT_EQ(console.KeysLeft(), 0u) << accept;
    EXPECT_EQ(ReadFileBytes("FIELD.DAT"), CrLfLines(field)) << accept;
  }
}

TEST_F(FieldSetupTest, KeyWithoutACharacterDoesNotAnswerTheCheck) {
  // Up would accept the region and give region 2 a team "H..." from its
  // scan code: it is ignored, so the ESC behind it redoes region 1.
  const std::vector<std::string> field = Field2023();
  console_.AddKeys("x" + TypeRegion(Region(field, 1)) + "{UP}{ESC}");
  EXPECT_THROW(SetUpField(), RuntimeError);  // the keys end in region 1 again
  EXPECT_EQ(ScriptedConsole::CurrentText(), "  For region 1:\n\n  For region 1, team #1:");
}

TEST_F(FieldSetupTest, EscapeRetypesOnlyThatRegion) {
  const std::vector<std::string> field = Field2023();
  const std::vector<std::string> wrong1(16, "wrong"), wrong4(16, "bad");
  std::string keys = "x" + TypeRegion(wrong1) + "{ESC}" + TypeRegion(Region(field, 1)) + "y";
  keys += TypeRegion(Region(field, 2)) + "y" + TypeRegion(Region(field, 3)) + "y";
  keys += TypeRegion(wrong4) + "{ESC}";
  console_.AddKeys(keys);
  // The keys end while region 4 is typed again: no file exists yet.
  console_.AddKeys(TypeRegion(std::vector<std::string>(field.begin() + 48, field.begin() + 56)));
  EXPECT_THROW(SetUpField(), RuntimeError);
  EXPECT_FALSE(FileExists("FIELD.DAT"));
  EXPECT_TRUE(std::filesystem::is_empty(Dir()));
  // Region 1 typed anew starts again on a cleared screen at team 1.
  size_t redo = 1 + 16 * 6 + 1;
  EXPECT_EQ(console_.TextAt(redo), "  For region 1:\n\n  For region 1, team #1:");
  EXPECT_EQ(Results[0][1].str(), field[0]);
  EXPECT_EQ(Results[0][49].str(), field[48]);
  EXPECT_EQ(Results[0][57].str(), "bad");  // not retyped yet

  // Finishing region 4 the second time writes the field.
  ResetProgramState();
  ScriptedConsole console(keys + TypeRegion(Region(field, 4)) + "{ENTER}");
  SetUpField();
  EXPECT_EQ(ReadFileBytes("FIELD.DAT"), CrLfLines(field));
  EXPECT_EQ(ResultsThroughRound, 0);
  EXPECT_TRUE(KeepRunning);
}

TEST_F(FieldSetupTest, EmptyAndRepeatedNamesStillGiveSixtyFourLines) {
  std::vector<std::string> field(64, "");
  field[1] = "Twice";
  field[2] = "Twice";
  field[63] = "Last";
  console_.AddKeys(AllKeys(field));
  SetUpField();
  EXPECT_EQ(ReadFileBytes("FIELD.DAT"), CrLfLines(field));
  for (int s = 1; s <= 64; ++s) EXPECT_EQ(Results[0][s].str(), field[s - 1]);
}

TEST_F(FieldSetupTest, DebugTraceAfterEveryTeam) {
  const std::vector<std::string> field = Field2023();
  Debug = true;
  console_.AddKeys(AllKeys(field));
  SetUpField();
  // When team 8 of region 2 is asked for, the last four rows above its
  // prompt are team 7's answer and its trace.
  size_t index = 1 + 1;
  for (int s = 0; s < 16 + 7; ++s) index += field[s].size() + 1;
  const ScreenModel& screen = console_.Snapshots()[index];
  auto row = [&](int r) {
    std::string text = screen.Row(r);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  };
  EXPECT_EQ(row(screen.row - 4), "  For region 2, team #7: " + field[22]);
  EXPECT_EQ(row(screen.row - 3), "  SetupRegionCounter is 2");
  EXPECT_EQ(row(screen.row - 2), "  SetupTeamCounter is 7");
  EXPECT_EQ(row(screen.row - 1), "  Team set up is " + field[22]);
  EXPECT_EQ(row(screen.row), "  For region 2, team #8 (plays " + field[22] + "):");
  EXPECT_EQ(ReadFileBytes("FIELD.DAT"), CrLfLines(field));
}

TEST_F(FieldSetupTest, FieldFileThatCannotBeCreated) {
  struct Case {
    const char* name;
    void (*make)();
  };
  const Case cases[] = {
      {"directory", [] { mkdir("FIELD.DAT", 0755); }},
      {"read-only file",
       [] {
         WriteFileBytes("FIELD.DAT", "old\r\n");
         chmod("FIELD.DAT", 0444);
       }},
  };
  const std::vector<std::string> field = Field2023();
  for (const Case& c : cases) {
    ResetProgramState();
    std::filesystem::remove_all("FIELD.DAT");
    c.make();
    ScriptedConsole console(AllKeys(field));
    SetUpField();
    EXPECT_FALSE(KeepRunning) << c.name;
    EXPECT_EQ(ResultsThroughRound, 0) << c.name;
    // The message stands below the check of region 4, which is not cleared.
    std::string text = ScriptedConsole::CurrentText();
    EXPECT_EQ(text.substr(text.rfind(kCheckLine)),
              std::string(kCheckLine) + "\n\n  Unable to open file FIELD.DAT due to error 5")
        << c.name;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir()), {}), 1) << c.name;
  }
  EXPECT_EQ(ReadFileBytes("FIELD.DAT"), "old\r\n");
}

// A console that runs `act` when key number `at_key` (from 1) is asked for.
class ActingConsole : public ScriptedConsole {
 public:
  ActingConsole(std::string_view keys, size_t at_key, std::function<void()> act)
      : ScriptedConsole(keys), at_key_(at_key), act_(std::move(act)) {}
  int ReadKeyCode() override {
    if (++keys_ == at_key_) act_();
    return ScriptedConsole::ReadKeyCode();
  }

 private:
  size_t at_key_, keys_ = 0;
  std::function<void()> act_;
};

// Another tournix on the pool sets up the field: before option S is chosen
// (S says so and shows that field), or while it is typed (the other field is
// kept and the 64 teams typed here are shown, region by region in columns).
TEST_F(FieldSetupTest, AFieldSetUpMeanwhileByAnotherProcessIsKept) {
  const std::vector<std::string> field = Field2023();
  std::vector<std::string> other = field;
  std::swap(other[0], other[1]);
  struct Case {
    const char* when;
    size_t at_key;  // the key at which the other field appears
  };
  for (const Case c : {Case{"before S", 0}, Case{"while typing", 40}}) {
    ResetProgramState();
    std::filesystem::remove("FIELD.DAT");
    if (c.at_key == 0) WriteFileBytes("FIELD.DAT", CrLfLines(other));
    ActingConsole console(c.at_key == 0 ? "" : AllKeys(field), c.at_key,
                          [&] { WriteFileBytes("FIELD.DAT", CrLfLines(other)); });
    SetUpField();
    EXPECT_TRUE(KeepRunning) << c.when;
    EXPECT_EQ(ResultsThroughRound, 0) << c.when;
    EXPECT_EQ(Results[0][1].str(), other[0]) << c.when;
    EXPECT_EQ(ReadFileBytes("FIELD.DAT"), CrLfLines(other)) << c.when;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir()), {}), 1) << c.when;
    if (c.at_key == 0) {
      EXPECT_EQ(ScriptedConsole::CurrentText(),
                "\n  The field was set up meanwhile, in FIELD.DAT.");
      continue;
    }
    EXPECT_EQ(console.KeysLeft(), 0u);
    std::string expected =
        "\n  FIELD.DAT was written meanwhile by another program; it is kept.\n"
        "  What you typed was not saved:\n\n";
    for (int row = 0; row < 16; ++row) {
      std::string line;
      for (int region = 0; region < 4; ++region) {
        std::string cell = field[region * 16 + row];
        if (region < 3) cell.resize(20, ' ');
        line += cell;
      }
      expected += line + (row < 15 ? "\n" : "");
    }
    EXPECT_EQ(ScriptedConsole::CurrentText(), expected);
  }
}

TEST_F(FieldSetupTest, FailedCreateEndsTheProgramWithoutAPause) {
  mkdir("FIELD.DAT", 0755);
  console_.AddKeys("s" + AllKeys(Field2023()) + "z");
  ProgramOutcome outcome = RunProgram();
  EXPECT_EQ(outcome.exit_status, 0);
  EXPECT_EQ(console_.KeysLeft(), 1u);
  ASSERT_FALSE(outcome.message_rows.empty());
  EXPECT_EQ(outcome.message_rows.back(), "  Unable to open file FIELD.DAT due to error 5");
}

}  // namespace

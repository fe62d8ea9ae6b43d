/*
 * Checks how option W asks for the six round weights and stores them, and how LoadWeights reads
 * them back. Keys come from a scripted console, and the outcome is read from WEIGHTS.DAT, the
 * global Weights array, KeepRunning and the screen text. The file must change only after all six
 * answers are in, so the tests look at it after refused and interrupted input as well.
 */
#include <sys/stat.h>

#include "platform/errors.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "scoring/scoring.h"
#include "tests/pools.h"

namespace {

// Starts with the empty row that EnterWeights writes after clearing the screen and ends with the
// one before the first prompt.
const char kExplanation[] =
    "\n"
    "  You may enter a multiplier for each round if you want to give more (or less)\n"
    "  credit for correct picks in the later rounds. There are two weights that\n"
    "  are commonly used: 1-2-3-4-5-6 and 1-1-1-1-1-1. Choose one of these or\n"
    "  create your own. You can change the weights at any point to play \"what if\"\n"
    "  games.\n"
    "\n";

// Ends in a blank that the screen text drops when nothing is typed behind it. Tests with blank
// answers therefore spell out those prompts without it.
std::string Prompt(int r) { return "  Enter an integer value for round " + IntText(r) + ": "; }

class WeightsTest : public PoolTest {
 protected:
  ScriptedConsole console_;
};

TEST_F(WeightsTest, OptionWritesSixLinesAndTheNextLoadUsesThem) {
  // The old nines show that the option replaces the whole file.
  WriteWeights({9, 9, 9, 9, 9, 9});
  console_.AddKeys("1\n2\n3\n4\n5\n6\n");
  EnterWeights();
  EXPECT_TRUE(KeepRunning);
  EXPECT_EQ(ReadFileBytes("WEIGHTS.DAT"), "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n");
  std::string prompts;
  for (int r = 1; r <= 6; ++r) prompts += Prompt(r) + IntText(r) + "\n";
  // The screen text has no line break after its last row.
  prompts.pop_back();
  EXPECT_EQ(ScriptedConsole::CurrentText(), kExplanation + prompts);
  // Cleared so that the values checked below can only come from the file.
  for (int16_t& w : Weights) w = 0;
  LoadWeights();
  EXPECT_TRUE(KeepRunning);
  for (int r = 1; r <= 6; ++r) EXPECT_EQ(Weights[r], r);
}

TEST_F(WeightsTest, AnswersAreTheFirstWordOfTheLine) {
  // A blank line keeps the prompt waiting; a word that is not a 16-bit whole
  // number is explained and the prompt asked again.
  console_.AddKeys("-3\n4 and more\n\n  7\n+8\nabc\n40000\n-32768\n32767\n");
  EnterWeights();
  EXPECT_TRUE(KeepRunning);
  // The file holds the parsed numbers and not the typed text, so +8 is stored as 8.
  EXPECT_EQ(ReadFileBytes("WEIGHTS.DAT"), "-3\r\n4\r\n7\r\n8\r\n-32768\r\n32767\r\n");
  const char kRetry[] = "  Please enter a whole number from -32768 to 32767.";
  EXPECT_EQ(ScriptedConsole::CurrentText(),
            std::string(kExplanation) + Prompt(1) + "-3\n" + Prompt(2) + "4 and more\n" +
                "  Enter an integer value for round 3:\n  7\n" + Prompt(4) + "+8\n" + Prompt(5) +
                "abc\n" + kRetry + "\n" + Prompt(5) + "40000\n" + kRetry + "\n" + Prompt(5) +
                "-32768\n" + Prompt(6) + "32767");
  EXPECT_EQ(Weights[5], -32768);
}

// An answer of blanks only is no answer: the prompt waits for one, as after
// an empty line, and nothing is stored for it.
TEST_F(WeightsTest, AnAnswerOfBlanksOnlyIsAskedAgain) {
  console_.AddKeys("   \n1\n \n  \n2\n3\n4\n5\n6\n");
  EnterWeights();
  EXPECT_TRUE(KeepRunning);
  EXPECT_EQ(ReadFileBytes("WEIGHTS.DAT"), "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n");
  // Each blank answer moves the cursor down a row without a new prompt. The 1 therefore stands
  // directly below its prompt, and the 2 has an empty row above it.
  std::string prompts = "  Enter an integer value for round 1:\n1\n" +
                        std::string("  Enter an integer value for round 2:\n\n2\n");
  for (int r = 3; r <= 6; ++r) prompts += Prompt(r) + IntText(r) + "\n";
  prompts.pop_back();
  EXPECT_EQ(ScriptedConsole::CurrentText(), kExplanation + prompts);
}

TEST_F(WeightsTest, UnwritableFileEndsTheProgramBeforeAsking) {
  // A directory under the file's name makes the check for writing fail before the first prompt.
  mkdir("WEIGHTS.DAT", 0755);
  // A marker value: it must survive, since no answer is read.
  Weights[1] = 4;
  EnterWeights();
  EXPECT_FALSE(KeepRunning);
  EXPECT_TRUE(console_.Snapshots().empty());
  EXPECT_EQ(Weights[1], 4);
  EXPECT_EQ(ScriptedConsole::CurrentText(), "\n  Unable to open file WEIGHTS.DAT due to error 5");
}

TEST_F(WeightsTest, InterruptedOptionLeavesTheOldWeights) {
  WriteWeights({1, 1, 1, 1, 1, 1});
  console_.AddKeys("7\n7\n7\n");  // the keys run out at round 4
  // The three sevens are already in Weights by then, but the file is replaced only after the loop
  // over all rounds.
  EXPECT_THROW(EnterWeights(), RuntimeError);
  AbandonScoringFiles();
  EXPECT_EQ(ReadFileBytes("WEIGHTS.DAT"), "1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n");
}

TEST_F(WeightsTest, LoadWeights) {
  const char kShort1[] = "  Did not find enough weights in the weights file.";
  const char kShort2[] = "  This indicates a fatal error in your WEIGHTS.DAT file";
  // `weights` is what the array holds afterwards, with 0 for each round that was not read.
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<int> weights;
    bool keep_running;
    std::string screen;
  };
  // A blank line after the fifth number counts as a sixth weight of 0, while a file that ends
  // right after the fifth line is too short. Text in a seventh line does no harm because reading
  // stops after six.
  const Case cases[] = {
      {"compact", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n", {1, 2, 3, 4, 5, 6}, true, ""},
      {"blank lines between",
       "1\r\n\r\n2\r\n\r\n3\r\n\r\n4\r\n\r\n5\r\n\r\n6\r\n",
       {1, 2, 3, 4, 5, 6},
       true,
       ""},
      {"text behind a number",
       "1 one\r\n-2\tminus\r\n3\r\n4\r\n5\r\n6\r\n",
       {1, -2, 3, 4, 5, 6},
       true,
       ""},
      {"seven lines", "1\r\n1\r\n1\r\n1\r\n1\r\n1\r\nnot read\r\n", {1, 1, 1, 1, 1, 1}, true, ""},
      {"five and a blank line", "5\r\n4\r\n3\r\n2\r\n1\r\n\r\n", {5, 4, 3, 2, 1, 0}, true, ""},
      {"five lines",
       "5\r\n4\r\n3\r\n2\r\n1\r\n",
       {5, 4, 3, 2, 1, 0},
       false,
       std::string(kShort1) + "\n" + kShort2},
      {"empty", "", {0, 0, 0, 0, 0, 0}, false, std::string(kShort1) + "\n" + kShort2},
  };
  for (const Case& c : cases) {
    ResetProgramState();
    // LoadWeights does not clear the screen, so the messages of the case before would still be
    // there.
    ClrScr();
    WriteFileBytes("WEIGHTS.DAT", c.bytes);
    LoadWeights();
    EXPECT_EQ(KeepRunning, c.keep_running) << c.name;
    // The weights found are stored before the status is looked at, so a short file still leaves
    // its five numbers in place.
    for (int r = 1; r <= 6; ++r) EXPECT_EQ(Weights[r], c.weights[r - 1]) << c.name << r;
    EXPECT_EQ(ScriptedConsole::CurrentText(), c.screen) << c.name;
    EXPECT_FALSE(WeightsFile.IsOpen()) << c.name;
  }
}

TEST_F(WeightsTest, MissingFileRingsAndTellsToRunOptionW) {
  LoadWeights();
  EXPECT_FALSE(KeepRunning);
  // The bell character is counted here and does not show up in the screen text.
  EXPECT_EQ(console_.Bells(), 1);
  EXPECT_EQ(ScriptedConsole::CurrentText(),
            "  Unable to open the file containing round weights.\n"
            "  You must go through the weights option before using this option.");
}

TEST_F(WeightsTest, WordThatIsNotANumberIsAFatalReadError) {
  WriteFileBytes("WEIGHTS.DAT", "1\r\n2\r\n\r\nthree\r\n");
  try {
    LoadWeights();
    // Reached only if nothing was thrown; without it the test would pass silently.
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Message(), "Runtime error 106 at WEIGHTS.DAT line 4.");
  }
}

}  // namespace

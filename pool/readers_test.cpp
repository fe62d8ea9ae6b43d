// The pool's file readers on their own: every outcome as a value, with the
// file, line and code a user needs.
#include <filesystem>

#include "platform/errors.h"
#include "pool/game_results.h"
#include "pool/results.h"
#include "pool/weights.h"
#include "tests/pools.h"

namespace {

using Status = RoundFileRead::Status;

class PoolReadersTest : public PoolTest {};

// Team s is named T followed by s, so a name tells its line in the field file and, two teams to a
// game, its game in round 1: T9 and T10 meet in game 5.
std::vector<std::string> FieldLines() {
  std::vector<std::string> lines;
  for (int s = 1; s <= kFieldSize; ++s) lines.push_back("T" + IntText(s));
  return lines;
}

TEST_F(PoolReadersTest, RoundFiles) {
  std::array<TeamName, kFieldSize + 1> field;
  for (int s = 1; s <= kFieldSize; ++s) field[s] = "T" + IntText(s);
  std::vector<std::string> winners;
  // Game g is T(2g-1) against T(2g), and the even one wins: game 5 goes to T10.
  for (int g = 1; g <= 32; ++g) winners.push_back("T" + IntText(2 * g));
  std::vector<std::string> inconsistent = winners;
  inconsistent[4] = "T1";  // game 5 is T9 against T10
  std::vector<std::string> quoted = winners;
  quoted[0] = "\"T2\"";
  struct Case {
    const char* what;
    std::string bytes;  // empty: no file
    Status status;
    // The winner that does not fit counts as read, so the inconsistent row expects 5 and not 4.
    int games_read;
  } cases[] = {
      {"missing", "", Status::kMissing, 0},
      {"complete", CrLfLines(winners), Status::kComplete, 32},
      {"quotes stripped", CrLfLines(quoted), Status::kComplete, 32},
      {"short", CrLfLines({winners.begin(), winners.begin() + 20}), Status::kShort, 20},
      {"inconsistent", CrLfLines(inconsistent), Status::kInconsistent, 5},
      {"empty", "\x1a", Status::kShort, 0},
  };
  for (const Case& c : cases) {
    // Removed first so that the missing case finds no file. The empty case writes a lone Ctrl-Z,
    // since an empty string in the table means no file at all.
    std::filesystem::remove("ROUND1.DAT");
    if (!c.bytes.empty()) WriteFileBytes("ROUND1.DAT", c.bytes);
    RoundFileRead read = ReadRoundFile("", 1, field);
    EXPECT_EQ(read.status, c.status) << c.what;
    EXPECT_EQ(read.games_read, c.games_read) << c.what;
    if (c.games_read > 0) {
      EXPECT_EQ(read.teams[1].str(), "T2") << c.what;
    }
  }
  // Written again, as the loop ended on another file. first and second are the pair that could
  // have won game 5, while teams[5] keeps the name that was read.
  WriteFileBytes("ROUND1.DAT", CrLfLines(inconsistent));
  RoundFileRead read = ReadRoundFile("", 1, field);
  EXPECT_EQ(read.first.str(), "T9");
  EXPECT_EQ(read.second.str(), "T10");
  EXPECT_EQ(read.teams[5].str(), "T1");
}

TEST_F(PoolReadersTest, WholePoolInAnotherDirectory) {
  std::filesystem::create_directory("pool");
  WriteFileBytes("pool/FIELD.DAT", CrLfLines(FieldLines()));
  std::vector<std::string> winners;
  // Here the odd team wins, so game 32 goes to T63.
  for (int g = 1; g <= 32; ++g) winners.push_back("T" + IntText(2 * g - 1));
  WriteFileBytes("pool/ROUND1.DAT", CrLfLines(winners));
  PoolResults pool = ReadPoolResults("pool");
  EXPECT_EQ(pool.through_round, 1);
  EXPECT_FALSE(pool.failure);
  EXPECT_EQ(pool.results[1][32].str(), "T63");
  // A round 3 file without round 2: read against the empty round 2, so its
  // first winner does not fit, as at the console's start-up.
  WriteFileBytes("pool/ROUND3.DAT", CrLfLines({"T1"}));
  pool = ReadPoolResults("pool");
  EXPECT_EQ(pool.through_round, 3);
  // Stops the test if there is no failure, because the optional is dereferenced below.
  ASSERT_TRUE(pool.failure);
  EXPECT_EQ(pool.failure_round, 3);
  EXPECT_EQ(pool.failure->status, Status::kInconsistent);
  EXPECT_EQ(ReadPoolResults("nowhere").through_round, -1);
}

TEST_F(PoolReadersTest, Weights) {
  using W = WeightsRead::Status;
  struct Case {
    const char* what;
    std::string bytes;  // empty: no file
    W status;
    int count;
    std::string location;
  } cases[] = {
      {"missing", "", W::kMissing, 0, ""},
      {"complete", CrLfLines({"1", "2", "3", "4", "5", "6"}), W::kComplete, 6, ""},
      {"blank lines and words after", "\r\n 1 x\r\n\r\n2\r\n3\r\n4\r\n5\r\n-6\r\n", W::kComplete, 6,
       ""},
      {"short", CrLfLines({"1", "2"}), W::kShort, 2, ""},
      {"not a number", CrLfLines({"1", "2", "three"}), W::kIoFailure, 2, "pool/WEIGHTS.DAT line 3"},
  };
  std::filesystem::create_directory("pool");
  for (const Case& c : cases) {
    std::filesystem::remove("pool/WEIGHTS.DAT");
    if (!c.bytes.empty()) WriteFileBytes("pool/WEIGHTS.DAT", c.bytes);
    WeightsRead read = ReadWeights("pool");
    EXPECT_EQ(read.status, c.status) << c.what;
    EXPECT_EQ(read.count, c.count) << c.what;
    if (c.status == W::kIoFailure) {
      EXPECT_EQ(read.io.code, kInvalidNumericFormat) << c.what;
      EXPECT_EQ(read.io.location, c.location) << c.what;
    }
  }
  WriteFileBytes("pool/WEIGHTS.DAT", "\r\n 1 x\r\n\r\n2\r\n3\r\n4\r\n5\r\n-6\r\n");
  EXPECT_EQ(ReadWeights("pool").weights, (RoundWeights{0, 1, 2, 3, 4, 5, -6}));
}

TEST_F(PoolReadersTest, SynonymsAndGameResults) {
  EXPECT_TRUE(ReadSynonyms("").words.empty());
  std::vector<std::string> words;
  // 300 words of 34 characters each exceed both limits checked below: 256 words are kept, cut to
  // 24 characters.
  for (int i = 0; i < 300; ++i) words.push_back("beat" + std::string(30, 'x'));
  WriteFileBytes("SYNONYMS.DAT", CrLfLines(words));
  SynonymsRead read = ReadSynonyms("");
  ASSERT_EQ(read.words.size(), 256u);
  EXPECT_EQ(read.words[0].size(), 24u);

  Bracket results = NumberedField();
  // True lets the first team of a pair win, so odd games go to the first and even games to the
  // second. In round 5 the losers are therefore results[4][2] and results[4][3].
  PlayOut(results, [](int, int game) { return game % 2 == 1; });
  StringSink sink;
  WriteRoundReport(results, 5, {}, [](int) { return 0; }, sink);
  EXPECT_EQ(sink.text, "\r\n  In round 5 ...\r\n\r\n  " + results[5][1].str() + " defeated " +
                           results[4][2].str() + "\r\n  " + results[5][2].str() + " defeated " +
                           results[4][3].str() + "\r\n");
  std::vector<GameResult> games = RoundResults(results, 1);
  ASSERT_EQ(games.size(), 32u);
  // games counts from 0, so games[1] is game 2, where T4 wins as the second of its pair.
  EXPECT_EQ(games[1].winner.str(), "T4");
  EXPECT_EQ(games[1].loser.str(), "T3");
}

// Every reader's failure goes through CatchIoFailure: a runtime error comes
// back as a value, an interruption still ends the program.
TEST(CatchIoFailureTest, AnIoErrorBecomesItsValueAndAnInterruptionGoesOn) {
  EXPECT_FALSE(CatchIoFailure([] {}));
  const std::optional<IoFailure> failure =
      CatchIoFailure([] { throw RuntimeError::Io(kReadError, "FIELD.DAT line 2"); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code, kReadError);
  EXPECT_EQ(failure->location, "FIELD.DAT line 2");
  // Both errors have the type RuntimeError, so it is the kind of error, not its type, that decides
  // whether it becomes a value or goes on.
  EXPECT_THROW(CatchIoFailure([] { throw RuntimeError::Interrupted(2); }), RuntimeError);
}

}  // namespace

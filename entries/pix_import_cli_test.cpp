// Option F and tournix-pool entry import are one import: on the same pool
// they leave the same TOURNIX.DAT, byte for byte, and the same files.
#include <filesystem>
#include <map>

#include "entries/entries.h"
#include "pool/pix_waiting.h"
#include "pool/pool_write.h"
#include "tests/entries_test_util.h"

namespace {

class PixImportCliTest : public PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    LoadTestField();
  }
};

TEST_F(PixImportCliTest, TheCommandAppendsTheBytesOptionFAppends) {
  auto alternate = [](int, int g) { return g % 2 == 1 ? 1 : 2; };
  const std::vector<std::string> pat = EntryLines("Pat [141]", BracketFor(AlwaysFirst));
  const std::vector<std::string> kim = EntryLines("Kim Lee", BracketFor(AlwaysSecond));
  const std::vector<std::string> lou = EntryLines("Lou Ray [99]", BracketFor(alternate));
  std::vector<std::string> wrong = lou;
  wrong[40] = wrong[1];
  std::string lf;
  for (const std::string& line : kim) lf += line + "\n";
  // A picks file whose last line lacks its end, which both repair alike.
  std::string picks = CrLfLines(pat);
  picks.resize(picks.size() - 2);
  const struct {
    std::string name;
    Snapshot files;
  } pools[] = {
      {"a batch with its repair",
       {{"FIELD.DAT", ReadFileBytes("FIELD.DAT")},
        {"TOURNIX.DAT", picks},
        {"20000000.PIX", CrLfLines(lou)},
        {"10000000.PIX", lf},                // LF line ends: the entry gets CR LF
        {"15000000.PIX", CrLfLines(wrong)},  // screwed up: stays
        {"16000000.PIX", ""},
        {"17000000.PIX.IMPORTING", CrLfLines(pat)}}},  // left by an import cut short
      {"a batch cut short, finished first",
       {{"FIELD.DAT", ReadFileBytes("FIELD.DAT")},
        {"TOURNIX.DAT", CrLfLines(pat) + CrLfLines(kim).substr(0, 300)},
        {"10000000.PIX.IMPORTING", CrLfLines(kim)},
        {"PIXBATCH.JNL",
         JournalText(
             PixJournal{static_cast<long long>(CrLfLines(pat).size()),
                        {{"10000000.PIX.IMPORTING", static_cast<long long>(CrLfLines(pat).size()),
                          static_cast<long long>(CrLfLines(kim).size())}}})},
        {"20000000.PIX", CrLfLines(lou)}}},
  };
  for (const auto& pool : pools) {
    SCOPED_TRACE(pool.name);
    Restore(pool.files);
    {
      ScriptedConsole console("");
      ImportPixFiles();
    }
    const Snapshot by_option_f = TakeSnapshot();
    Restore(pool.files);
    {
      const PoolWrite held("");
      ASSERT_FALSE(held.Busy());
      const PixImportOutcome outcome = ImportWaitingPixFiles(held, Results, true);
      EXPECT_FALSE(outcome.failure);
    }
    const Snapshot by_command = TakeSnapshot();
    EXPECT_EQ(by_command, by_option_f);
    EXPECT_NE(by_command.at("TOURNIX.DAT"), pool.files.at("TOURNIX.DAT"));
  }
  // The first pool in full: the entries in name order, each once, the
  // refused files left as they were.
  Restore(pools[0].files);
  {
    const PoolWrite held("");
    ImportWaitingPixFiles(held, Results, true);
  }
  const Snapshot after = TakeSnapshot();
  EXPECT_EQ(after.at("TOURNIX.DAT"),
            CrLfLines(pat) + CrLfLines(kim) + CrLfLines(pat) + CrLfLines(lou));
  std::vector<std::string> names;
  for (const auto& [name, bytes] : after) names.push_back(name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"15000000.PIX", "16000000.PIX", "FIELD.DAT", "TOURNIX.DAT"}));
}

}  // namespace

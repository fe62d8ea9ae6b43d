#include "web/pix_file.h"

#include <filesystem>
#include <set>

#include "entries/entries_test_util.h"
#include "web/entry_form.h"
#include "web/web_test_util.h"

namespace web {
namespace {

class PixFileTest : public PoolTest {};

std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename());
  return names;
}

// The same name, tiebreaker and picks through option C on the console and
// through the web form give the same bytes under the same name.
TEST_F(PixFileTest, SameFileAsOptionC) {
  LoadTestField();
  const TimeOfDay t{9, 5, 7, 30};
  SetClockForTesting([t] { return t; });
  ResetScreen(kWhiteOnRed);
  ScriptedConsole console("Zoë O'Brien & <Co>\n141\n " + BracketKeys(AlwaysSecond) + "y\n");
  CreatePixFile();
  SetClockForTesting(nullptr);
  const std::string option_c = ReadFileBytes("09050730.PIX");

  std::filesystem::create_directory("web");
  PickCheck picks = CheckPicks(BracketValues(false), kRounds);
  ASSERT_TRUE(picks.errors.empty());
  const std::string bytes =
      PixBytes(PlayerLine("Zoë O'Brien & <Co>", "141"), PickNames(picks.bracket, Field2023()));
  PlaceResult placed = PlaceNewPixFile("web", bytes, t);
  ASSERT_EQ(placed.error, "");
  EXPECT_EQ(placed.name, "09050730.PIX");
  EXPECT_EQ(ReadFileBytes("web/09050730.PIX"), option_c);
  EXPECT_EQ(Names("web"), std::set<std::string>{"09050730.PIX"});
}

TEST_F(PixFileTest, TakenNamesInAnyCaseAreSkippedAndNothingIsReplaced) {
  WriteFileBytes("09050730.pix", "keep\r\n");
  WriteFileBytes("09050731.PIX", "keep too\r\n");
  PlaceResult a = PlaceNewPixFile(".", "a\r\n", {9, 5, 7, 30});
  PlaceResult b = PlaceNewPixFile(".", "b\r\n", {23, 59, 59, 99});
  PlaceResult c = PlaceNewPixFile(".", "c\r\n", {23, 59, 59, 99});
  EXPECT_EQ(a.name, "09050732.PIX");
  EXPECT_EQ(b.name, "23595999.PIX");
  EXPECT_EQ(c.name, "00000000.PIX");
  EXPECT_EQ(ReadFileBytes("09050730.pix"), "keep\r\n");
  EXPECT_EQ(ReadFileBytes("09050731.PIX"), "keep too\r\n");
  EXPECT_EQ(ReadFileBytes("09050732.PIX"), "a\r\n");
  EXPECT_EQ(Names(".").size(), 5u) << "no temporary file stays";
}

TEST_F(PixFileTest, ReplacingTakesANewNameAndFailsOnceImported) {
  PlaceResult first = PlaceNewPixFile(".", "old\r\n", {10, 0, 0, 0});
  PlaceResult second = ReplacePixFile(".", first.name, "new\r\n", {10, 0, 0, 0});
  ASSERT_EQ(second.error, "");
  EXPECT_EQ(second.name, "10000001.PIX");
  EXPECT_EQ(Names("."), std::set<std::string>{"10000001.PIX"});
  EXPECT_EQ(ReadFileBytes("10000001.PIX"), "new\r\n");

  std::remove("10000001.PIX");  // option F took it
  EXPECT_EQ(ReplacePixFile(".", "10000001.PIX", "newer\r\n", {10, 0, 0, 0}).error, "imported");
  EXPECT_TRUE(Names(".").empty());
  EXPECT_NE(ReplacePixFile(".", "../x.PIX", "x", {10, 0, 0, 0}).error, "");
}

}  // namespace
}  // namespace web

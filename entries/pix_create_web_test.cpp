// The web form's .PIX file beside option C's, byte for byte.
#include <filesystem>
#include <set>

#include "tests/entries_test_util.h"
#include "tests/web_test_util.h"
#include "web/entry_form.h"
#include "web/pix_file.h"

namespace web {
namespace {

class PixCreateWebTest : public PoolTest {};

std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename());
  return names;
}

// The same name, tiebreaker and picks through option C on the console and
// through the web form give the same bytes under the same name.
TEST_F(PixCreateWebTest, WebFormMakesTheFileOptionCMakes) {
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

}  // namespace
}  // namespace web

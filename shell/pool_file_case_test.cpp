// Pool files copied from another system arrive in any letter case: tournix
// finds them, reads and rewrites each under its own spelling and gives a new
// file the standard one; two spellings of one file end the program.
#include <filesystem>
#include <map>

#include "platform/screen.h"
#include "tests/test_util.h"

namespace {

// Reads the whole working directory, so a file left behind or lost shows up in a comparison as
// well as changed bytes. The map sorts by name, which matters because directory iteration has no
// fixed order.
std::map<std::string, std::string> PoolContents() {
  std::map<std::string, std::string> contents;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    contents[entry.path().filename()] = ReadFileBytes(entry.path().filename());
  return contents;
}

class PoolFileCaseTest : public PoolTest {
 protected:
  // The demo pool, each file under the name given; then the run of `keys`.
  std::vector<std::string> Run(const std::map<std::string, std::string>& names,
                               const std::string& keys) {
    // A second run in one test must not see what the first wrote, such as ROUND3.DAT.
    for (const auto& entry : std::filesystem::directory_iterator("."))
      std::filesystem::remove_all(entry.path());
    for (const auto& [demo, name] : names) CopyFromSource("demo/" + demo, name);
    ResetProgramState();
    ResetScreen(kWhiteOnRed);
    ScriptedConsole console(keys);
    ProgramOutcome outcome = RunProgram();
    EXPECT_EQ(outcome.exit_status, 0);
    // Together with the exit status this pins the script's length: a script that runs out ends in
    // runtime error 100, one that is too long leaves keys over.
    EXPECT_EQ(console.KeysLeft(), 0u);
    std::vector<std::string> screens;
    for (size_t i = 0; i < console.Snapshots().size(); ++i) screens.push_back(console.TextAt(i));
    return screens;
  }
};

// Weights (W), round 3 (R), an import (F) and the standings (P): the same
// screens whatever the names' case, each file changed under its own name.
TEST_F(PoolFileCaseTest, FilesInAnyCaseAreFoundAndKeepTheirSpelling) {
  // Six weights follow w, eight winners follow r (round 3 has eight games), and the line end after
  // p answers the destination prompt with nothing. Each space ends the pause after an option.
  const std::string keys = "w1\n2\n3\n4\n5\n6\n r11111111 f p\n {ESC}";
  const char* const kDemo[] = {"FIELD.DAT",   "ROUND1.DAT",   "ROUND2.DAT",  "WEIGHTS.DAT",
                               "TOURNIX.DAT", "SYNONYMS.DAT", "19451002.PIX"};
  std::map<std::string, std::string> standard, copied;
  // Paired with kDemo by index, so both lists need the same order and length.
  const char* const kCopied[] = {"field.dat",   "round1.dat",   "Round2.Dat",  "weights.dat",
                                 "tournix.DAT", "synonyms.dat", "19451002.pix"};
  for (size_t i = 0; i < std::size(kDemo); ++i) {
    standard[kDemo[i]] = kDemo[i];
    copied[kDemo[i]] = kCopied[i];
  }
  const std::vector<std::string> expected = Run(standard, keys);
  // Taken before the second run, which empties the directory.
  const std::map<std::string, std::string> expected_files = PoolContents();
  ASSERT_EQ(expected_files.count("ROUND3.DAT"), 1u);
  ASSERT_EQ(expected_files.count("19451002.PIX"), 0u) << "the import deletes the file";

  // Option F names the file as it is spelt.
  std::vector<std::string> screens = Run(copied, keys);
  for (std::string& screen : screens) {
    // Both spellings are 12 characters long, so the layout stays as it was. Only the first
    // occurrence on a screen is replaced.
    if (size_t at = screen.find("19451002.pix"); at != std::string::npos)
      screen.replace(at, 12, "19451002.PIX");
  }
  EXPECT_TRUE(screens == expected);
  std::map<std::string, std::string> renamed;
  for (const auto& [name, bytes] : PoolContents()) {
    auto spelt = std::find(std::begin(kCopied), std::end(kCopied), name);
    // Turns weights.dat back into WEIGHTS.DAT and leaves other names, such as ROUND3.DAT, alone.
    // Had the program written WEIGHTS.DAT beside weights.dat, both would land on one key and the
    // lower-case file, sorted later, would win with its old bytes.
    renamed[spelt == std::end(kCopied) ? name : kDemo[spelt - std::begin(kCopied)]] = bytes;
  }
  EXPECT_EQ(renamed, expected_files);
  EXPECT_EQ(PoolContents().count("ROUND3.DAT"), 1u) << "a new file has the standard spelling";
}

TEST_F(PoolFileCaseTest, TwoSpellingsOfOneFileEndTheProgramNamingBoth) {
  struct Case {
    std::string demo, first, second;
  };
  const Case cases[] = {
      {"FIELD.DAT", "FIELD.DAT", "field.dat"},
      {"TOURNIX.DAT", "TOURNIX.DAT", "tournix.dat"},
      {"19451002.PIX", "19451002.PIX", "19451002.pix"},
  };
  for (const Case& c : cases) {
    for (const auto& entry : std::filesystem::directory_iterator("."))
      std::filesystem::remove_all(entry.path());
    for (const char* name : {"FIELD.DAT", "ROUND1.DAT", "TOURNIX.DAT", "19451002.PIX"})
      CopyFromSource(std::string("demo/") + name, name);
    // Needs a file system that tells letter case apart; elsewhere this copy would overwrite the
    // first file and there would be no clash.
    CopyFromSource("demo/" + c.demo, c.second);
    // Includes both spellings, so the last check shows that the run neither changed, removed nor
    // added a file.
    const std::map<std::string, std::string> before = PoolContents();
    ResetProgramState();
    ResetScreen(kWhiteOnRed);
    ScriptedConsole console("x");
    ProgramOutcome outcome = RunProgram();
    EXPECT_EQ(outcome.exit_status, 0) << c.second;
    EXPECT_EQ(console.KeysLeft(), 0u) << c.second;
    // The one key answers the pause under the message. A menu would have asked for another key and
    // added a second snapshot.
    ASSERT_EQ(console.Snapshots().size(), 1u) << c.second;
    EXPECT_EQ(console.TextAt(0), "\n  " + c.first + " and " + c.second +
                                     " are one pool file in two spellings.\n"
                                     "  Rename or remove one of them, then start tournix again.\n"
                                     "\n"
                                     "  Hit any key to continue ...")
        << c.second;
    // Blank rows are dropped, so the five screen rows become three. They are repeated because the
    // run did not end with ESC at the menu, though the exit status is still 0.
    EXPECT_EQ(outcome.message_rows,
              (std::vector<std::string>{
                  "  " + c.first + " and " + c.second + " are one pool file in two spellings.",
                  "  Rename or remove one of them, then start tournix again.",
                  "  Hit any key to continue ..."}))
        << c.second;
    EXPECT_EQ(PoolContents(), before) << c.second;
  }
}

}  // namespace

// A directory where the pool expects a file, or named as a report's
// destination: each option treats it as a file it cannot open, with the
// message it gives for that, and no file of the pool changes.
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "platform/screen.h"
#include "tests/test_util.h"

namespace {

// Every name in the pool directory with its bytes ("<directory>" for one).
std::map<std::string, std::string> PoolContents() {
  std::map<std::string, std::string> contents;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    std::string name = entry.path().filename();
    contents[name] = entry.is_directory() ? "<directory>" : ReadFileBytes(name);
  }
  return contents;
}

bool Showed(const ScriptedConsole& console, const ProgramOutcome& outcome, const std::string& row) {
  for (size_t i = 0; i < console.Snapshots().size(); ++i) {
    if (console.TextAt(i).find(row) != std::string::npos) return true;
  }
  for (const std::string& r : outcome.message_rows) {
    if (r == row) return true;
  }
  return false;
}

class DirectoryNamesTest : public PoolTest {};

TEST_F(DirectoryNamesTest, IsAFileThatCannotBeOpenedAndChangesNothing) {
  struct Case {
    const char* directory;  // the name that is a directory
    std::string keys;       // from the first menu on
    std::string row;        // what the run shows
  };
  const Case cases[] = {
      // Option I asks to create the file, which is there, and ends.
      {"TOURNIX.DAT", "iy\n {ESC}", "  The picks file - TOURNIX.DAT - could not be opened."},
      {"TOURNIX.DAT", "fy\n", "Could not create a new picks file"},
      {"TOURNIX.DAT", "p", "  Not able to open file containing picks."},
      {"TOURNIX.DAT", "a\n {ESC}", "  Unable to open file TOURNIX.DAT due to error 5"},
      {"WEIGHTS.DAT", "w", "  Unable to open file WEIGHTS.DAT due to error 5"},
      {"WEIGHTS.DAT", "p", "  Unable to open the file containing round weights."},
      {"STANDINGS.TXT", "pSTANDINGS.TXT\n\n {ESC}",
       "  Unable to open file STANDINGS.TXT due to error 5"},
      {"X.PIX", "f  {ESC}", "  Skipping PIX file X.PIX - could not open for read"},
  };
  for (const Case& c : cases) {
    for (const auto& entry : std::filesystem::directory_iterator("."))
      std::filesystem::remove_all(entry.path());
    for (const char* name :
         {"FIELD.DAT", "ROUND1.DAT", "ROUND2.DAT", "WEIGHTS.DAT", "TOURNIX.DAT", "SYNONYMS.DAT"}) {
      CopyFromSource(std::string("demo/") + name, name);
    }
    if (std::string(c.directory) != "X.PIX") CopyFromSource("demo/19451002.PIX", "19451002.PIX");
    std::filesystem::remove(c.directory);
    mkdir(c.directory, 0755);
    const std::map<std::string, std::string> before = PoolContents();
    ResetProgramState();
    ResetScreen(kWhiteOnRed);
    ScriptedConsole console(c.keys);
    ProgramOutcome outcome = RunProgram();
    EXPECT_EQ(outcome.exit_status, 0) << c.directory << " " << c.keys;
    EXPECT_EQ(console.KeysLeft(), 0u) << c.directory << " " << c.keys;
    EXPECT_TRUE(Showed(console, outcome, c.row)) << c.directory << " " << c.keys;
    EXPECT_TRUE(PoolContents() == before) << c.directory << " " << c.keys;
  }
}

}  // namespace

// The lookup of the pool's files in any letter case, in a pool directory
// given by name.
#include "pool/pool_files.h"

#include <filesystem>

#include "pool/pix.h"
#include "tests/test_util.h"

namespace {

class PoolFilesTest : public PoolTest {};

// Cases with two spellings need a file system that tells letter case apart; elsewhere the second
// write would land in the first file.
TEST_F(PoolFilesTest, FindPoolFileInAnyCase) {
  struct Case {
    std::vector<std::string> names;  // in the pool directory "p"
    std::string wanted, path, second;
  };
  // ROUND1.DAT.BAK must not be taken for a pool file. In the last case neither spelling is the
  // standard one, and Field.Dat wins because 'F' sorts before 'f'.
  const Case cases[] = {
      {{}, "FIELD.DAT", "p/FIELD.DAT", ""},
      {{"FIELD.DAT"}, "FIELD.DAT", "p/FIELD.DAT", ""},
      {{"field.dat", "ROUND1.DAT.BAK"}, "FIELD.DAT", "p/field.dat", ""},
      {{"Round3.Dat"}, "ROUND3.DAT", "p/Round3.Dat", ""},
      {{"12345678.pix"}, "12345678.PIX", "p/12345678.pix", ""},
      {{"field.dat", "FIELD.DAT"}, "FIELD.DAT", "p/FIELD.DAT", "field.dat"},
      {{"field.dat", "Field.Dat"}, "FIELD.DAT", "p/Field.Dat", "field.dat"},
  };
  for (const Case& c : cases) {
    // Each case starts with an empty directory, or a spelling left by an earlier one would be
    // found too.
    std::filesystem::remove_all("p");
    std::filesystem::create_directory("p");
    for (const std::string& name : c.names) WriteFileBytes("p/" + name, "x\r\n");
    const PoolFileLookup lookup = FindPoolFile("p", c.wanted);
    EXPECT_EQ(lookup.path, c.path) << c.wanted;
    EXPECT_EQ(lookup.second, c.second) << c.wanted;
    EXPECT_EQ(PoolFilePath("p", c.wanted), c.path) << c.wanted;
  }
}

TEST_F(PoolFilesTest, SpellingClashNamesBothFiles) {
  using Clash = std::optional<std::pair<std::string, std::string>>;
  struct Case {
    std::vector<std::string> names;
    Clash clash;
  };
  // notes.txt in two spellings is no clash, since it is no pool data file. With two clashes
  // present, the TOURNIX.DAT pair is expected because it comes before WEIGHTS.DAT.
  const Case cases[] = {
      {{"FIELD.DAT", "round1.dat", "notes.txt", "NOTES.TXT"}, std::nullopt},
      {{"FIELD.DAT", "field.dat"}, Clash{{"FIELD.DAT", "field.dat"}}},
      {{"tournix.dat", "TOURNIX.DAT", "Weights.dat", "WEIGHTS.DAT"},
       Clash{{"TOURNIX.DAT", "tournix.dat"}}},
      {{"1234.pix", "1234.PIX", "5678.PIX"}, Clash{{"1234.PIX", "1234.pix"}}},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all("p");
    std::filesystem::create_directory("p");
    for (const std::string& name : c.names) WriteFileBytes("p/" + name, "x\r\n");
    EXPECT_EQ(FindSpellingClash("p"), c.clash) << c.names[0];
  }
}

// A .PIX name is taken in any letter case, so no second spelling is made.
TEST_F(PoolFilesTest, FreePixNameSkipsATakenNameInAnyCase) {
  std::filesystem::create_directory("p");
  WriteFileBytes("p/09050730.pix", "x\r\n");
  // 09050730 is taken, though only as lower-case .pix, so the number goes up by one to 09050731.
  EXPECT_EQ(FreePixFileName("p", {9, 5, 7, 30}), "09050731.PIX");
}

}  // namespace

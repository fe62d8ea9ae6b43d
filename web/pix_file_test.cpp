/*
 * Places and replaces real files in the current directory, at fixed times of day so that each new
 * name is known beforehand. Returned names and errors are checked against the directory's listing
 * and the files' bytes. Two tests also set the sync observer, one to record the order of syncs and
 * one to make a rival file in the middle of a placement; both take it off before their first
 * assertion.
 */
#include "web/pix_file.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "platform/durable.h"
#include "tests/web_test_util.h"
#include "web/entry_form.h"

namespace web {
namespace {

class PixFileTest : public PoolTest {};

// Hidden files are listed too, so a temporary file left behind shows up in the checks.
std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename());
  return names;
}

TEST_F(PixFileTest, TakenNamesInAnyCaseAreSkippedAndNothingIsReplaced) {
  WriteFileBytes("09050730.pix", "keep\r\n");
  WriteFileBytes("09050731.PIX", "keep too\r\n");
  // 9:05:07.30 gives 09050730, taken in lower case; 09050731 is taken as well, so the file gets
  // 09050732.
  PlaceResult a = PlaceNewPixFile(".", "a\r\n", {9, 5, 7, 30});
  PlaceResult b = PlaceNewPixFile(".", "b\r\n", {23, 59, 59, 99});
  // The last hundredth of the day now belongs to `b`, so the search wraps round to midnight,
  // 00000000.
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
  // The old file's name counts as taken although the same change removes it, so the same time
  // gives the next hundredth.
  PlaceResult second = ReplacePixFile(".", first.name, "new\r\n", {10, 0, 0, 0});
  ASSERT_EQ(second.error, "");
  EXPECT_EQ(second.name, "10000001.PIX");
  EXPECT_EQ(Names("."), std::set<std::string>{"10000001.PIX"});
  EXPECT_EQ(ReadFileBytes("10000001.PIX"), "new\r\n");

  std::remove("10000001.PIX");  // option F took it
  EXPECT_EQ(ReplacePixFile(".", "10000001.PIX", "newer\r\n", {10, 0, 0, 0}).error, "imported");
  EXPECT_TRUE(Names(".").empty());
  // Refused by the name's form alone, before the lock is taken or a path is built.
  EXPECT_NE(ReplacePixFile(".", "../x.PIX", "x", {10, 0, 0, 0}).error, "");
}

TEST_F(PixFileTest, TheFileIsSyncedBeforeItIsInPlaceAndTheDirectoryAfter) {
  // Each sync as the seam hears it, and whether the .PIX was there by then.
  std::vector<std::string> syncs;
  SetSyncObserverForTesting([&](SyncKind kind, const std::string& name) {
    const bool placed = std::filesystem::exists("10000000.PIX");
    // A search within the name, so that a temporary name holding the final one counts too.
    const bool pix = name.find("10000000.PIX") != std::string::npos;
    syncs.push_back(std::string(kind == SyncKind::kFile ? "file " : "dir ") +
                    (pix                       ? "pix"
                     : kind == SyncKind::kFile ? "other"
                                               : name) +
                    (placed ? " placed" : ""));
  });
  PlaceResult result = PlaceNewPixFile(".", "a\r\n", {10, 0, 0, 0});
  SetSyncObserverForTesting(nullptr);
  ASSERT_EQ(result.error, "");
  // An exact match: "file pix" without " placed" is a content sync heard while the final name did
  // not exist yet.
  const auto pix = std::find(syncs.begin(), syncs.end(), "file pix");
  const auto placed_dir = std::find(syncs.begin(), syncs.end(), "dir . placed");
  ASSERT_NE(pix, syncs.end()) << "the content is synced before it is in place";
  ASSERT_NE(placed_dir, syncs.end()) << "the directory is synced once it is";
  EXPECT_LT(pix, placed_dir);
  EXPECT_EQ(syncs.back(), "dir . placed");
}

TEST_F(PixFileTest, ANameTakenAfterTheListingIsNeverReplaced) {
  // Another program makes the file of the first free name while ours is
  // written aside, after the names were listed.
  SetSyncObserverForTesting([](SyncKind kind, const std::string&) {
    // The commit then finds the name in use, and the placement goes on to the next hundredth.
    if (kind == SyncKind::kFile) WriteFileBytes("10000000.PIX", "theirs\r\n");
  });
  PlaceResult result = PlaceNewPixFile(".", "ours\r\n", {10, 0, 0, 0});
  SetSyncObserverForTesting(nullptr);
  ASSERT_EQ(result.error, "");
  EXPECT_EQ(result.name, "10000001.PIX");
  EXPECT_EQ(ReadFileBytes("10000000.PIX"), "theirs\r\n");
  EXPECT_EQ(ReadFileBytes("10000001.PIX"), "ours\r\n");
  EXPECT_EQ(Names(".").size(), 2u) << "no temporary file stays";
}

}  // namespace
}  // namespace web

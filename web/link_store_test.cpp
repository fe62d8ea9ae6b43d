#include "web/link_store.h"

#include <filesystem>

#include "pool/pix_waiting.h"
#include "pool/pool_write.h"
#include "tests/pools.h"

namespace web {
namespace {

const TimeOfDay kAt{10, 0, 0, 0};

class LinkStoreTest : public PoolTest {
 protected:
  static std::vector<std::string> Waiting() {
    std::vector<std::string> names;
    for (const WaitingPix& file : ListWaitingPixFiles(".")) names.push_back(file.OnDisk());
    return names;
  }
};

// Option F takes Alice's file and frees its name; the server gives the name
// to Bob's bracket. Alice's link knows its file by identity and bytes: it
// says her bracket was added, and Bob's stays.
TEST_F(LinkStoreTest, ALinkWhoseFileOptionFTookLeavesTheNextBracketOfItsNameAlone) {
  LinkStore store(".");
  const std::string alice = NewToken(), bob = NewToken();
  const PlaceResult first = store.Send(alice, "Alice [140]\r\n", 5, kAt);
  ASSERT_EQ(first.error, "");
  std::filesystem::remove(first.name);  // option F added it and removed it
  EXPECT_FALSE(LinkedBytes(".", *store.Find(alice)));
  const PlaceResult second = store.Send(bob, "Bob [150]\r\n", 3, kAt);
  ASSERT_EQ(second.name, first.name) << "the name came back";

  EXPECT_FALSE(LinkedBytes(".", *store.Find(alice))) << "Alice's link does not see Bob's file";
  EXPECT_EQ(store.Send(alice, "Alice [141]\r\n", 5, kAt).error, "imported");
  EXPECT_EQ(Waiting(), std::vector<std::string>{second.name});
  EXPECT_EQ(ReadFileBytes(second.name), "Bob [150]\r\n");
  EXPECT_EQ(LinkedBytes(".", *store.Find(bob)), "Bob [150]\r\n");

  // Bob's replacement: a new name, the old file gone, his link on the new one.
  const PlaceResult third = store.Send(bob, "Bob [151]\r\n", 3, kAt);
  ASSERT_EQ(third.error, "");
  EXPECT_NE(third.name, second.name);
  EXPECT_EQ(Waiting(), std::vector<std::string>{third.name});
  EXPECT_EQ(LinkedBytes(".", *store.Find(bob)), "Bob [151]\r\n");
  EXPECT_FALSE(store.Find(NewToken()));
}

// A replacement killed at each step of its change, then the next writer:
// exactly one bracket waits, the old or the new, and the link finds it.
TEST_F(LinkStoreTest, AKillDuringAReplacementLeavesExactlyOneBracket) {
  const std::string token = NewToken();
  const std::string before = "Pat [140]\r\n", after = "Pat [150]\r\n";
  int k = 0;
  for (;; ++k) {
    for (const auto& e : std::filesystem::directory_iterator("."))
      std::filesystem::remove(e.path());
    ASSERT_EQ(LinkStore(".").Send(token, before, 3, kAt).error, "");
    if (!RunKilledAtStep(k, [&] { LinkStore(".").Send(token, after, 3, kAt); })) break;
    { const PoolWrite next("."); }  // the next writer recovers the pool
    const std::vector<std::string> waiting = Waiting();
    ASSERT_EQ(waiting.size(), 1u) << "killed before step " << k;
    const std::string bytes = ReadFileBytes(waiting[0]);
    EXPECT_TRUE(bytes == before || bytes == after) << "killed before step " << k;
    EXPECT_EQ(LinkedBytes(".", *LinkStore(".").Find(token)), bytes) << "killed before step " << k;
  }
  EXPECT_GE(k, 20);
  EXPECT_EQ(ReadFileBytes(Waiting().at(0)), after);
}

// The links file read back as it was written; anything but a whole one, or
// a file name that leads out of the pool directory, is refused.
TEST_F(LinkStoreTest, TheLinksFileReadsBackAndRefusesWhatIsNotWhole) {
  PixLinks links;
  links[Sha256("a")] = PixLink{"10000000.PIX", {true, 1, 2, 3, 4}, Sha256("x"), 3};
  links[Sha256("b")] = PixLink{"10000001.PIX", {true, 5, 6, 7, 8}, Sha256("y"), 0};
  const std::string text = PixLinksText(links);
  EXPECT_EQ(ParsePixLinks(text), links);
  EXPECT_EQ(ParsePixLinks("TOURNIX PIX LINKS 1\r\n0\r\nEND\r\n"), PixLinks{});
  std::string outside = text;
  outside.replace(outside.find("10000000.PIX"), 12, "../00000.PIX");
  for (const std::string& bad :
       {text.substr(0, text.size() - 5), text + "x", outside, std::string("TOURNIX PIX LINKS 2"),
        text.substr(0, text.find("END")) + "more\r\nEND\r\n"})
    EXPECT_FALSE(ParsePixLinks(bad)) << bad;
}

}  // namespace
}  // namespace web

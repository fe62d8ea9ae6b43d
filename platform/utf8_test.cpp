#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8Test, CutsStopBeforeACharacterTheyWouldSplit) {
  struct Case {
    std::string_view text;
    size_t max, cut;
  };
  const Case kCases[] = {
      {"abc", 2, 2},
      {"abc", 9, 3},
      {"Caf\xc3\xa9", 4, 3},                // inside é
      {"Caf\xc3\xa9", 5, 5},                // after it
      {"a\xe2\x82\xac", 2, 1},              // inside €, after its first byte
      {"a\xe2\x82\xac", 3, 1},              // and after its second
      {"a\xf0\x9f\x98\x80z", 4, 1},         // inside a four-byte character
      {"a\x80\x80\x80\x80", 3, 3},          // bytes that are no character cut anywhere
      {"\xc3\xa9\xc3\xa9", 2, 2},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(Utf8CutLength(c.text, c.max), c.cut) << c.text << " " << c.max;
  }
}

TEST(Utf8Test, TheLastCharacterIsAWholeSequenceOrOneByte) {
  EXPECT_EQ(Utf8LastCharLength(""), 0u);
  EXPECT_EQ(Utf8LastCharLength("ab"), 1u);
  EXPECT_EQ(Utf8LastCharLength("Caf\xc3\xa9"), 2u);
  EXPECT_EQ(Utf8LastCharLength("\xe2\x82\xac"), 3u);
  EXPECT_EQ(Utf8LastCharLength("x\xf0\x9f\x98\x80"), 4u);
  EXPECT_EQ(Utf8LastCharLength("a\xa9"), 1u);   // a stray continuation byte
  EXPECT_EQ(Utf8LastCharLength("a\xc3"), 1u);   // a cut character
}

}  // namespace

#include "web/entry_form.h"

#include "tests/web_test_util.h"

namespace web {
namespace {

TEST(EntryFormTest, NameAndTiebreakerAsTheConsoleTakesThem) {
  struct Case {
    std::string name, tiebreaker;
    std::vector<std::string> fields;  // fields with an error
  };
  const Case cases[] = {
      {"Pat Jones", "141", {}},
      {"Pat Jones ", " 141 ", {}},
      {"Zoë O'Brien & <Co>", "0", {}},
      {std::string(126, 'n'), "32767", {}},
      {std::string(127, 'n'), "1", {"name"}},
      {std::string(125, 'n') + "\xC3\xA9", "1", {"name"}},  // 127 bytes
      {"", "141", {"name"}},
      {"   ", "141", {"name"}},
      {"Pat\tJones", "141", {"name"}},
      {"Pat\r\nJones", "141", {"name"}},
      {"Pat\x7FJones", "141", {"name"}},
      {"Pat \xC3(", "141", {"name"}},         // not UTF-8
      {"Pat \xED\xA0\x80", "141", {"name"}},  // a surrogate
      // Overlong forms: '/' in two, three and four bytes; U+07FF in three.
      {"Pat \xC0\xAF", "141", {"name"}},
      {"Pat \xE0\x80\xAF", "141", {"name"}},
      {"Pat \xF0\x80\x80\xAF", "141", {"name"}},
      {"Pat \xE0\x9F\xBF", "141", {"name"}},
      {"Pat \xF4\x90\x80\x80", "141", {"name"}},  // beyond U+10FFFF
      // The shortest forms at each length's lower end are text.
      {"Pat \xC2\xA0\xE0\xA0\x80\xF0\x90\x80\x80", "141", {}},
      {"Pat", "", {"tiebreaker"}},
      {"Pat", "14.5", {"tiebreaker"}},
      {"Pat", "-3", {"tiebreaker"}},
      {"Pat", "32768", {"tiebreaker"}},
      {"Pat", "1 4", {"tiebreaker"}},
      {"", "x", {"name", "tiebreaker"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> fields;
    for (const FieldError& e : CheckDetails(c.name, c.tiebreaker)) {
      fields.push_back(e.field);
      EXPECT_FALSE(e.message.empty());
    }
    EXPECT_EQ(fields, c.fields) << c.name << " / " << c.tiebreaker;
  }
}

TEST(EntryFormTest, PlayerLineIsNameSpaceBracketedTiebreaker) {
  EXPECT_EQ(PlayerLine("Pat Jones ", " 141"), "Pat Jones  [141]");
  EXPECT_EQ(PlayerLine(std::string(126, 'n'), "32767"), std::string(126, 'n') + " [32767]");
  EXPECT_EQ(PlayerLine(std::string(300, 'n'), "1").size(), kMaxPlayerLine);
}

TEST(EntryFormTest, EveryPickMustBeOneOfItsGamesTwoTeams) {
  FormValues whole = BracketValues(true);
  PickCheck ok = CheckPicks(whole, kRounds);
  EXPECT_TRUE(ok.errors.empty());
  EXPECT_EQ(ok.complete_rounds, kRounds);
  EXPECT_EQ(ok.bracket.at(kRounds, 1), 0);  // the first team wins it all

  struct Case {
    std::string field, value;
  };
  const Case bad[] = {
      {"p1_1", "2"},    // a team of game 2
      {"p1_32", "64"},  // no such team
      {"p1_1", "-1"},
      {"p1_1", "x"},
      {"p3_1", "2"},    // was picked to lose round 2 (game 1 went to team 0)
      {"p6_1", "63"},   // never reached the final in this bracket
  };
  for (const Case& c : bad) {
    FormValues values = whole;
    values[c.field] = c.value;
    PickCheck check = CheckPicks(values, kRounds);
    ASSERT_FALSE(check.errors.empty()) << c.field << "=" << c.value;
    EXPECT_EQ(check.errors[0].field, c.field);
    EXPECT_LT(check.complete_rounds, kRounds);
  }

  // A step asks for its own round only: later rounds may be missing.
  PickCheck step = CheckPicks(BracketValues(false, 2), 2);
  EXPECT_TRUE(step.errors.empty());
  EXPECT_EQ(step.complete_rounds, 2);
  FormValues missing = BracketValues(false, 2);
  missing.erase("p2_16");
  PickCheck gap = CheckPicks(missing, 2);
  ASSERT_EQ(gap.errors.size(), 1u);
  EXPECT_EQ(gap.errors[0].field, "p2_16");
  EXPECT_EQ(gap.complete_rounds, 1);
}

}  // namespace
}  // namespace web

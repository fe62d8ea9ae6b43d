/*
 * Runs ParseRatingsCsv on text in memory, first on good files that differ only in how they begin,
 * then on a table of bad ones whose error texts must match exactly.
 */
#include "apps/tournix-pool/ratings_csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(RatingsCsvTest, ReadsEveryTeamOrSaysWhatIsWrong) {
  const std::vector<std::string> teams{"Duke", "Texas A&M-CC", "St. Mary's, CA"};
  std::vector<double> ratings;
  std::string error;
  // With or without a byte-order mark, the header in any letter case.
  for (const char* head :
       {"team,rating\r\n", "\xEF\xBB\xBFTeam,Rating\r\n", "TEAM,rating\n", "\xEF\xBB\xBF", ""}) {
    // Emptied so that the ratings of the previous round cannot satisfy the comparison below.
    ratings.clear();
    ASSERT_TRUE(ParseRatingsCsv(std::string(head) +
                                    "Duke,1650.5\r\n\"Texas A&M-CC\",1400\n"
                                    "\"St. Mary's, CA\", +1580 \r\nKansas,1700\r\n\r\n",
                                teams, &ratings, &error))
        << head << ": " << error;
    // The values follow the order of `teams`, not of the rows. The quoted comma stays in the name,
    // " +1580 " loses its spaces and plus sign, and Kansas is passed over because it is not in
    // `teams`.
    EXPECT_EQ(ratings, (std::vector<double>{1650.5, 1400, 1580})) << head;
  }
  // The last cases fix the header's limits: it must be the first record, and only one byte-order
  // mark is skipped, so a second one stays in the first field and spoils the match.
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"Duke,1650\nTexas A&M-CC,1400\n", "no rating for St. Mary's, CA"},
      {"Duke,1\n", "no rating for Texas A&M-CC (and 1 more teams of the field)"},
      {"Duke,1650,3\n", "line 1: expected two fields, team,rating; found 3"},
      {"Duke,strong\n", "line 1: \"strong\" is not a rating (a number such as 1500)"},
      {"Duke,1\nDuke,inf\n", "line 2: \"inf\" is not a rating (a number such as 1500)"},
      {"Duke,1\n\"Texas A&M-CC\",2\nDuke,3\n",
       "line 3: a second rating for Duke (the first on line 1)"},
      {"Duke,1\n\"Texas,2\n", "line 2: a quoted field is not closed"},
      {"Duke,1\nteam,rating\n", "line 2: \"rating\" is not a rating (a number such as 1500)"},
      {"Teams,Rating\n", "line 1: \"Rating\" is not a rating (a number such as 1500)"},
      {"\xEF\xBB\xBF\xEF\xBB\xBFteam,rating\n",
       "line 1: \"rating\" is not a rating (a number such as 1500)"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(ParseRatingsCsv(c.text, teams, &ratings, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

}  // namespace

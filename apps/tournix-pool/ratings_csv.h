// ratings_csv.h: the ratings file of `outlook --ratings`: CSV (RFC 4180)
// rows "team,rating", Elo ratings. Nothing is read from disk here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Fills `ratings` by team id from `text`: a UTF-8 byte-order mark at the
// start is skipped, and a first row "team,rating" in any letter case is a
// header. False with a reason ("line 3: ...", "no rating for Duke") when a
// row is bad or a team of the field has none. Names not in the field are
// ignored.
bool ParseRatingsCsv(std::string_view text, const std::vector<std::string>& team_names,
                     std::vector<double>* ratings, std::string* error);

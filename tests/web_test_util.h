// Helpers of the web tests: a PoolView over the 2023 field and form values
// that pick a whole bracket.
#pragma once

#include <regex>
#include <string>

#include "tests/test_util.h"
#include "web/entry_form.h"
#include "web/pool_view.h"

namespace web {

inline std::vector<std::string> Field2023() {
  std::string bytes = ReadFileBytes(SourcePath("tests/data/2023/FIELD.DAT"));
  std::vector<std::string> field;
  size_t at = 0;
  while (field.size() < 64) {
    size_t end = bytes.find("\r\n", at);
    field.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  return field;
}

// Every game won by the first (or second) team that can be there.
inline FormValues BracketValues(bool first, int rounds = kRounds) {
  FormValues values;
  PickedBracket b;
  for (int r = 1; r <= rounds; ++r) {
    for (int g = 1; g <= GamesInRound(r); ++g) {
      auto [x, y] = Candidates(b, r, g);
      b.at(r, g) = first ? x : y;
      values[PickField(r, g)] = std::to_string(b.at(r, g));
    }
  }
  return values;
}

// The fields a browser sends for the form of `html`: every hidden and text
// input, and every checked radio button that is not disabled (a page of
// pages.h writes each attribute as name="value", checked and disabled bare).
inline FormValues BrowserFields(const std::string& html) {
  FormValues values;
  static const std::regex kInput("<input ([^>]*)>");
  static const std::regex kAttribute("([a-z]+)(=\"([^\"]*)\")?");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kInput);
       it != std::sregex_iterator(); ++it) {
    std::map<std::string, std::string> attrs;
    const std::string inside = (*it)[1];
    for (auto a = std::sregex_iterator(inside.begin(), inside.end(), kAttribute);
         a != std::sregex_iterator(); ++a)
      attrs[(*a)[1]] = (*a)[3];
    if (attrs.count("disabled") || !attrs.count("name")) continue;
    if (attrs["type"] == "radio" && !attrs.count("checked")) continue;
    values.emplace(attrs["name"],
                   attrs["value"]);  // the first value of a name, as the router takes it
  }
  return values;
}

}  // namespace web

/*
 * Renders a finished outlook as an aligned text table, as CSV or as one JSON document, and holds
 * the small number and word formatters they share. The writers compute no odds: they read the
 * result through the report and hand bytes to a sink, which the caller flushes. One index i ties
 * together the result's entries, the report's scores and maximum scores, and the pool's entries,
 * so all four must keep the same order. Two conditions shape every format: a simulated run adds
 * margins, and a non-empty list of place amounts adds the prize columns.
 */
#include "apps/tournix-pool/outlook_formats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "apps/tournix-pool/outlook_rooting.h"
#include "apps/tournix-pool/output.h"
#include "pool/outlook_words.h"
#include "pool/prizes.h"

namespace {

using Json = nlohmann::ordered_json;

std::string U64(uint64_t n) { return std::to_string(n); }

// Keeps the order of the ids and skips one outside the pool's team list, so a bad id shortens the
// list instead of reading past the end.
std::vector<std::string> ChampionNames(const OutlookPool& pool, const OutlookEntryResult& e) {
  std::vector<std::string> names;
  for (int16_t id : e.champions)
    if (id >= 0 && static_cast<size_t>(id) < pool.team_names.size())
      names.push_back(pool.team_names[id]);
  return names;
}

// "place_1", "place_2", ...: the CSV's and JSON's name of each paid place.
std::vector<std::string> PlaceNames(const OutlookResult& r) {
  std::vector<std::string> names;
  for (int place : r.paid_places) names.push_back("place_" + std::to_string(place));
  return names;
}

// Expected winnings in currency units with two decimals, rounded to the
// nearest cent (a half up), as the prizes are written.
std::string MoneyText(double units) { return HundredthsText(std::llround(units * 100)); }

// "1st", "2nd", "3rd", "4th", ... "11th", "12th", "13th", "21st".
std::string Ordinal(int n) {
  // The last two digits are tested before the last one, since the teens break the pattern: 111
  // gives tens 11 and so "111th", while 121 gives tens 21, ones 1 and so "121st".
  const int tens = n % 100, ones = n % 10;
  const char* suffix = tens >= 11 && tens <= 13 ? "th"
                       : ones == 1              ? "st"
                       : ones == 2              ? "nd"
                       : ones == 3              ? "rd"
                                                : "th";
  return std::to_string(n) + suffix;
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : ", ") + p;
  return out;
}

}  // namespace

// Any value other than yes or no reads as "unknown".
const char* CanWinWord(OutlookCanWin c) {
  return c == OutlookCanWin::kYes ? "yes" : c == OutlookCanWin::kNo ? "no" : "unknown";
}

// snprintf bounds the text at 63 characters, so an enormous value is cut short rather than
// overrunning the buffer.
std::string FixedText(double x, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, x);
  return text;
}

// Takes a fraction, not a percentage: 0.125 gives "12.50%".
std::string PercentText(double chance) { return FixedText(chance * 100, 2) + "%"; }

// Right-aligns every column but the last, which is written as it is, so a long last cell never
// widens the table. The continuation at index i is a line printed under row i; the list may be
// shorter than the rows, and an empty string prints nothing.
void WriteTextTable(const std::vector<std::vector<std::string>>& rows,
                    const std::vector<std::string>& continuation, ByteSink& sink) {
  std::vector<size_t> width;
  for (const auto& row : rows)
    for (size_t c = 0; c + 1 < row.size(); ++c) {
      if (width.size() <= c) width.resize(c + 1, 0);
      // Widths count bytes, not characters, so a cell with multibyte UTF-8 gets too little padding
      // on screen.
      width[c] = std::max(width[c], row[c].size());
    }
  std::string out;
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& row = rows[i];
    for (size_t c = 0; c < row.size(); ++c) {
      // The unsigned subtraction cannot wrap, because the width is the maximum over these same
      // cells. In a column of width 5, "42" gets three spaces before it.
      if (c + 1 < row.size()) out.append(width[c] - row[c].size(), ' ');
      out += row[c];
      out += c + 1 < row.size() ? "  " : "\n";
    }
    if (i < continuation.size() && !continuation[i].empty()) out += continuation[i] + "\n";
  }
  sink.Write(out);
}

// Ends its own line and is empty when no game is fixed, so it can be put before other text without
// leaving a blank line.
std::string WhatIfLine(const OutlookReport& report) {
  return report.what_if.empty() ? "" : "What if: " + Joined(report.what_if) + "\n";
}

void WriteOutlookText(const OutlookReport& report, ByteSink& sink) {
  const OutlookResult& r = *report.result;
  sink.Write(WhatIfLine(report) + OutlookSummary(r) + "\n\n");
  std::vector<std::vector<std::string>> rows;
  // Starts with an empty string for the heading row, which keeps each champions line under its own
  // entry.
  std::vector<std::string> champions{""};
  std::vector<std::string> head{"Score", "Max", "Outcomes", "First alone", "First shared"};
  // The heading and the rows below are built separately under the same conditions; a column added
  // to one must go into the other at the same position.
  if (!r.exact) head.insert(head.end(), {"+/-", "+/-"});
  head.insert(head.end(), {"Best", "Worst", "Can win", "Chance", "Share"});
  const bool prizes = !r.place_amounts.empty();
  if (prizes) {
    head.insert(head.end(), {"Can cash", "In money", "Prize chance", "Expected"});
    for (int place : r.paid_places) head.push_back(Ordinal(place));
  }
  head.push_back("Entry");
  rows.push_back(head);
  for (size_t i = 0; i < r.entries.size(); ++i) {
    const OutlookEntryResult& e = r.entries[i];
    std::vector<std::string> row{std::to_string(report.scores[i]),
                                 std::to_string(report.max_scores[i]), U64(e.outcomes),
                                 U64(e.first_alone), U64(e.first_shared)};
    if (!r.exact)
      row.insert(row.end(),
                 {FixedText(e.first_alone_margin, 0), FixedText(e.first_shared_margin, 0)});
    row.insert(row.end(), {std::to_string(e.best_finish), std::to_string(e.worst_finish),
                           CanWinWord(e.can_win), PercentText(e.win_chance), PercentText(e.share)});
    if (prizes) {
      row.insert(row.end(), {CanWinWord(e.can_cash), U64(e.in_money),
                             PercentText(e.in_money_chance), MoneyText(e.expected_winnings)});
      for (uint64_t count : e.place_counts) row.push_back(U64(count));
    }
    row.push_back(report.pool->entries[i].name);
    rows.push_back(std::move(row));
    const std::vector<std::string> names = ChampionNames(*report.pool, e);
    // An entry with no champions gets no extra line. The wording differs for a simulation because
    // its list covers just the sampled outcomes.
    champions.push_back(names.empty() ? std::string()
                                      : std::string(r.exact ? "    first with champion: "
                                                            : "    first, in the samples, with: ") +
                                            Joined(names));
  }
  WriteTextTable(rows, champions, sink);
}

void WriteOutlookCsv(const OutlookReport& report, ByteSink& sink) {
  const OutlookResult& r = *report.result;
  std::string out =
      "name,score,max_score,outcomes,first_alone,first_shared,best_finish,worst_finish,can_win";
  if (!r.exact) out += ",first_alone_margin,first_shared_margin";
  const bool prizes = !r.place_amounts.empty();
  if (prizes) {
    out += ",can_cash,in_money,expected_winnings";
    for (const std::string& name : PlaceNames(r)) out += "," + name;
  }
  out += kCsvLineEnd;
  for (size_t i = 0; i < r.entries.size(); ++i) {
    const OutlookEntryResult& e = r.entries[i];
    // The name is the one free-text field in a row; the rest are numbers or fixed words and need
    // no quoting.
    AppendCsvField(out, report.pool->entries[i].name);
    for (const std::string& f :
         {std::to_string(report.scores[i]), std::to_string(report.max_scores[i]), U64(e.outcomes),
          U64(e.first_alone), U64(e.first_shared), std::to_string(e.best_finish),
          std::to_string(e.worst_finish), std::string(CanWinWord(e.can_win))})
      out += "," + f;
    if (!r.exact)
      out += "," + FixedText(e.first_alone_margin, 1) + "," + FixedText(e.first_shared_margin, 1);
    if (prizes) {
      out += std::string(",") + CanWinWord(e.can_cash) + "," + U64(e.in_money) + "," +
             MoneyText(e.expected_winnings);
      for (uint64_t count : e.place_counts) out += "," + U64(count);
    }
    out += kCsvLineEnd;
    // Hands the text over once it passes 65536 bytes, so a large pool is not held in memory as one
    // string.
    if (out.size() > (1 << 16)) {
      sink.Write(out);
      out.clear();
    }
  }
  // Writes what remains after the last full chunk, or the heading alone when there are no entries.
  sink.Write(out);
}

void WriteOutlookJson(const OutlookReport& report, bool rooting, ByteSink& sink) {
  const OutlookResult& r = *report.result;
  // The ordered JSON type keeps keys in insertion order, so the order of the assignments below is
  // the order in the output.
  Json doc;
  doc["through_round"] = r.rounds_decided;
  doc["games_left"] = r.games_left;
  // Only when games beyond the whole rounds are decided: a pool of whole
  // rounds keeps its bytes.
  if (r.games_beyond > 0) doc["decided_games"] = kGames - r.games_left;
  doc["method"] = r.exact ? "exact" : "simulated";
  doc["outcomes"] = r.outcomes_total;
  if (!r.exact) {
    doc["tournaments"] = r.tournaments;
    doc["seed"] = r.seed;
  }
  doc["model"] = OutlookModelName(r.model);
  if (!report.what_if.empty()) doc["if"] = report.what_if;
  const bool prizes = !r.place_amounts.empty();
  const std::vector<std::string> place_names = PlaceNames(r);
  if (prizes) {
    Cents paid = 0;
    // Places count from 1 and the amounts from 0: place 1 is paid place_amounts[0].
    for (int place : r.paid_places) paid += r.place_amounts[place - 1];
    doc["paid_places"] = r.paid_places;
    // Summed in whole cents and divided once, so no rounding builds up: 12550 becomes 125.5.
    doc["prizes_paid"] = static_cast<double>(paid) / 100;
  }
  Json entries = Json::array();
  for (size_t i = 0; i < r.entries.size(); ++i) {
    const OutlookEntryResult& e = r.entries[i];
    Json j;
    j["name"] = report.pool->entries[i].name;
    j["score"] = report.scores[i];
    j["max_score"] = report.max_scores[i];
    j["outcomes"] = e.outcomes;
    j["first_alone"] = e.first_alone;
    j["first_shared"] = e.first_shared;
    j["best_finish"] = e.best_finish;
    j["worst_finish"] = e.worst_finish;
    j["can_win"] = CanWinWord(e.can_win);
    if (!r.exact) {
      j["first_alone_margin"] = e.first_alone_margin;
      j["first_shared_margin"] = e.first_shared_margin;
    }
    j["champions"] = ChampionNames(*report.pool, e);
    j["chance_first"] = e.win_chance;
    j["share"] = e.share;
    if (prizes) {
      j["can_cash"] = CanWinWord(e.can_cash);
      j["in_money"] = e.in_money;
      if (!r.exact) j["in_money_margin"] = e.in_money_margin;
      j["in_money_chance"] = e.in_money_chance;
      j["expected_winnings"] = e.expected_winnings;
      // The counts run parallel to the paid places, the k-th count belonging to the k-th name.
      for (size_t k = 0; k < place_names.size(); ++k) j[place_names[k]] = e.place_counts[k];
    }
    entries.push_back(std::move(j));
  }
  doc["entries"] = std::move(entries);
  if (rooting) doc["rooting"] = RootingJson(report);
  // With the replace handler, a name that is not valid UTF-8 gets replacement characters; the
  // default handler would throw and lose the whole report.
  sink.Write(doc.dump(1, ' ', false, Json::error_handler_t::replace));
  sink.Write("\n");
}

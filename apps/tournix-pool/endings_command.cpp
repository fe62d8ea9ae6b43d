// tournix-pool endings: every way the last games can go (at most 7 left),
// for each the top places and what each entry wins, grouped by champion; and
// for each entry the outcomes in which it wins something.
#include <nlohmann/json.hpp>

#include "apps/tournix-pool/output.h"
#include "apps/tournix-pool/pool_command.h"
#include "pool/endings.h"
#include "pool/pool_files.h"

namespace {

using Json = nlohmann::ordered_json;

struct EndingsOptions {
  Format format = Format::kText;
  bool by_entry = false;  // only the summary per entry
  // 0 stands for the default, every core; the number goes to ComputeEndings as it is.
  unsigned threads = 0;
};

// Borrows the pool and the result, both locals of RunEndings, for the time of one writer call. The
// writers need the pool beside the result because a place holds an entry index and no name;
// player() looks up the first line of that entry without a range check.
struct EndingsReport {
  const EndingsPool* pool = nullptr;
  const EndingsResult* result = nullptr;
  std::string player(uint32_t entry) const { return std::string(pool->entries[entry][0]); }
};

// Rank 2 gives "2=" when tied and "2" otherwise.
std::string RankText(const EndingPlace& p) { return std::to_string(p.rank) + (p.tied ? "=" : ""); }

// Pairs games and winners by index, so e.winners must hold a name for each of r.games. One game
// gives "6.1 T1"; with no games the text is empty.
std::string WinnersText(const EndingsResult& r, const Ending& e, std::string_view between) {
  std::string out;
  for (size_t j = 0; j < r.games.size(); ++j)
    out += (j ? std::string(between) : "") + GameText(r.games[j]) + " " + e.winners[j].str();
  return out;
}

std::string OutcomesWords(size_t n) {
  return std::to_string(n) + (n == 1 ? " outcome" : " outcomes");
}

// Right-aligned columns but the last, two blanks between.
void AppendRows(const std::vector<std::vector<std::string>>& rows, const std::string& indent,
                std::string& out) {
  // The first pass finds the widths, header row included, and the second pads to them. The last
  // column is neither measured nor padded, so a long player name widens nothing. Widths are
  // counted in bytes.
  std::vector<size_t> width;
  for (const auto& row : rows)
    for (size_t c = 0; c + 1 < row.size(); ++c) {
      // Rows may differ in length, so the widths grow as longer rows turn up.
      if (width.size() <= c) width.resize(c + 1, 0);
      width[c] = std::max(width[c], row[c].size());
    }
  for (const auto& row : rows) {
    out += indent;
    for (size_t c = 0; c < row.size(); ++c) {
      // The first pass made width[c] at least as large as this cell, so the unsigned subtraction
      // can't wrap. Under "Rank" the cell "1" gets three blanks.
      if (c + 1 < row.size()) out.append(width[c] - row[c].size(), ' ');
      out += row[c];
      out += c + 1 < row.size() ? "  " : "\n";
    }
  }
}

// Amounts of 180 and 120 cents give "Prizes: 3.00 in all; place 1 1.80, place 2 1.20." The line
// has no line end; the caller adds it.
std::string PrizesLine(const EndingsResult& r) {
  if (!r.prizes)
    return std::string("No prizes file (") + kPrizesFileName + "): the top " +
           std::to_string(r.top_places) + " places only.";
  Cents all = 0;
  std::string places;
  for (size_t k = 0; k < r.place_amounts.size(); ++k) {
    // A place that pays nothing is left out of the list, but k still counts it, so the places
    // after it keep their true numbers. When no place pays, the line stops after the total.
    if (r.place_amounts[k] <= 0) continue;
    all += r.place_amounts[k];
    places += (places.empty() ? "" : ", ") + std::string("place ") + std::to_string(k + 1) + " " +
              HundredthsText(r.place_amounts[k]);
  }
  return "Prizes: " + HundredthsText(all) + " in all" + (places.empty() ? "" : "; " + places) + ".";
}

// The outcomes of each entry: "3 of 8 outcomes: 1, 2, 5 (24.00 to 60.00)".
std::string EntryWinsText(const EndingsResult& r, const std::vector<EndingWin>& wins) {
  // This has to come before the reads of wins[0] below.
  if (wins.empty()) return "none";
  std::string out = std::to_string(wins.size()) + " of " + OutcomesWords(r.endings.size()) + ": ";
  Cents least = wins[0].amount, most = wins[0].amount;
  for (size_t i = 0; i < wins.size(); ++i) {
    // EndingWin::ending counts from 0, while the outcomes are shown from 1, matching the "Outcome
    // 1" headings.
    out += (i ? ", " : "") + std::to_string(wins[i].ending + 1);
    least = std::min(least, wins[i].amount);
    most = std::max(most, wins[i].amount);
  }
  // Without prizes the amounts mean nothing to the reader and are left out. Wins of 120 and 180
  // give "(1.20 to 1.80)", a single win of 180 gives "(1.80)".
  if (r.prizes)
    out += least == most ? " (" + HundredthsText(most) + ")"
                         : " (" + HundredthsText(least) + " to " + HundredthsText(most) + ")";
  return out;
}

// r.wins is indexed like the pool's entries, so i serves for both the name and the wins. An entry
// without a win still gets its line, ending in "none".
void WriteEntriesText(const EndingsReport& report, std::string& out) {
  const EndingsResult& r = *report.result;
  out += r.prizes ? "The outcomes in which each entry wins a prize:\n"
                  : "The outcomes in which each entry comes first:\n";
  for (size_t i = 0; i < r.wins.size(); ++i)
    out +=
        "  " + report.player(static_cast<uint32_t>(i)) + ": " + EntryWinsText(r, r.wins[i]) + "\n";
}

// Writes the heading, then the outcomes under their champions, then the summary per entry.
// by_entry drops the middle part alone, so the heading and the summary are the same in both forms.
void WriteEndingsText(const EndingsReport& report, bool by_entry, ByteSink& sink) {
  const EndingsResult& r = *report.result;
  const size_t m = r.games.size();
  // No game, one game and several games need different words: "No game is left", "the last game"
  // without a number, "the last 3 games".
  std::string out =
      (m == 0
           ? std::string("No game is left: 1 outcome")
           : "Every way the last " + (m == 1 ? std::string("game") : std::to_string(m) + " games") +
                 " can go: " + OutcomesWords(r.endings.size())) +
      ", " + std::to_string(report.pool->entries.size()) +
      (report.pool->entries.size() == 1 ? " entry.\n" : " entries.\n") + PrizesLine(r) + "\n\n";
  if (!by_entry) {
    for (size_t e = 0; e < r.endings.size(); ++e) {
      const Ending& ending = r.endings[e];
      // A heading is due where the champion differs from the outcome before, so this relies on the
      // outcomes of one champion standing together; if they were scattered, that champion would
      // get several headings. The test for e == 0 also guards the read of e - 1.
      if (e == 0 || !(r.endings[e - 1].champion == ending.champion)) {
        // Counts ahead to the end of the run, because the heading gives the number of outcomes
        // before they are written.
        size_t n = 0;
        while (e + n < r.endings.size() && r.endings[e + n].champion == ending.champion) ++n;
        out += "Champion " + ending.champion.str() + ": " + OutcomesWords(n) + "\n\n";
      }
      // With no game left there is no winner to name, so the line is "Outcome 1" without a colon.
      out += "Outcome " + std::to_string(e + 1) +
             (m == 0 ? std::string() : ": " + WinnersText(r, ending, ", ")) + "\n";
      std::vector<std::vector<std::string>> rows;
      // The header and the rows below must agree on the columns: Wins is third in both, and
      // present just when there are prizes.
      rows.push_back(r.prizes ? std::vector<std::string>{"Rank", "Points", "Wins", "Entry"}
                              : std::vector<std::string>{"Rank", "Points", "Entry"});
      for (const EndingPlace& p : ending.places) {
        std::vector<std::string> row{RankText(p), std::to_string(p.points)};
        if (r.prizes) row.push_back(HundredthsText(p.wins));
        row.push_back(report.player(p.entry));
        rows.push_back(std::move(row));
      }
      AppendRows(rows, "  ", out);
      out += "\n";
      // Seven games left make 2^7 = 128 outcomes, each with its own table, so text above 65536
      // bytes is handed on instead of piling up. The test stands between outcomes, so a table is
      // never split between two writes.
      if (out.size() > (1 << 16)) {
        sink.Write(out);
        out.clear();
      }
    }
  }
  WriteEntriesText(report, out);
  sink.Write(out);
}

// With by_entry there is one row per entry; otherwise one row per listed place, with the outcome,
// champion and winners repeated on it so that a row can be read alone.
void WriteEndingsCsv(const EndingsReport& report, bool by_entry, ByteSink& sink) {
  const EndingsResult& r = *report.result;
  std::string out;
  if (by_entry) {
    out = std::string("name,outcomes_won,outcomes") + (r.prizes ? ",least,most" : "") + kCsvLineEnd;
    for (size_t i = 0; i < r.wins.size(); ++i) {
      const std::vector<EndingWin>& wins = r.wins[i];
      AppendCsvField(out, report.player(static_cast<uint32_t>(i)));
      std::string list;
      Cents least = 0, most = 0;
      for (size_t k = 0; k < wins.size(); ++k) {
        // Blanks and not commas part the numbers, so the list stays a single CSV field: "1 2".
        list += (k ? " " : "") + std::to_string(wins[k].ending + 1);
        // The first amount is taken as it is, because a minimum started at 0 would stay there: 180
        // then 120 must give 120, not 0. An entry without a win keeps 0 for both least and most.
        least = k ? std::min(least, wins[k].amount) : wins[k].amount;
        most = std::max(most, wins[k].amount);
      }
      out += "," + std::to_string(wins.size()) + "," + list;
      if (r.prizes) out += "," + HundredthsText(least) + "," + HundredthsText(most);
      out += kCsvLineEnd;
    }
    sink.Write(out);
    return;
  }
  out = "outcome,champion";
  // One column per game, in the order of r.games; the rows fill these columns from ending.winners,
  // which has to be in the same order.
  for (const GameRef& g : r.games) out += "," + GameText(g);
  out += std::string(",rank,tied,name,points") + (r.prizes ? ",wins" : "") + kCsvLineEnd;
  for (size_t e = 0; e < r.endings.size(); ++e) {
    const Ending& ending = r.endings[e];
    // Built once per outcome and put before each of its place rows. When T1 wins the final as
    // outcome 1 it is "1,T1,T1": the outcome, the champion and the winner of game 6.1.
    std::string head = std::to_string(e + 1) + ",";
    AppendCsvField(head, ending.champion.str());
    for (const TeamName& w : ending.winners) {
      head += ",";
      AppendCsvField(head, w.str());
    }
    for (const EndingPlace& p : ending.places) {
      out += head + "," + std::to_string(p.rank) + "," + (p.tied ? "true" : "false") + ",";
      AppendCsvField(out, report.player(p.entry));
      out += "," + std::to_string(p.points);
      if (r.prizes) out += "," + HundredthsText(p.wins);
      out += kCsvLineEnd;
    }
    if (out.size() > (1 << 16)) {
      sink.Write(out);
      out.clear();
    }
  }
  sink.Write(out);
}

// Builds the whole document in memory and writes it in one go, unlike the text and CSV forms. The
// keys come out in the order they are assigned here, since Json is the ordered kind, so moving an
// assignment changes the output. Money is given as whole cents.
void WriteEndingsJson(const EndingsReport& report, bool by_entry, ByteSink& sink) {
  const EndingsResult& r = *report.result;
  Json doc;
  doc["games_left"] = r.games.size();
  Json games = Json::array();
  for (const GameRef& g : r.games) games.push_back(GameText(g));
  doc["games"] = std::move(games);
  doc["outcomes"] = r.endings.size();
  doc["prizes"] = r.prizes;
  if (r.prizes) {
    Json paid = Json::array();  // the paid places only: a place per entry would be thousands
    for (size_t k = 0; k < r.place_amounts.size(); ++k)
      if (r.place_amounts[k] > 0) paid.push_back({{"place", k + 1}, {"cents", r.place_amounts[k]}});
    doc["paid_places"] = std::move(paid);
  }
  doc["top_places"] = r.top_places;
  if (!by_entry) {
    Json champions = Json::array();
    for (size_t e = 0; e < r.endings.size(); ++e) {
      const Ending& ending = r.endings[e];
      // Like the text form, this relies on the outcomes of one champion standing together. The
      // first outcome opens a group, so champions.back() below has one to add to.
      if (e == 0 || !(r.endings[e - 1].champion == ending.champion)) {
        Json c;
        c["champion"] = ending.champion.str();
        c["outcomes"] = Json::array();
        champions.push_back(std::move(c));
      }
      Json o;
      o["outcome"] = e + 1;
      Json winners = Json::array();
      for (size_t j = 0; j < r.games.size(); ++j)
        winners.push_back({{"game", GameText(r.games[j])}, {"winner", ending.winners[j].str()}});
      o["winners"] = std::move(winners);
      Json places = Json::array();
      for (const EndingPlace& p : ending.places) {
        Json place;
        place["rank"] = p.rank;
        place["tied"] = p.tied;
        place["name"] = report.player(p.entry);
        place["points"] = p.points;
        if (r.prizes) place["wins_cents"] = p.wins;
        places.push_back(std::move(place));
      }
      o["places"] = std::move(places);
      champions.back()["outcomes"].push_back(std::move(o));
    }
    doc["champions"] = std::move(champions);
  }
  // Written with or without by_entry; that option leaves out just the champions part.
  Json entries = Json::array();
  for (size_t i = 0; i < r.wins.size(); ++i) {
    Json entry;
    entry["name"] = report.player(static_cast<uint32_t>(i));
    Json wins = Json::array();
    for (const EndingWin& w : r.wins[i]) {
      Json win;
      win["outcome"] = w.ending + 1;
      if (r.prizes) win["wins_cents"] = w.amount;
      wins.push_back(std::move(win));
    }
    entry["outcomes_won"] = std::move(wins);
    entries.push_back(std::move(entry));
  }
  doc["entries"] = std::move(entries);
  // A name with bytes that are not valid UTF-8 gets replacement characters; the library's default,
  // strict handling would throw here. The other arguments ask for an indent of one blank and leave
  // characters beyond ASCII unescaped.
  sink.Write(doc.dump(1, ' ', false, Json::error_handler_t::replace));
  sink.Write("\n");
}

// Gathers results, weights, prizes and entries into an EndingsPool, has ComputeEndings fill the
// result, and passes both to one writer. A load that fails ends with kExitPoolError; too many
// games left, or a pool ComputeEndings turns down, ends with kExitUsage. The writers run after the
// last refusal, so a refused run leaves standard output empty.
int RunEndings(const CommandContext& context, const EndingsOptions& options) {
  const std::optional<DecidedResults> decided = LoadDecidedResults(context.dir, false);
  if (!decided) return kExitPoolError;
  const std::optional<RoundWeights> weights = LoadPoolWeights(context.dir);
  if (!weights) return kExitPoolError;
  EndingsPool pool;
  pool.results = decided->results;
  pool.through_round = decided->rounds.through_round;
  pool.decided = decided->decided;
  pool.weights = *weights;
  pool.final_points = decided->final_points;
  // Too many games left is said before the entries are read.
  if (const size_t left = EndingsGamesLeft(pool).size(); left > kEndingsMaxGamesLeft) {
    Complain("endings: " + std::to_string(left) +
             " games are left; every way the games can go is listed when at most " +
             std::to_string(kEndingsMaxGamesLeft) + " are left");
    return kExitUsage;
  }
  // A false return is a failure. A missing prizes file is none: plan stays empty, ComputeEndings
  // gets a null pointer, and the writers leave out the amounts.
  std::optional<PrizePlan> plan;
  if (!LoadPoolPrizes(context.dir, plan)) return kExitPoolError;
  StandingsPass pass;
  // Trouble in reading is reported through pass and not by the returned entries, so they must not
  // be used before the check on the next line.
  pool.entries = ReadKeptEntries(context.dir, pass);
  if (!StandingsPassSucceeded(context.dir, pass)) return kExitPoolError;
  EndingsResult result;
  // The answer is the reason for a refusal, empty on success; result is read after that test
  // alone.
  if (const std::string why =
          ComputeEndings(pool, plan ? &*plan : nullptr, options.threads, &result);
      !why.empty()) {
    Complain("endings: " + why);
    return kExitUsage;
  }
  const EndingsReport report{&pool, &result};
  StandardOutputSink sink;
  switch (options.format) {
    case Format::kText: WriteEndingsText(report, options.by_entry, sink); break;
    case Format::kCsv: WriteEndingsCsv(report, options.by_entry, sink); break;
    case Format::kJson: WriteEndingsJson(report, options.by_entry, sink); break;
  }
  sink.Flush();
  return kExitOk;
}

}  // namespace

void AddEndingsCommand(CLI::App& app, CommandContext& context) {
  // The options are bound by reference and read after this function has returned, so a local would
  // dangle. The stored run holds its own share of the pointer and keeps them alive until
  // RunEndings reads them.
  auto options = std::make_shared<EndingsOptions>();
  CLI::App* command = app.add_subcommand(
      "endings", "every way the last games can go (at most " +
                     std::to_string(kEndingsMaxGamesLeft) +
                     " left): the top places and what each entry wins, grouped by champion");
  AddFormatOption(*command, options->format);
  command->add_flag("--by-entry", options->by_entry,
                    "only the summary per entry: the outcomes in which it wins something");
  command->add_option("--threads", options->threads, "threads (default: every core)")
      ->type_name("N")
      ->check(CLI::NonNegativeNumber);
  command->callback([&context, options] {
    context.run = [&context, options] { return RunEndings(context, *options); };
  });
}

#include "apps/tournix-pool/outlook_formats.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "apps/tournix-pool/output.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr int kRoundGames[7] = {0, 32, 16, 8, 4, 2, 1};

std::string U64(uint64_t n) { return std::to_string(n); }

std::string Fixed(double x, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, x);
  return text;
}

std::string Percent(double chance) { return Fixed(chance * 100, 2) + "%"; }

const char* CanWinWord(OutlookCanWin c) {
  return c == OutlookCanWin::kYes ? "yes" : c == OutlookCanWin::kNo ? "no" : "unknown";
}

OutlookCanWin CanWinOf(const std::string& word) {
  return word == "yes" ? OutlookCanWin::kYes : word == "no" ? OutlookCanWin::kNo
                                                            : OutlookCanWin::kUnknown;
}

int ThroughRound(const OutlookResult& r) {
  // Whole rounds are decided at a time: 63 - m games are played.
  int decided = kOutlookGames - r.games_left, k = 0;
  while (k < 6 && decided >= kRoundGames[k + 1]) decided -= kRoundGames[++k];
  return k;
}

std::vector<std::string> ChampionNames(const OutlookPool& pool, const OutlookEntryResult& e) {
  std::vector<std::string> names;
  for (int16_t id : e.champions)
    if (id >= 0 && static_cast<size_t>(id) < pool.team_names.size())
      names.push_back(pool.team_names[id]);
  return names;
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : ", ") + p;
  return out;
}

// Cells right-aligned to their column's widest, the last one left as it is
// (the entry's name, of any length).
void WriteTable(const std::vector<std::vector<std::string>>& rows,
                const std::vector<std::string>& continuation, ByteSink& sink) {
  std::vector<size_t> width;
  for (const auto& row : rows)
    for (size_t c = 0; c + 1 < row.size(); ++c) {
      if (width.size() <= c) width.resize(c + 1, 0);
      width[c] = std::max(width[c], row[c].size());
    }
  std::string out;
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& row = rows[i];
    for (size_t c = 0; c < row.size(); ++c) {
      if (c + 1 < row.size()) out.append(width[c] - row[c].size(), ' ');
      out += row[c];
      out += c + 1 < row.size() ? "  " : "\n";
    }
    if (i < continuation.size() && !continuation[i].empty()) out += continuation[i] + "\n";
  }
  sink.Write(out);
}

}  // namespace

const char* OutlookModelName(OutlookModel model) {
  return model == OutlookModel::kSeed ? "seed" : model == OutlookModel::kRatings ? "ratings" : "coin";
}

std::string OutlookMethodLine(const OutlookResult& r, int through_round) {
  std::string line = "Outlook after round " + std::to_string(through_round) + ", " +
                     std::to_string(r.games_left) + " games left: ";
  line += r.exact ? "exact, every one of the " + U64(r.outcomes_total) + " outcomes"
                  : "simulated, " + U64(r.tournaments) + " tournaments with seed " + U64(r.seed);
  line += "; model ";
  line += r.model == OutlookModel::kSeed      ? "seed (seed a beats seed b with chance b/(a+b))"
          : r.model == OutlookModel::kRatings ? "ratings (Elo)"
                                              : "coin (every game even)";
  return line + ".\n";
}

void WriteOutlookText(const OutlookReport& report, ByteSink& sink) {
  const OutlookResult& r = *report.result;
  sink.Write(OutlookMethodLine(r, ThroughRound(r)));
  sink.Write("\n");
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> champions{""};
  std::vector<std::string> head{"Score", "Max", "Outcomes", "First alone", "First shared"};
  if (!r.exact) head.insert(head.end(), {"+/-", "+/-"});
  head.insert(head.end(), {"Best", "Worst", "Can win", "Chance", "Share", "Entry"});
  rows.push_back(head);
  for (size_t i = 0; i < r.entries.size(); ++i) {
    const OutlookEntryResult& e = r.entries[i];
    std::vector<std::string> row{std::to_string(report.scores[i]),
                                 std::to_string(report.max_scores[i]), U64(e.outcomes),
                                 U64(e.first_alone), U64(e.first_shared)};
    if (!r.exact)
      row.insert(row.end(), {Fixed(e.first_alone_margin, 0), Fixed(e.first_shared_margin, 0)});
    row.insert(row.end(), {std::to_string(e.best_finish), std::to_string(e.worst_finish),
                           CanWinWord(e.can_win), Percent(e.win_chance), Percent(e.share),
                           report.pool->entries[i].name});
    rows.push_back(std::move(row));
    const std::vector<std::string> names = ChampionNames(*report.pool, e);
    champions.push_back(names.empty() ? std::string()
                                      : std::string(r.exact ? "    first with champion: "
                                                            : "    first, in the samples, with: ") +
                                            Joined(names));
  }
  WriteTable(rows, champions, sink);
}

void WriteOutlookCsv(const OutlookReport& report, ByteSink& sink) {
  const OutlookResult& r = *report.result;
  std::string out =
      "name,score,max_score,outcomes,first_alone,first_shared,best_finish,worst_finish,can_win";
  if (!r.exact) out += ",first_alone_margin,first_shared_margin";
  out += kCsvLineEnd;
  for (size_t i = 0; i < r.entries.size(); ++i) {
    const OutlookEntryResult& e = r.entries[i];
    AppendCsvField(out, report.pool->entries[i].name);
    for (const std::string& f :
         {std::to_string(report.scores[i]), std::to_string(report.max_scores[i]), U64(e.outcomes),
          U64(e.first_alone), U64(e.first_shared), std::to_string(e.best_finish),
          std::to_string(e.worst_finish), std::string(CanWinWord(e.can_win))})
      out += "," + f;
    if (!r.exact) out += "," + Fixed(e.first_alone_margin, 1) + "," + Fixed(e.first_shared_margin, 1);
    out += kCsvLineEnd;
    if (out.size() > (1 << 16)) {
      sink.Write(out);
      out.clear();
    }
  }
  sink.Write(out);
}

std::vector<RootingGame> RootingGames(const OutlookPool& pool, const OutlookResult& result) {
  std::vector<RootingGame> games;
  const int k = ThroughRound(result);
  int offset = 0;
  for (int r = 1; r <= k; ++r) offset += kRoundGames[r];
  const int before = offset - (k > 0 ? kRoundGames[k] : 0);  // first game of round k
  auto name = [&pool](int16_t id) {
    return id >= 0 && static_cast<size_t>(id) < pool.team_names.size() ? pool.team_names[id]
                                                                        : std::string();
  };
  for (int index : result.next_games) {
    RootingGame g;
    g.round = k + 1;
    g.game = index - offset + 1;
    const int a = 2 * (g.game - 1), b = a + 1;
    g.first = name(k == 0 ? pool.field[a] : pool.winners[before + a]);
    g.second = name(k == 0 ? pool.field[b] : pool.winners[before + b]);
    games.push_back(std::move(g));
  }
  return games;
}

namespace {

// The team to root for: the side with the better chance as written.
std::string RootFor(const RootingGame& g, double if_first, double if_second) {
  const std::string a = Percent(if_first), b = Percent(if_second);
  if (a == b) return "either";
  return if_first > if_second ? g.first : g.second;
}

}  // namespace

void WriteRootingText(const OutlookReport& report, ByteSink& sink) {
  const OutlookResult& r = *report.result;
  sink.Write(OutlookMethodLine(r, ThroughRound(r)));
  const std::vector<RootingGame> games = RootingGames(*report.pool, r);
  for (size_t n = 0; n < games.size(); ++n) {
    const RootingGame& g = games[n];
    sink.Write("\nRound " + std::to_string(g.round) + ", game " + std::to_string(g.game) + ": " +
               g.first + " against " + g.second + "\n");
    std::vector<std::vector<std::string>> rows{
        {"If " + g.first + " wins", "If " + g.second + " wins", "Root for", "Entry"}};
    for (size_t i = 0; i < r.entries.size(); ++i) {
      const OutlookEntryResult& e = r.entries[i];
      rows.push_back({Percent(e.chance_if_first[n]), Percent(e.chance_if_second[n]),
                      RootFor(g, e.chance_if_first[n], e.chance_if_second[n]),
                      report.pool->entries[i].name});
    }
    WriteTable(rows, {}, sink);
  }
}

void WriteRootingCsv(const OutlookReport& report, ByteSink& sink) {
  const OutlookResult& r = *report.result;
  std::string out = "round,game,first_team,second_team,name,chance_if_first,chance_if_second,root_for";
  out += kCsvLineEnd;
  const std::vector<RootingGame> games = RootingGames(*report.pool, r);
  for (size_t n = 0; n < games.size(); ++n) {
    const RootingGame& g = games[n];
    for (size_t i = 0; i < r.entries.size(); ++i) {
      const OutlookEntryResult& e = r.entries[i];
      out += std::to_string(g.round) + "," + std::to_string(g.game) + ",";
      AppendCsvField(out, g.first);
      out += ",";
      AppendCsvField(out, g.second);
      out += ",";
      AppendCsvField(out, report.pool->entries[i].name);
      out += "," + Fixed(e.chance_if_first[n], 6) + "," + Fixed(e.chance_if_second[n], 6) + ",";
      AppendCsvField(out, RootFor(g, e.chance_if_first[n], e.chance_if_second[n]));
      out += kCsvLineEnd;
    }
    sink.Write(out);
    out.clear();
  }
}

void WriteOutlookJson(const OutlookReport& report, bool rooting, ByteSink& sink) {
  const OutlookResult& r = *report.result;
  Json doc;
  doc["through_round"] = ThroughRound(r);
  doc["games_left"] = r.games_left;
  doc["method"] = r.exact ? "exact" : "simulated";
  doc["outcomes"] = r.outcomes_total;
  if (!r.exact) {
    doc["tournaments"] = r.tournaments;
    doc["seed"] = r.seed;
  }
  doc["model"] = OutlookModelName(r.model);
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
    entries.push_back(std::move(j));
  }
  doc["entries"] = std::move(entries);
  if (rooting) {
    Json games = Json::array();
    const std::vector<RootingGame> next = RootingGames(*report.pool, r);
    for (size_t n = 0; n < next.size(); ++n) {
      Json g;
      g["round"] = next[n].round;
      g["game"] = next[n].game;
      g["first_team"] = next[n].first;
      g["second_team"] = next[n].second;
      Json a = Json::array(), b = Json::array();
      for (const OutlookEntryResult& e : r.entries) {
        a.push_back(e.chance_if_first[n]);
        b.push_back(e.chance_if_second[n]);
      }
      g["chance_if_first"] = std::move(a);
      g["chance_if_second"] = std::move(b);
      games.push_back(std::move(g));
    }
    doc["rooting"] = std::move(games);
  }
  sink.Write(doc.dump(1, ' ', false, Json::error_handler_t::replace));
  sink.Write("\n");
}

namespace {

// RFC 4180 records of `text`, each with the line it starts on; CR LF or LF
// ends a record outside quotes. False when a quote is left open.
struct CsvRecord {
  int line = 0;
  std::vector<std::string> fields;
};
bool CsvRecords(std::string_view text, std::vector<CsvRecord>* records, int* bad_line) {
  int line = 1;
  size_t i = 0;
  while (i < text.size()) {
    CsvRecord rec;
    rec.line = line;
    std::string field;
    bool record_done = false;
    while (!record_done) {
      if (i < text.size() && text[i] == '"') {
        ++i;
        for (;;) {
          if (i >= text.size()) {
            *bad_line = rec.line;
            return false;
          }
          if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
              field += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          if (text[i] == '\n') ++line;
          field += text[i++];
        }
      }
      while (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r')
        field += text[i++];
      rec.fields.push_back(std::move(field));
      field.clear();
      if (i < text.size() && text[i] == ',') {
        ++i;
        continue;
      }
      if (i < text.size() && text[i] == '\r') ++i;
      if (i < text.size() && text[i] == '\n') ++i;
      ++line;
      record_done = true;
    }
    if (!(rec.fields.size() == 1 && rec.fields[0].empty())) records->push_back(std::move(rec));
  }
  return true;
}

bool ParseRating(const std::string& text, double* value) {
  size_t b = text.find_first_not_of(' '), e = text.find_last_not_of(' ');
  if (b == std::string::npos) return false;
  const char* first = text.data() + b;
  const char* last = text.data() + e + 1;
  if (*first == '+') ++first;
  auto [end, ec] = std::from_chars(first, last, *value);
  return ec == std::errc() && end == last && std::isfinite(*value);
}

}  // namespace

bool ParseRatingsCsv(std::string_view text, const std::vector<std::string>& team_names,
                     std::vector<double>* ratings, std::string* error) {
  std::vector<CsvRecord> records;
  int bad_line = 0;
  if (!CsvRecords(text, &records, &bad_line)) {
    *error = "line " + std::to_string(bad_line) + ": a quoted field is not closed";
    return false;
  }
  std::vector<double> by_id(team_names.size(), 0);
  std::vector<int> line_of(team_names.size(), 0);
  for (size_t n = 0; n < records.size(); ++n) {
    const CsvRecord& rec = records[n];
    const std::string where = "line " + std::to_string(rec.line) + ": ";
    if (rec.fields.size() != 2) {
      *error = where + "expected two fields, team,rating; found " +
               std::to_string(rec.fields.size());
      return false;
    }
    double rating = 0;
    if (!ParseRating(rec.fields[1], &rating)) {
      if (n == 0 && rec.fields[0] == "team" && rec.fields[1] == "rating") continue;  // the header
      *error = where + "\"" + rec.fields[1] + "\" is not a rating (a number such as 1500)";
      return false;
    }
    for (size_t id = 0; id < team_names.size(); ++id) {
      if (team_names[id] != rec.fields[0]) continue;
      if (line_of[id] != 0 && by_id[id] != rating) {
        *error = where + "a second rating for " + team_names[id] + " (the first on line " +
                 std::to_string(line_of[id]) + ")";
        return false;
      }
      by_id[id] = rating;
      line_of[id] = rec.line;
    }
  }
  std::vector<std::string> missing;
  for (size_t id = 0; id < team_names.size(); ++id)
    if (line_of[id] == 0) missing.push_back(team_names[id]);
  if (!missing.empty()) {
    *error = "no rating for " + missing[0];
    if (missing.size() > 1) *error += " (and " + std::to_string(missing.size() - 1) + " more teams of the field)";
    return false;
  }
  *ratings = std::move(by_id);
  return true;
}

std::string OutlookShardJson(const OutlookShard& shard) {
  const OutlookResult& r = shard.result;
  Json doc;
  doc["format"] = "tournix-pool outlook shard 1";
  doc["pool_sha256"] = shard.pool_hash;
  doc["shard"] = r.shard_index + 1;
  doc["shards"] = r.shard_count;
  doc["method"] = r.exact ? "exact" : "simulated";
  doc["model"] = OutlookModelName(r.model);
  doc["ratings"] = shard.ratings;
  doc["seed"] = r.seed;
  doc["tournaments"] = r.tournaments;
  doc["rooting"] = shard.rooting;
  doc["games_left"] = r.games_left;
  doc["outcomes"] = r.outcomes;
  doc["outcomes_total"] = r.outcomes_total;
  doc["mass_total"] = r.mass_total;
  doc["next_games"] = r.next_games;
  doc["next_first_mass"] = r.next_first_mass;
  Json entries = Json::array();
  for (const OutlookEntryResult& e : r.entries) {
    Json j;
    j["first_alone"] = e.first_alone;
    j["first_shared"] = e.first_shared;
    j["best_finish"] = e.best_finish;
    j["worst_finish"] = e.worst_finish;
    j["search"] = CanWinWord(e.search);
    j["champion_slots"] = e.champion_slots;
    j["champions"] = e.champions;
    j["win_mass"] = e.win_mass;
    j["share_mass"] = e.share_mass;
    j["next_first_mass"] = e.next_first_mass;
    entries.push_back(std::move(j));
  }
  doc["entries"] = std::move(entries);
  return doc.dump() + "\n";
}

bool ParseOutlookShard(std::string_view text, OutlookShard* shard, std::string* error) {
  const Json doc = Json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    *error = "not JSON";
    return false;
  }
  if (doc.value("format", "") != "tournix-pool outlook shard 1") {
    *error = "not a shard written by tournix-pool outlook --shard";
    return false;
  }
  try {
    OutlookShard s;
    OutlookResult& r = s.result;
    s.pool_hash = doc.at("pool_sha256").get<std::string>();
    r.shard_index = doc.at("shard").get<int>() - 1;
    r.shard_count = doc.at("shards").get<int>();
    r.exact = doc.at("method").get<std::string>() == "exact";
    const std::string model = doc.at("model").get<std::string>();
    r.model = model == "seed" ? OutlookModel::kSeed : model == "ratings" ? OutlookModel::kRatings
                                                                        : OutlookModel::kCoin;
    s.ratings = doc.at("ratings").get<std::vector<double>>();
    r.seed = doc.at("seed").get<uint64_t>();
    r.tournaments = doc.at("tournaments").get<uint64_t>();
    s.rooting = doc.at("rooting").get<bool>();
    r.games_left = doc.at("games_left").get<int>();
    r.outcomes = doc.at("outcomes").get<uint64_t>();
    r.outcomes_total = doc.at("outcomes_total").get<uint64_t>();
    r.mass_total = doc.at("mass_total").get<uint64_t>();
    r.next_games = doc.at("next_games").get<std::vector<int>>();
    r.next_first_mass = doc.at("next_first_mass").get<std::vector<uint64_t>>();
    for (const Json& j : doc.at("entries")) {
      OutlookEntryResult& e = r.entries.emplace_back();
      e.outcomes = r.outcomes;
      e.first_alone = j.at("first_alone").get<uint64_t>();
      e.first_shared = j.at("first_shared").get<uint64_t>();
      e.best_finish = j.at("best_finish").get<int32_t>();
      e.worst_finish = j.at("worst_finish").get<int32_t>();
      e.search = CanWinOf(j.at("search").get<std::string>());
      e.champion_slots = j.at("champion_slots").get<uint64_t>();
      e.champions = j.at("champions").get<std::vector<int16_t>>();
      e.win_mass = j.at("win_mass").get<uint64_t>();
      e.share_mass = j.at("share_mass").get<uint64_t>();
      e.next_first_mass = j.at("next_first_mass").get<std::vector<uint64_t>>();
      if (e.next_first_mass.size() != r.next_games.size()) {
        *error = "an entry's rooting masses do not match the next games";
        return false;
      }
    }
    if (r.next_first_mass.size() != r.next_games.size()) {
      *error = "the rooting masses do not match the next games";
      return false;
    }
    *shard = std::move(s);
  } catch (const Json::exception& e) {
    *error = std::string("a field is missing or of the wrong kind (") + e.what() + ")";
    return false;
  }
  return true;
}

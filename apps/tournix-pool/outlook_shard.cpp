/*
 * Writes the result of one outlook shard as a line of JSON and reads such a line back. Two tables,
 * one for the shard and one for its entries, pair each field's name with a writer and a reader,
 * and Write and Read walk them, so both directions share names and order. A reader throws BadValue
 * with the end of a sentence; Read puts the entry and field in front, and ParseOutlookShard turns
 * it into its error text. After the fields are read, values the file does not hold are derived,
 * and Inconsistency checks the counts against each other before the caller's shard is replaced.
 */
#include "apps/tournix-pool/outlook_shard.h"

#include <nlohmann/json.hpp>

#include "apps/tournix-pool/outlook_formats.h"
#include "pool/outlook_words.h"

namespace {

using Json = nlohmann::ordered_json;

// Written first and compared whole before any other field is read, so a file with other text here
// is refused whatever else it holds.
constexpr char kShardFormat[] = "tournix-pool outlook shard 1";

// What is wrong with a field's value, thrown by its reader.
struct BadValue {
  // Worded to follow a field's name, as in "is not a list"; Read makes it "entry 3: champions is
  // not a list".
  std::string what;
};

// JSON reads 10^30 as a floating-point number and -5 as a signed integer:
// neither is a count.
uint64_t Count(const Json& j) {
  // The parser marks only integers without a minus sign as unsigned, so 5.0 and the string "5" are
  // refused too.
  if (!j.is_number_unsigned()) throw BadValue{"is not a whole number from 0: " + j.dump()};
  return j.get<uint64_t>();
}

// A whole number from low to high, both included. The parser keeps 5 as unsigned and -5 as signed,
// so both kinds are handled. `high` must not be negative, since it is compared as an unsigned
// number.
int64_t Whole(const Json& j, int64_t low, int64_t high) {
  // The upper bound is tested before the cast to signed: 2^63 would turn negative there, but it is
  // already above any `high`.
  const bool in = j.is_number_unsigned() ? j.get<uint64_t>() <= static_cast<uint64_t>(high) &&
                                               static_cast<int64_t>(j.get<uint64_t>()) >= low
                  : j.is_number_integer() ? j.get<int64_t>() >= low && j.get<int64_t>() <= high
                                          : false;
  if (!in)
    throw BadValue{"is not a whole number from " + std::to_string(low) + " to " +
                   std::to_string(high) + ": " + j.dump()};
  return j.is_number_unsigned() ? static_cast<int64_t>(j.get<uint64_t>()) : j.get<int64_t>();
}

// An empty list is accepted here; Inconsistency later compares the length with the next games or
// the paid places.
std::vector<uint64_t> Counts(const Json& j) {
  if (!j.is_array()) throw BadValue{"is not a list"};
  std::vector<uint64_t> out;
  for (const Json& c : j) out.push_back(Count(c));
  return out;
}

// The cast to T checks nothing, so callers must pass bounds that fit T.
template <class T>
std::vector<T> Wholes(const Json& j, int64_t low, int64_t high) {
  if (!j.is_array()) throw BadValue{"is not a list"};
  std::vector<T> out;
  for (const Json& c : j) out.push_back(static_cast<T>(Whole(c, low, high)));
  return out;
}

// One of `words`; its index.
size_t Word(const Json& j, std::initializer_list<const char*> words) {
  // The position is the result, so the words must stand in the same order as the array the caller
  // indexes with it. A value that is not a string matches no word and ends in the error that lists
  // them.
  size_t n = 0;
  for (const char* w : words) {
    if (j.is_string() && j.get<std::string>() == w) return n;
    ++n;
  }
  std::string list;
  for (const char* w : words) list += (list.empty() ? "" : ", ") + std::string(w);
  throw BadValue{"is not one of " + list + ": " + j.dump()};
}

// A 128-bit count as a decimal string: JSON numbers stop at 64 bits.
Json Count128(unsigned __int128 n) {
  // Digits come off the low end and go in at the front: 120 builds "0", "20", "120". The loop
  // tests at its end so that 0 gives "0" and not an empty string.
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(n % 10)));
    n /= 10;
  } while (n != 0);
  return digits;
}

// The inverse of the writer above. A value that is not a string becomes empty text and is refused
// with the same message as bad digits.
unsigned __int128 Count128(const Json& j) {
  const std::string text = j.is_string() ? j.get<std::string>() : "";
  unsigned __int128 n = 0;
  const unsigned __int128 most = ~static_cast<unsigned __int128>(0);
  for (char c : text) {
    // Tests for overflow before multiplying, since unsigned arithmetic would wrap silently: n * 10
    // + digit fits only if n is at most (most - digit) / 10. The digit test comes first, so the
    // subtraction sees only 0 to 9.
    if (c < '0' || c > '9' || n > (most - (c - '0')) / 10) {
      n = most;
      break;
    }
    n = n * 10 + static_cast<unsigned>(c - '0');
  }
  // Leading zeros are refused, so "7" is read and "07" is not: each number has one spelling, the
  // one the writer gives.
  if (text.empty() || n == most || (text.size() > 1 && text[0] == '0'))
    throw BadValue{"is not a whole number from 0 below 2^128 in a string: " + j.dump()};
  return n;
}

// Indexed by the result of Word, so the order must stay that of the list "yes", "no", "unknown" in
// the search fields.
const OutlookCanWin kCanWinOf[] = {OutlookCanWin::kYes, OutlookCanWin::kNo,
                                   OutlookCanWin::kUnknown};

// A field of the file: its name, how it is written, how it is read back,
// whether only a run with prizes has it (a run without keeps the file it had
// before prizes were counted), and with `written`, only when that says so
// (a shard without it keeps the bytes it had before the field was), and then
// it may be missing.
template <class Of>
struct Field {
  // The key in the JSON object, and the name used in error messages.
  const char* name;
  // Plain function pointers: the lambdas in the tables convert to them only as long as they
  // capture nothing.
  Json (*write)(const Of&);
  void (*read)(const Json&, Of&);
  bool prizes = false;
  bool (*written)(const Of&) = nullptr;
};

// The fields of an entry, in the order written.
const Field<OutlookEntryResult> kEntryFields[] = {
    {"first_alone", [](const OutlookEntryResult& e) { return Json(e.first_alone); },
     [](const Json& j, OutlookEntryResult& e) { e.first_alone = Count(j); }},
    {"first_shared", [](const OutlookEntryResult& e) { return Json(e.first_shared); },
     [](const Json& j, OutlookEntryResult& e) { e.first_shared = Count(j); }},
    {"best_finish", [](const OutlookEntryResult& e) { return Json(e.best_finish); },
     [](const Json& j, OutlookEntryResult& e) {
       // 0 is let through here because a part without outcomes has no ranks; Inconsistency then
       // allows 0 only in that case.
       e.best_finish = static_cast<int32_t>(Whole(j, 0, INT32_MAX));
     }},
    {"worst_finish", [](const OutlookEntryResult& e) { return Json(e.worst_finish); },
     [](const Json& j, OutlookEntryResult& e) {
       e.worst_finish = static_cast<int32_t>(Whole(j, 0, INT32_MAX));
     }},
    {"search", [](const OutlookEntryResult& e) { return Json(CanWinWord(e.search)); },
     [](const Json& j, OutlookEntryResult& e) {
       e.search = kCanWinOf[Word(j, {"yes", "no", "unknown"})];
     }},
    {"champion_slots", [](const OutlookEntryResult& e) { return Json(e.champion_slots); },
     [](const Json& j, OutlookEntryResult& e) { e.champion_slots = Count(j); }},
    {"champions", [](const OutlookEntryResult& e) { return Json(e.champions); },
     [](const Json& j, OutlookEntryResult& e) {
       // The upper bound keeps each team id within int16_t; the ascending order is checked later,
       // in Inconsistency.
       e.champions = Wholes<int16_t>(j, 0, kOutlookFieldSize - 1);
     }},
    {"win_mass", [](const OutlookEntryResult& e) { return Json(e.win_mass); },
     [](const Json& j, OutlookEntryResult& e) { e.win_mass = Count(j); }},
    {"share_mass", [](const OutlookEntryResult& e) { return Json(e.share_mass); },
     [](const Json& j, OutlookEntryResult& e) { e.share_mass = Count(j); }},
    {"next_first_mass", [](const OutlookEntryResult& e) { return Json(e.next_first_mass); },
     [](const Json& j, OutlookEntryResult& e) { e.next_first_mass = Counts(j); }},
    {"cash_search", [](const OutlookEntryResult& e) { return Json(CanWinWord(e.cash_search)); },
     [](const Json& j, OutlookEntryResult& e) {
       e.cash_search = kCanWinOf[Word(j, {"yes", "no", "unknown"})];
     },
     true},
    {"in_money", [](const OutlookEntryResult& e) { return Json(e.in_money); },
     [](const Json& j, OutlookEntryResult& e) { e.in_money = Count(j); }, true},
    {"in_money_mass", [](const OutlookEntryResult& e) { return Json(e.in_money_mass); },
     [](const Json& j, OutlookEntryResult& e) { e.in_money_mass = Count(j); }, true},
    {"place_counts", [](const OutlookEntryResult& e) { return Json(e.place_counts); },
     [](const Json& j, OutlookEntryResult& e) { e.place_counts = Counts(j); }, true},
    // [tie, "mass times cents"] by tie, ascending.
    {"winnings",
     [](const OutlookEntryResult& e) {
       // A tie of 2 with a sum of 1500 is written as [2, "1500"]; the sum is a string because it
       // may need more than 64 bits.
       Json list = Json::array();
       for (const OutlookTieWinnings& w : e.winnings)
         list.push_back(Json::array({w.tie, Count128(w.mass_cents)}));
       return list;
     },
     [](const Json& j, OutlookEntryResult& e) {
       if (!j.is_array()) throw BadValue{"is not a list"};
       e.winnings.clear();
       for (const Json& w : j) {
         if (!w.is_array() || w.size() != 2)
           throw BadValue{"holds " + w.dump() + ", not [tie, sum]"};
         // Only the lower bound can be judged now. Whether a tie exceeds the number of entries is
         // checked once all of them are read.
         const auto tie = static_cast<int32_t>(Whole(w[0], 1, INT32_MAX));
         // Equal ties fail as well, so each tie appears once: 1, 3, 3 stops at the second 3.
         if (!e.winnings.empty() && e.winnings.back().tie >= tie)
           throw BadValue{"ties are not ascending"};
         e.winnings.push_back({tie, Count128(w[1])});
       }
     },
     true},
};

// A shard file holds the prize fields when it has place amounts.
constexpr char kPrizesField[] = "place_amounts";

// Declared ahead because the table below names them, while their bodies need Write and Read, which
// are defined after it.
Json EntriesJson(const OutlookShard& s);
void ReadEntries(const Json& j, OutlookShard& s);

// The fields of the file after "format", in the order written.
const Field<OutlookShard> kShardFields[] = {
    {"pool_sha256", [](const OutlookShard& s) { return Json(s.pool_hash); },
     [](const Json& j, OutlookShard& s) {
       if (!j.is_string()) throw BadValue{"is not a string"};
       s.pool_hash = j.get<std::string>();
     }},
    {"shard", [](const OutlookShard& s) { return Json(s.result.shard_index + 1); },
     [](const Json& j, OutlookShard& s) {
       // Counted from 1 in the file and from 0 in memory: shard 1 is shard_index 0. That it does
       // not exceed "shards" is checked after both are read.
       s.result.shard_index = static_cast<int>(Whole(j, 1, kOutlookMaxShards)) - 1;
     }},
    {"shards", [](const OutlookShard& s) { return Json(s.result.shard_count); },
     [](const Json& j, OutlookShard& s) {
       s.result.shard_count = static_cast<int>(Whole(j, 1, kOutlookMaxShards));
     }},
    {"method", [](const OutlookShard& s) { return Json(s.result.exact ? "exact" : "simulated"); },
     [](const Json& j, OutlookShard& s) {
       s.result.exact = Word(j, {"exact", "simulated"}) == 0;
     }},
    {"model", [](const OutlookShard& s) { return Json(OutlookModelName(s.result.model)); },
     [](const Json& j, OutlookShard& s) {
       // Must keep the order of the words in the next statement, whose index picks the model.
       const OutlookModel models[] = {OutlookModel::kCoin, OutlookModel::kSeed,
                                      OutlookModel::kRatings};
       s.result.model = models[Word(j, {"coin", "seed", "ratings"})];
     }},
    {"ratings", [](const OutlookShard& s) { return Json(s.ratings); },
     [](const Json& j, OutlookShard& s) {
       if (!j.is_array()) throw BadValue{"is not a list"};
       s.ratings.clear();
       for (const Json& r : j) {
         // Integers and fractions, negative ones included, are accepted and become doubles.
         if (!r.is_number()) throw BadValue{"holds " + r.dump() + ", not a number"};
         s.ratings.push_back(r.get<double>());
       }
     }},
    {"seed", [](const OutlookShard& s) { return Json(s.result.seed); },
     [](const Json& j, OutlookShard& s) { s.result.seed = Count(j); }},
    {"tournaments", [](const OutlookShard& s) { return Json(s.result.tournaments); },
     [](const Json& j, OutlookShard& s) { s.result.tournaments = Count(j); }},
    {"rooting", [](const OutlookShard& s) { return Json(s.rooting); },
     [](const Json& j, OutlookShard& s) {
       if (!j.is_boolean()) throw BadValue{"is not true or false"};
       s.rooting = j.get<bool>();
     }},
    {"if",
     [](const OutlookShard& s) {
       // Games and slots are written from 1 and held from 0, so game 61 in memory is 62 in the
       // file. Without fixes the field is left out, and reading then leaves the list empty.
       Json fixes = Json::array();
       for (const WhatIfFix& f : s.fixes)
         fixes.push_back({{"game", f.game + 1}, {"slot", f.slot + 1}});
       return fixes;
     },
     [](const Json& j, OutlookShard& s) {
       if (!j.is_array()) throw BadValue{"is not a list"};
       s.fixes.clear();
       for (const Json& f : j) {
         // The object test comes first, as the lookups by key below need an object that has both.
         if (!f.is_object() || !f.contains("game") || !f.contains("slot"))
           throw BadValue{"holds " + f.dump() + ", not a game and a slot"};
         s.fixes.push_back({static_cast<int>(Whole(f["game"], 1, kOutlookGames)) - 1,
                            static_cast<int>(Whole(f["slot"], 1, kOutlookFieldSize)) - 1});
       }
     },
     false, [](const OutlookShard& s) { return !s.fixes.empty(); }},
    {"games_left", [](const OutlookShard& s) { return Json(s.result.games_left); },
     [](const Json& j, OutlookShard& s) {
       s.result.games_left = static_cast<int>(Whole(j, 0, kOutlookGames));
       OutlookSetDecided(s.result.games_left, &s.result);  // the pool's own, once merged
     }},
    {"outcomes", [](const OutlookShard& s) { return Json(s.result.outcomes); },
     [](const Json& j, OutlookShard& s) { s.result.outcomes = Count(j); }},
    {"outcomes_total", [](const OutlookShard& s) { return Json(s.result.outcomes_total); },
     [](const Json& j, OutlookShard& s) { s.result.outcomes_total = Count(j); }},
    {"mass_total", [](const OutlookShard& s) { return Json(s.result.mass_total); },
     [](const Json& j, OutlookShard& s) { s.result.mass_total = Count(j); }},
    {"next_games", [](const OutlookShard& s) { return Json(s.result.next_games); },
     [](const Json& j, OutlookShard& s) {
       // These indices are written as held, from 0, unlike the games under "if": the final is 62
       // here and 63 there.
       s.result.next_games = Wholes<int>(j, 0, kOutlookGames - 1);
     }},
    {"next_first_mass", [](const OutlookShard& s) { return Json(s.result.next_first_mass); },
     [](const Json& j, OutlookShard& s) { s.result.next_first_mass = Counts(j); }},
    {kPrizesField, [](const OutlookShard& s) { return Json(s.result.place_amounts); },
     [](const Json& j, OutlookShard& s) {
       // This field must stand before "entries" in the table: ReadEntries looks at the amounts to
       // decide whether the entries have prize fields. Read follows the table, so the order of
       // keys in the file does not matter.
       s.result.place_amounts = Wholes<Cents>(j, 0, kOutlookMaxPrizeCents);
     },
     true},
    {"entries", EntriesJson, ReadEntries},
};

// Adds the fields to `doc`, which may already hold some, as the shard's does with "format".
// ordered_json keeps the order of insertion, so reordering a table changes the bytes of the file.
template <class Of, size_t n>
Json Write(const Field<Of> (&fields)[n], const Of& of, bool prizes, Json doc = Json::object()) {
  for (const Field<Of>& f : fields)
    if ((prizes || !f.prizes) && (!f.written || f.written(of))) doc[f.name] = f.write(of);
  return doc;
}

// Reads every field of `fields` from `doc` (those of prizes only with
// `prizes`); `where` names the object in a reason ("entry 3: ").
template <class Of, size_t n>
void Read(const Field<Of> (&fields)[n], const Json& doc, Of& of, const std::string& where,
          bool prizes) {
  if (!doc.is_object()) throw BadValue{where + "is not an object"};
  for (const Field<Of>& f : fields) {
    // A prize field that is present anyway is passed over, as is a key the table does not name.
    if (f.prizes && !prizes) continue;
    const auto at = doc.find(f.name);
    // An optional field that is absent leaves the member at its value; a required one ends the
    // read on the next line.
    if (at == doc.end() && f.written) continue;
    if (at == doc.end()) throw BadValue{where + "the field " + f.name + " is missing"};
    try {
      // Writes straight into `of`, so a throw leaves it partly filled; ParseOutlookShard therefore
      // reads into a local shard.
      f.read(*at, of);
    } catch (const BadValue& bad) {
      // The entries say which entry and field themselves.
      if (std::string_view(f.name) == "entries") throw;
      throw BadValue{where + f.name + " " + bad.what};
    }
  }
}

Json EntriesJson(const OutlookShard& s) {
  Json entries = Json::array();
  // The same test decides in ReadEntries, so entries get prize fields exactly when the reader will
  // ask for them.
  const bool prizes = !s.result.place_amounts.empty();
  for (const OutlookEntryResult& e : s.result.entries)
    entries.push_back(Write(kEntryFields, e, prizes));
  return entries;
}

void ReadEntries(const Json& j, OutlookShard& s) {
  if (!j.is_array()) throw BadValue{"entries is not a list"};
  s.result.entries.clear();
  for (const Json& e : j) {
    // Built before the new entry is added: with two entries read, the size is 2 and the name is
    // "entry 3: ".
    const std::string where = "entry " + std::to_string(s.result.entries.size() + 1) + ": ";
    // The entry is filled in place in the list; the reference stays valid because nothing adds to
    // the list until Read returns.
    Read(kEntryFields, e, s.result.entries.emplace_back(), where, !s.result.place_amounts.empty());
  }
}

// The reason when the counts of the part cannot all hold; empty when they
// can.
std::string Inconsistency(const OutlookShard& s) {
  // The order of the checks matters: earlier ones establish the bounds that keep later
  // subtractions of unsigned numbers from wrapping and later indexing within its lists.
  const OutlookResult& r = s.result;
  // The index counts from 0, so an index equal to the count is already one too many: shard 4 of 3
  // has index 3.
  if (r.shard_index >= r.shard_count) return "shard is above shards";
  if (r.exact) {
    if (r.games_left > kOutlookExactMaxGamesLeft)
      return "an exact run with " + std::to_string(r.games_left) + " games left";
    // Each game left doubles the outcomes: 3 games give 1 << 3 = 8. The 64-bit 1 keeps the shift
    // from being done in int.
    if (r.outcomes_total != uint64_t{1} << r.games_left)
      return "outcomes_total is not 2^games_left in an exact run";
  } else if (r.tournaments < 1 || r.tournaments > kOutlookMaxTournaments ||
             r.outcomes_total != r.tournaments) {
    return "tournaments and outcomes_total are not one N from 1 to 2^31";
  }
  // A part holds some or all of the run's outcomes. Whether the parts together make up the total
  // cannot be seen from one of them.
  if (r.outcomes > r.outcomes_total) return "outcomes is above outcomes_total";
  // The loop over entries reads next_first_mass by the index of next_games, so the lengths must
  // agree first.
  if (r.next_first_mass.size() != r.next_games.size())
    return "the rooting masses do not match the next games";
  // Also guarantees that mass_total - side below does not wrap.
  for (uint64_t side : r.next_first_mass)
    if (side > r.mass_total) return "next_first_mass is above mass_total";
  const uint64_t entries = r.entries.size();
  for (size_t i = 0; i < r.entries.size(); ++i) {
    const OutlookEntryResult& e = r.entries[i];
    const std::string where = "entry " + std::to_string(i + 1) + ": ";
    // Compares with the remainder instead of adding, as the sum of two 64-bit counts could wrap.
    // With 2 outcomes and first_alone 1, first_shared may be 1 but not 2.
    if (e.first_alone > r.outcomes || e.first_shared > r.outcomes - e.first_alone)
      return where + "first_alone and first_shared add up to more than the part's " +
             std::to_string(r.outcomes) + " outcomes";
    // A part without outcomes has seen no finish, so both ranks must be 0; otherwise they must
    // satisfy 1 <= best <= worst <= entries.
    const bool none = r.outcomes == 0;
    if (none ? e.best_finish != 0 || e.worst_finish != 0
             : e.best_finish < 1 || e.best_finish > e.worst_finish ||
                   static_cast<uint64_t>(e.worst_finish) > entries)
      return where + "best_finish and worst_finish are not ranks from 1 to " +
             std::to_string(entries) + ", best first";
    if (e.win_mass > r.mass_total) return where + "win_mass is above mass_total";
    if (e.share_mass > e.win_mass) return where + "share_mass is above win_mass";
    // The sum cannot wrap, since it was shown above to be at most the part's outcomes.
    if (e.first_alone + e.first_shared == 0 && e.win_mass != 0)
      return where + "win_mass without an outcome that puts it first";
    // Starts at the second champion, so a list of none or one passes; a repeated team fails like a
    // descending one.
    for (size_t n = 1; n < e.champions.size(); ++n)
      if (e.champions[n - 1] >= e.champions[n]) return where + "champions are not ascending";
    if (e.next_first_mass.size() != r.next_games.size())
      return where + "the rooting masses do not match the next games";
    for (size_t g = 0; g < r.next_games.size(); ++g) {
      const uint64_t mine = e.next_first_mass[g], side = r.next_first_mass[g];
      // Splits the entry's mass of first place by the game's winner, and each part must fit its
      // side. With mass_total 8, side 4, win_mass 4 and mine 2, the other part is 4 - 2 = 2,
      // within 8 - 4 = 4. The first test keeps win_mass - mine from wrapping.
      if (mine > e.win_mass || mine > side || e.win_mass - mine > r.mass_total - side)
        return where + "next_first_mass does not fit win_mass and the game's masses";
    }
    // Without place amounts the prize fields were not read, so there is nothing further to
    // compare.
    if (r.place_amounts.empty()) continue;
    // Count and mass must be zero together: an entry in the money in some outcome has mass there,
    // and one without such an outcome has none.
    if (e.in_money > r.outcomes || e.in_money_mass > r.mass_total ||
        (e.in_money == 0) != (e.in_money_mass == 0))
      return where + "in_money and in_money_mass do not fit the part's outcomes and mass";
    if (e.place_counts.size() != r.paid_places.size())
      return where + "place_counts are not one for each paid place";
    uint64_t placed = 0;
    // On overflow the sum is held at the largest value instead of wrapping to a small one that
    // could pass the comparison below.
    for (uint64_t count : e.place_counts)
      if (__builtin_add_overflow(placed, count, &placed)) placed = UINT64_MAX;
    if (placed > e.in_money) return where + "place_counts add up to more than in_money";
    // Winnings are recorded exactly for entries that reach the money: an empty list needs in_money
    // 0, and any pair needs it above 0.
    if (e.winnings.empty() != (e.in_money == 0))
      return where + "winnings without an outcome in the money, or none with";
    for (const OutlookTieWinnings& w : e.winnings)
      if (static_cast<uint64_t>(w.tie) > entries) return where + "a tie of more than every entry";
  }
  return "";
}

}  // namespace

std::string OutlookShardJson(const OutlookShard& shard) {
  Json doc;
  doc["format"] = kShardFormat;
  // The prize fields are written only when there are place amounts, which is how the reader
  // recognizes them. dump() without an indent keeps the document on one line.
  return Write(kShardFields, shard, !shard.result.place_amounts.empty(), std::move(doc)).dump() +
         "\n";
}

// Returns false with the reason in *error and leaves *shard as it was; on success *error is not
// touched.
bool ParseOutlookShard(std::string_view text, OutlookShard* shard, std::string* error) {
  // The last argument turns off exceptions, so malformed text gives a discarded value, tested
  // next.
  const Json doc = Json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    *error = "not JSON";
    return false;
  }
  const auto format = doc.find("format");
  // A value that is not a string compares unequal, so it needs no type test of its own.
  if (format == doc.end() || *format != kShardFormat) {
    *error = "not a shard written by tournix-pool outlook --shard";
    return false;
  }
  OutlookShard s;
  try {
    // The presence of the key decides whether the amounts are read; the entries then go by whether
    // that list is empty.
    Read(kShardFields, doc, s, "", doc.contains(kPrizesField));
  } catch (const BadValue& bad) {
    *error = bad.what;
    return false;
  }
  // The file does not repeat the part's outcomes in each entry, so they are copied to every entry
  // here.
  for (OutlookEntryResult& e : s.result.entries) e.outcomes = s.result.outcomes;
  // Derived from the amounts and the number of entries, so both must have been read. It has to
  // come before Inconsistency, which compares each entry's place_counts with this list.
  s.result.paid_places = OutlookPaidPlaces(s.result.place_amounts, s.result.entries.size());
  if (std::string why = Inconsistency(s); !why.empty()) {
    *error = why;
    return false;
  }
  *shard = std::move(s);
  return true;
}

// tournix-pool prizes: the fee, the pot and what each place wins (and, once
// every game is decided, who wins what); `prizes set` and `prizes clear`
// write PRIZES.DAT.
#include <algorithm>
#include <numeric>

#include "apps/tournix-pool/output.h"
#include "apps/tournix-pool/pool_command.h"
#include "apps/tournix-pool/review.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "pool/entry_scan.h"
#include "pool/pool_problems.h"
#include "pool/prizes.h"
#include "pool/standings_detail.h"

namespace {

// The options stay as typed text. PlanOfOptions turns them into hundredths later, so a bad number
// gets this program's own message and the usage exit status. `percent` and `amounts` exclude one
// another, and an empty string stands for "not given".
struct SetOptions {
  std::string fee;
  std::string percent;
  std::string amounts;
  bool fee_back_last = false;
  bool yes = false;
};

struct ShowOptions {
  Format format = Format::kText;
};

// One entry that wins something once every game is decided.
struct Winner {
  // The rank from OrderAndRank. Tied entries carry the same one, so ranks may repeat or skip in
  // the list.
  int64_t rank = 0;
  std::string name;  // the whole player line
  Cents amount = 0;
};

// What `prizes` shows.
struct PrizesView {
  PrizePlan plan;
  int64_t entries = 0;
  // Place k is at index k - 1. The writers read it for the places that ShownPlaces lists, so it
  // has to reach the last of those.
  std::vector<Cents> places;                   // PlaceAmounts
  // nullopt while games are open, but an empty list when the games are decided and nobody wins
  // anything. WriteJson shows the difference as null against [].
  std::optional<std::vector<Winner>> winners;  // once every game is decided
  // Filled only on the path where every game is decided. Before that it stays nullopt, even if the
  // final's points are on file.
  std::optional<int64_t> final_points;         // the tiebreaker's, when recorded
};

std::string Money(Cents cents) { return HundredthsText(cents); }

// What ParseHundredths takes, as the messages say it.
constexpr char kNumberRule[] = " (not negative, at most two decimals, below 1000000000)";

// A percent as typed: 50, 33.33, 12.5.
std::string PercentText(int64_t hundredths) {
  // The loop counts on two decimals and a point being there, since the point is what stops it:
  // 5000 gives "50.00", then "50.", then "50". Without a point, "50" would shrink to "5". 1250
  // gives "12.5", and 3333 keeps "33.33".
  std::string text = HundredthsText(hundredths);
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text + "%";
}

std::string Count(int64_t n, const char* one, const char* many) {
  return IntText(n) + " " + (n == 1 ? one : many);
}

// The plan in a line: "50%, 30%, 20% of the pot; the last place gets its fee back first".
std::string PlanText(const PrizePlan& plan) {
  std::string text;
  // `text` is empty only before the first share, so the separator goes between shares and not in
  // front of them.
  for (int64_t share : plan.shares)
    text += (text.empty() ? "" : ", ") + (plan.percent ? PercentText(share) : Money(share));
  if (plan.percent) text += " of the pot";
  // With percents the order matters: the fee comes off the pot before the percents divide the
  // rest, hence "first". Fixed amounts do not depend on the pot, so the word is left out there.
  if (plan.fee_back_last)
    text += plan.percent ? "; the last place gets its fee back first"
                         : "; the last place gets its fee back";
  return text;
}

// The places of the plan beyond the entries: first..last, none when first > last.
std::pair<int64_t, int64_t> UnpaidPlaces(const PrizesView& view) {
  // With three shares and two entries this is {3, 3}. With three entries it is {4, 3}, which the
  // callers take as an empty range. With no entries it is {1, 3}, the whole plan.
  return {view.entries + 1, static_cast<int64_t>(view.plan.shares.size())};
}

// The last place has the number of entries as its number. Places start at 1, so nothing matches in
// a pool without entries.
bool FeeBackPlace(const PrizesView& view, int64_t place) {
  return view.plan.fee_back_last && place == view.entries;
}

// The places that the plan pays in this pool, in order: its places up to the
// entries, then the last place for its fee back.
std::vector<int64_t> ShownPlaces(const PrizesView& view) {
  std::vector<int64_t> places;
  // The template argument is needed because size() is unsigned and `entries` is signed, and
  // std::min does not deduce from mixed types.
  const int64_t named = std::min<int64_t>(view.plan.shares.size(), view.entries);
  for (int64_t k = 1; k <= named; ++k) places.push_back(k);
  // The last place is added only when it lies beyond the named ones, so that it is not listed
  // twice. Three shares and ten entries give 1, 2, 3, 10. With three entries the list is 1, 2, 3,
  // and place 3 carries the fee back along with its share.
  if (view.plan.fee_back_last && view.entries > named) places.push_back(view.entries);
  return places;
}

void WriteText(const PrizesView& view, ByteSink& sink) {
  // std::accumulate adds in the type of its start value, so Cents{0} keeps the sum in Cents. A
  // plain 0 would add up in int.
  const Cents paid = std::accumulate(view.places.begin(), view.places.end(), Cents{0});
  // Both factors are whole numbers, so the pot is exact: a fee of 10.00 is 1000 cents, and 25
  // entries make 25000, shown as 250.00.
  const Cents pot = view.plan.fee * view.entries;
  std::string out = "Fee per entry: " + Money(view.plan.fee) + "\n";
  out += "Entries: " + IntText(view.entries) + "\n";
  out += "Pot: " + Money(pot) + "\n";
  out += "Prizes: " + PlanText(view.plan) + "\n";
  for (int64_t k : ShownPlaces(view)) {
    out += "  Place " + IntText(k) + ": " + Money(view.places[k - 1]);
    // A last place that is also among the plan's shares gets both, "with the fee back". One beyond
    // the shares gets the fee alone. With three shares, place 3 of 3 is the first case and place
    // 10 of 10 the second.
    if (FeeBackPlace(view, k))
      out += k <= static_cast<int64_t>(view.plan.shares.size()) ? " (with the fee back)"
                                                                : " (the fee back)";
    out += "\n";
  }
  const auto [first, last] = UnpaidPlaces(view);
  // Tested before the range, because with no entries the unpaid range is the whole plan and the
  // message below would list its places one by one as a range.
  if (view.entries == 0) {
    out += "No place is paid: the pool has no entries.\n";
  } else if (first <= last) {
    out += (first == last ? "Place " + IntText(first) + " is"
                          : "Places " + IntText(first) + " to " + IntText(last) + " are") +
           " not paid: the pool has " + Count(view.entries, "entry", "entries") + ".\n";
  }
  // Fixed amounts do not shrink with the pool: 300, 150 and 50 come to 500.00, while 25 entries at
  // 10.00 bring in 250.00. This is a remark in the report and does not change the exit status.
  if (paid > pot) out += "The prizes add up to " + Money(paid) + ", more than the pot.\n";
  // An empty list is left out together with its heading, so the text looks the same as before the
  // last game was decided.
  if (view.winners && !view.winners->empty()) {
    out += view.final_points
               ? "\nWinners, ties on points broken by the final's " + IntText(*view.final_points) +
                     " points:\n"
               : "\nWinners (the final's points are not recorded: tied entries share the "
                 "places they hold):\n";
    // Ranks and amounts right-aligned, so that the names line up.
    size_t rank_width = 0, amount_width = 0;
    for (const Winner& w : *view.winners) {
      // The widths are measured over the same strings that are padded below. `padded` subtracts
      // unsigned sizes, so a width smaller than its text would wrap round to a huge count.
      rank_width = std::max(rank_width, IntText(w.rank).size());
      amount_width = std::max(amount_width, Money(w.amount).size());
    }
    auto padded = [](const std::string& text, size_t width) {
      return std::string(width - text.size(), ' ') + text;
    };
    for (const Winner& w : *view.winners)
      out += "  " + padded(IntText(w.rank), rank_width) + "  " +
             padded(Money(w.amount), amount_width) + "  " + w.name + "\n";
  }
  sink.Write(out);
}

void WriteCsv(const PrizesView& view, ByteSink& sink) {
  // One header serves three kinds of row, told apart by `what`. Place and unpaid rows leave rank
  // and name empty, and winner rows leave place empty. A new column has to be added to all three.
  std::string out = std::string("what,place,rank,name,amount") + kCsvLineEnd;
  for (int64_t k : ShownPlaces(view))
    out += "place," + IntText(k) + ",,," + Money(view.places[k - 1]) + kCsvLineEnd;
  const auto [first, last] = UnpaidPlaces(view);
  // The loop does not run when first is greater than last, the empty range of UnpaidPlaces. The
  // literal 0.00 matches the two decimals of the other amounts.
  for (int64_t k = first; k <= last; ++k) out += "unpaid," + IntText(k) + ",,,0.00" + kCsvLineEnd;
  // No winner rows appear either while games are open or when nobody wins. A reader who must tell
  // these apart needs the JSON.
  if (view.winners) {
    for (const Winner& w : *view.winners) {
      out += "winner,," + IntText(w.rank) + ",";
      // The player line is free text and may hold a comma or a quote, so it goes through the field
      // writer. The other columns are numbers or fixed words.
      AppendCsvField(out, w.name);
      out += "," + Money(w.amount) + kCsvLineEnd;
    }
  }
  sink.Write(out);
}

void WriteJson(const PrizesView& view, ByteSink& sink) {
  const Cents paid = std::accumulate(view.places.begin(), view.places.end(), Cents{0});
  std::string out = "{\"fee\": " + Money(view.plan.fee) +
                    ", \"entries\": " + IntText(view.entries) +
                    ", \"pot\": " + Money(view.plan.fee * view.entries) +
                    ", \"percent\": " + (view.plan.percent ? "true" : "false") + ", \"shares\": [";
  // The shares are written as hundredths whether they are percents or amounts, so 3333 becomes
  // 33.33 in both cases. The "percent" field before them says how to read them.
  for (size_t i = 0; i < view.plan.shares.size(); ++i)
    out += (i ? ", " : "") + HundredthsText(view.plan.shares[i]);
  out += std::string("], \"fee_back_last\": ") + (view.plan.fee_back_last ? "true" : "false") +
         ", \"places\": [";
  bool first_place = true;
  for (int64_t k : ShownPlaces(view)) {
    // The std::string is there because two string literals cannot be added with +, and the
    // separator and the opening text are both literals.
    out += (first_place ? "" : ", ") + std::string("{\"place\": ") + IntText(k) +
           ", \"amount\": " + Money(view.places[k - 1]) + "}";
    first_place = false;
  }
  out += "], \"unpaid_places\": [";
  const auto [first, last] = UnpaidPlaces(view);
  for (int64_t k = first; k <= last; ++k) out += (k > first ? ", " : "") + IntText(k);
  out += "], \"prizes\": " + Money(paid) +
         ", \"final_points\": " + (view.final_points ? IntText(*view.final_points) : "null") +
         ", \"winners\": ";
  // null says that games are still open. A list, even an empty one, says that all are decided.
  if (!view.winners) {
    out += "null";
  } else {
    out += "[";
    for (size_t i = 0; i < view.winners->size(); ++i) {
      const Winner& w = (*view.winners)[i];
      out += (i ? ", " : "") + std::string("{\"rank\": ") + IntText(w.rank) +
             ", \"name\": " + JsonString(w.name) + ", \"amount\": " + Money(w.amount) + "}";
    }
    out += "]";
  }
  out += "}\n";
  sink.Write(out);
}

// The plan of the pool in `dir`; nullopt, with the reason on standard
// error, when there is none or it does not read.
std::optional<PrizePlan> LoadPrizes(std::string_view dir) {
  std::optional<PrizePlan> plan;
  // LoadPoolPrizes returns false after it has complained, but returns true with an empty plan when
  // there is no file. The missing file gets its message here, so RunShow has one result to test.
  if (!LoadPoolPrizes(dir, plan)) return std::nullopt;
  if (!plan)
    Complain(PoolPath(dir, kPrizesFileName) +
             ": the pool has no prizes; tournix-pool prizes set --fee AMOUNT --percent 50,30,20 "
             "sets them");
  return plan;
}

// The entries of TOURNIX.DAT (none when there is no file); nullopt, with the
// standings' reason on standard error, when it cannot be read whole.
std::optional<int64_t> CountEntries(std::string_view dir) {
  // Looks for entries with too few lines. A piece keeps what it finds in its own name_, and Commit
  // alone writes to the result that the pieces share.
  class Counting : public PieceWork {
   public:
    explicit Counting(std::optional<std::string>& short_entry) : short_entry_(short_entry) {}
    void Entry(int64_t, const LineSpan& lines) override {
      // lines[0] is read for a short entry too, so an entry must have at least its name line. With
      // several short entries in a piece, the last one's name remains.
      if (lines.size() < kEntryLines) name_ = std::string(StandingNameOf(lines[0]));
    }
    void Commit() override {
      // The shared name is left alone when this piece found nothing. Otherwise a piece without a
      // short entry would wipe out the name an earlier one reported.
      if (name_) short_entry_ = name_;
    }

   private:
    std::optional<std::string>& short_entry_;
    std::optional<std::string> name_;
  };
  // This pass is filled by hand, without scoring, so that StandingsPassSucceeded can judge the
  // count and word its failures as it does for the standings. It is declared before the scan
  // because the pieces hold a reference to its short_entry.
  StandingsPass pass;
  const EntryScan scan = ScanEntries(dir, {}, [&pass]() -> std::unique_ptr<PieceWork> {
    return std::make_unique<Counting>(pass.short_entry);
  });
  // A missing picks file means zero entries here. This has to come before StandingsPassSucceeded,
  // which treats a missing file as a failure.
  if (scan.open_code == kDosFileNotFound) return 0;
  pass.open_code = scan.open_code;
  pass.player_count = scan.entries;
  pass.io = scan.io;
  if (!StandingsPassSucceeded(dir, pass)) return std::nullopt;
  return scan.entries;
}

// Fills the entries and, once every game is decided, the winners: the
// standings' order and ranks, the tiebreaker's once the final's points are
// recorded. False, with the reason on standard error, when the pool does not read.
bool LoadStandingsOf(std::string_view dir, PrizesView& view) {
  // `false` asks for more than whole rounds: a bad GAMES.DAT or FINAL.DAT stops the command, where
  // a whole-rounds report would go on.
  const std::optional<DecidedResults> decided = LoadDecidedResults(dir, false);
  if (!decided) return false;
  // While a game is open nobody has won yet, so the number of entries is enough for the pot and
  // the places. The weights are not read and nothing is scored, and `winners` and `final_points`
  // stay unset.
  if (decided->decided_count < kGames) {
    const std::optional<int64_t> entries = CountEntries(dir);
    if (!entries) return false;
    view.entries = *entries;
    view.places = PlaceAmounts(view.plan, static_cast<int>(view.entries));
    return true;
  }
  const std::optional<RoundWeights> weights = LoadPoolWeights(dir);
  if (!weights) return false;
  const Scorer scorer(decided->results, decided->rounds.through_round, *weights, decided->decided);
  StandingsDetail detail = ScorePicksFileInDetail(dir, scorer, true);
  if (!StandingsPassSucceeded(dir, detail.pass)) return false;
  view.final_points = decided->final_points;
  // The final's points may be nullopt, in which case entries level on points stay tied. This call
  // comes before Order() is read below, because ranks and order are then used side by side by
  // position.
  const std::vector<int64_t> ranks = OrderAndRank(detail, view.final_points);
  view.entries = detail.pass.player_count;
  view.places = PlaceAmounts(view.plan, static_cast<int>(view.entries));
  // Payouts takes int ranks, hence the converted copy. It works from the ranks: two entries at
  // rank 1 hold places 1 and 2 between them and share what those places pay.
  const std::vector<Cents> payouts =
      Payouts(view.places, std::vector<int>(ranks.begin(), ranks.end()));
  // ranks[n] and payouts[n] belong to the n-th entry of the standings, while order[n] is that
  // entry's own index, the one PlayerLine wants. Mixing the two up would put prizes beside the
  // wrong names.
  const std::vector<uint32_t>& order = detail.pass.standings.Order();
  // Creates the empty list before the loop, so that a finished pool without a winner differs from
  // an unfinished one.
  view.winners.emplace();
  for (size_t n = 0; n < order.size(); ++n)
    if (payouts[n] > 0)
      view.winners->push_back({ranks[n], std::string(detail.PlayerLine(order[n])), payouts[n]});
  return true;
}

int RunShow(const CommandContext& context, const ShowOptions& options) {
  PrizesView view;
  const std::optional<PrizePlan> plan = LoadPrizes(context.dir);
  if (!plan) return kExitPoolError;
  // The plan must be in the view before LoadStandingsOf, which works out the places from
  // view.plan.
  view.plan = *plan;
  if (!LoadStandingsOf(context.dir, view)) return kExitPoolError;
  StandardOutputSink sink;
  switch (options.format) {
    case Format::kText: WriteText(view, sink); break;
    case Format::kCsv: WriteCsv(view, sink); break;
    case Format::kJson: WriteJson(view, sink); break;
  }
  sink.Flush();
  return kExitOk;
}

// `text`, a list of hundredths separated by commas (blanks around them
// allowed), into `shares`; "" or why not.
std::string ParseShares(std::string_view option, std::string_view text, bool percent,
                        std::vector<int64_t>& shares) {
  // The loop ends at a word that is not a number or after the last word. A trailing comma leaves
  // `at` equal to text.size(), which substr allows, and the empty word goes to ParseHundredths
  // like the rest.
  for (size_t at = 0;;) {
    const size_t comma = text.find(',', at);
    // After the last comma `comma` is npos, and npos - at is larger than what is left. substr cuts
    // that down to the end of the text.
    std::string_view word = text.substr(at, comma - at);
    // "50, 30, 20" in quotes reads as 50,30,20.
    while (!word.empty() && word.front() == ' ') word.remove_prefix(1);
    while (!word.empty() && word.back() == ' ') word.remove_suffix(1);
    const std::optional<int64_t> share = ParseHundredths(word);
    if (!share)
      return std::string(option) + ": \"" + std::string(word) + "\" is not " +
             (percent ? "a percent such as 30 or 33.33" : "an amount such as 150 or 12.50") +
             kNumberRule;
    // Shares read before a bad word remain in `shares`, so the caller has to discard the plan when
    // a reason comes back. PlanOfOptions does.
    shares.push_back(*share);
    if (comma == std::string_view::npos) return "";
    at = comma + 1;
  }
}

// The plan the options give; nullopt, with the reason on standard error, when they give none.
std::optional<PrizePlan> PlanOfOptions(const SetOptions& options) {
  PrizePlan plan;
  const std::optional<int64_t> fee = ParseHundredths(options.fee);
  if (!fee) {
    Complain("--fee: \"" + options.fee + "\" is not an amount such as 10 or 10.50" + kNumberRule);
    return std::nullopt;
  }
  plan.fee = *fee;
  plan.fee_back_last = options.fee_back_last;
  plan.percent = !options.percent.empty();
  // Equal emptiness means neither list or both. The parser already refuses both, so this mainly
  // catches neither, including an option given as an empty string.
  if (options.percent.empty() == options.amounts.empty()) {
    Complain("give the prizes by place with --percent or with --amounts (one of them)");
    return std::nullopt;
  }
  const std::string problem = plan.percent
                                  ? ParseShares("--percent", options.percent, true, plan.shares)
                                  : ParseShares("--amounts", options.amounts, false, plan.shares);
  // The plan as a whole is checked only once its list has parsed. A half-read list such as 50 from
  // "50,x" would otherwise be judged as if it were complete.
  const std::string wrong = problem.empty() ? PrizePlanProblem(plan) : problem;
  if (!wrong.empty()) {
    Complain(wrong);
    return std::nullopt;
  }
  return plan;
}

// True when two reads of PRIZES.DAT found the same.
bool SameRead(const PrizesRead& a, const PrizesRead& b) {
  // The plans are compared by the bytes they would be written as. Line and problem are compared
  // too, so that a file which does not read counts as unchanged only if it fails in the same way
  // at the same line.
  return a.status == b.status && PrizesFileBytes(a.plan) == PrizesFileBytes(b.plan) &&
         a.line == b.line && a.problem == b.problem;
}

// Shows `review`, asks, then makes the change that `fill` gives under the
// pool's lock, unless PRIZES.DAT is no longer as `before` found it.
int ReviewAndWrite(const CommandContext& context, const PrizesRead& before,
                   const std::string& review, bool yes,
                   const std::function<void(PoolChange&)>& fill, const std::string& done) {
  StandardOutputSink out;
  out.Write(review);
  // The review is flushed before the question, so the user sees what the answer is about.
  out.Flush();
  // The question comes before the lock is taken, so the pool is not held while someone makes up
  // their mind. The price is that the file may change in between, which the second read below
  // detects.
  if (const int status = AskToWrite(yes); status != kExitOk) return status;
  // `held` lives until the function returns, so the hold covers the second read, the change and
  // the commit. CommitChange also takes it as an argument.
  const std::unique_ptr<PoolWrite> held = HoldPool(context.dir);
  if (!held) return kExitPoolError;
  // Read again under the lock. A read made before it would leave a gap in which another writer
  // could change the prizes the user has just reviewed.
  if (!SameRead(ReadPrizes(context.dir), before)) return ChangedMeanwhile();
  PoolChange change(context.dir);
  fill(change);
  if (const int status = CommitChange(change, *held); status != kExitOk) return status;
  out.Write(done);
  out.Flush();
  return kExitOk;
}

int RunSet(const CommandContext& context, const SetOptions& options) {
  const std::optional<PrizePlan> plan = PlanOfOptions(options);
  if (!plan) return kExitUsage;
  const PrizesRead now = ReadPrizes(context.dir);
  // Only a failed read stops the command. A missing file or one with a bad line goes on, since the
  // new plan replaces the whole file, and `prizes set` can thus mend a damaged one.
  if (now.status == PrizesRead::Status::kIoFailure) {
    Complain(PrizesProblem(context.dir, now));
    return kExitPoolError;
  }
  const std::string bytes = PrizesFileBytes(*plan);
  // Compares the written form, so 50,30,20 and "50, 30, 20" count as the same prizes. Nothing is
  // asked or written then, and the exit status is success.
  if (now.status == PrizesRead::Status::kComplete && PrizesFileBytes(now.plan) == bytes) {
    Complain("nothing to change: these are the pool's prizes already");
    return kExitOk;
  }
  std::string review = "Set the prizes of the pool in " + PoolPath(context.dir, kPrizesFileName) +
                       ":\n  Fee per entry: " + Money(plan->fee) +
                       "\n  Prizes: " + PlanText(*plan) + "\n";
  // The old prizes are shown only if they were read whole. A damaged file has no plan to quote.
  if (now.status == PrizesRead::Status::kComplete)
    review += "instead of:\n  Fee per entry: " + Money(now.plan.fee) +
              "\n  Prizes: " + PlanText(now.plan) + "\n";
  // The lambda refers to the local `bytes`, which works because ReviewAndWrite calls it before
  // returning.
  return ReviewAndWrite(
      context, now, review, options.yes,
      [&bytes](PoolChange& change) { change.Replace(kPrizesFileName, bytes); },
      "The prizes are set.\n");
}

int RunClear(const CommandContext& context, bool yes) {
  const PrizesRead now = ReadPrizes(context.dir);
  // Clearing prizes that are not there succeeds without a question, so a script may repeat the
  // command.
  if (now.status == PrizesRead::Status::kMissing) {
    Complain("nothing to change: the pool has no prizes");
    return kExitOk;
  }
  if (now.status == PrizesRead::Status::kIoFailure) {
    Complain(PrizesProblem(context.dir, now));
    return kExitPoolError;
  }
  std::string review = "Remove the prizes of the pool, " + PoolPath(context.dir, kPrizesFileName);
  // A file that does not read can still be removed. The review then gives the reason in place of
  // the plan.
  review += now.status == PrizesRead::Status::kComplete
                ? ":\n  Fee per entry: " + Money(now.plan.fee) +
                      "\n  Prizes: " + PlanText(now.plan) + "\n"
                : " (it does not read: " + PrizesProblem(context.dir, now) + ")\n";
  return ReviewAndWrite(
      context, now, review, yes, [](PoolChange& change) { change.Remove(kPrizesFileName); },
      "The pool has no prizes now.\n");
}

}  // namespace

bool LoadPoolPrizes(std::string_view dir, std::optional<PrizePlan>& plan) {
  const PrizesRead read = ReadPrizes(dir);
  // Clears what the caller passed in, so an old plan does not remain when the file is missing or
  // bad. A missing file counts as success, and callers must look at `plan` to see whether there
  // are prizes.
  plan.reset();
  if (read.status == PrizesRead::Status::kComplete) plan = read.plan;
  if (read.status == PrizesRead::Status::kComplete || read.status == PrizesRead::Status::kMissing)
    return true;
  Complain(PrizesProblem(dir, read));
  return false;
}

void AddPrizesCommand(CLI::App& app, CommandContext& context) {
  // The options live in a shared_ptr because the parser writes to them and context.run reads them
  // after this function has returned. Locals would be gone by then.
  auto show = std::make_shared<ShowOptions>();
  CLI::App* command = app.add_subcommand(
      "prizes",
      "the prizes of the pool (PRIZES.DAT): the fee per entry, the pot and what each place "
      "wins; once every game is decided, who wins what");
  // None or one: `prizes` alone shows the plan, and `set` and `clear` cannot be given together.
  command->require_subcommand(0, 1);
  AddFormatOption(*command, show->format);

  auto set = std::make_shared<SetOptions>();
  CLI::App* set_command = command->add_subcommand(
      "set", "writes the prizes: the fee per entry and the prizes by place");
  set_command->add_option("--fee", set->fee, "the fee per entry, such as 10 or 10.50")
      ->type_name("AMOUNT")
      ->required();
  CLI::Option* percent =
      set_command
          ->add_option("--percent", set->percent,
                       "the prizes by place as percents of the pot, adding up to 100, such as "
                       "50,30,20 (at most two decimals each)")
          ->type_name("LIST");
  CLI::Option* amounts = set_command
                             ->add_option("--amounts", set->amounts,
                                          "the prizes by place as amounts, such as 300,150,50")
                             ->type_name("LIST");
  percent->excludes(amounts);
  set_command->add_flag("--fee-back-last", set->fee_back_last,
                        "the last place gets its fee back, taken from the pot before the "
                        "percents share the rest");
  AddYesOption(*set_command, set->yes);
  // The callback only stores the work in context.run, and the work itself starts when that is
  // called. `context` is captured by reference and must outlive the parser, while `set` is
  // captured by value to keep the options alive.
  set_command->callback(
      [&context, set] { context.run = [&context, set] { return RunSet(context, *set); }; });

  auto clear_yes = std::make_shared<bool>(false);
  CLI::App* clear_command =
      command->add_subcommand("clear", "removes the prizes: the pool pays none");
  AddYesOption(*clear_command, *clear_yes);
  clear_command->callback([&context, clear_yes] {
    context.run = [&context, clear_yes] { return RunClear(context, *clear_yes); };
  });

  // CLI11 runs the parent's callback for `prizes set` and `prizes clear` as well. Without the test
  // for a parsed subcommand, it could replace their work with RunShow.
  command->callback([&context, command, show] {
    if (command->get_subcommands().empty())
      context.run = [&context, show] { return RunShow(context, *show); };
  });
}

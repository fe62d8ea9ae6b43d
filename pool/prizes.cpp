/*
 * Reads the prizes of a pool into a PrizePlan, judges the plan and splits money by it. ReadPrizes
 * hands the nonblank lines one by one to ReadPrizesLine, which fills the plan and answers with a
 * problem text, empty when the line is good; PrizePlanProblem then judges the plan as a whole,
 * since a sum of percents is not known before the last line. PlaceAmounts turns a plan into cents
 * per place, and Payouts spreads those over the entries by rank.
 */
#include "pool/prizes.h"

#include <algorithm>

#include "platform/errors.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "pool/pool_problems.h"

namespace {

// `part` hundredths of a percent of `pot`, rounded down to the cent; 128 bits
// so that a large pot times 10000 cannot overflow.
Cents ShareOf(Cents pot, int64_t part) {
  return static_cast<Cents>(static_cast<__int128>(pot) * part / 10000);
}

}  // namespace

std::vector<Cents> PlaceAmounts(const PrizePlan& plan, int entries) {
  std::vector<Cents> amounts(std::max(entries, 0), 0);
  // A negative count was raised to 0 above, so it ends here too; amounts[0] and amounts.back()
  // below need at least one element.
  if (amounts.empty()) return amounts;
  const size_t paid = std::min(plan.shares.size(), amounts.size());
  if (plan.percent) {
    // The returned fee leaves the pot before the shares are taken: 5 entries at 1000 with the fee
    // back share out 4000, not 5000.
    const Cents pot = plan.fee * entries - (plan.fee_back_last ? plan.fee : 0);
    // The remainder is that of the whole plan's rounding: a place beyond the
    // entries keeps its share out of the pot, it does not go to 1st.
    int64_t parts = 0;
    Cents rounded = 0;
    for (size_t i = 0; i < plan.shares.size(); ++i) {
      parts += plan.shares[i];
      rounded += ShareOf(pot, plan.shares[i]);
      if (i < paid) amounts[i] = ShareOf(pot, plan.shares[i]);
    }
    // A pot of 3 cents at 50, 30 and 20 percent rounds to 1, 0 and 0; the whole plan's 10000 parts
    // give 3, so 1st gains the missing 2.
    amounts[0] += ShareOf(pot, parts) - rounded;
  } else {
    std::copy_n(plan.shares.begin(), paid, amounts.begin());
  }
  // Added, not assigned, as the last place may hold a share too: with 3 entries at 1000, 3rd gets
  // 20 percent of 2000 plus its fee, 1400.
  if (plan.fee_back_last) amounts.back() += plan.fee;
  return amounts;
}

std::vector<Cents> Payouts(const std::vector<Cents>& place_amounts, const std::vector<int>& ranks) {
  const size_t n = ranks.size();
  // A rank outside 1..n would index past the vectors below; such an entry is left out of the
  // counts and its payout stays 0.
  auto in_range = [n](int rank) { return rank >= 1 && static_cast<size_t>(rank) <= n; };
  std::vector<int> tied(n + 1, 0);  // tied[r]: the entries at rank r
  for (int rank : ranks)
    if (in_range(rank)) ++tied[rank];
  auto place = [&place_amounts](size_t k) {  // place k's amount, 0 past the last
    return k >= 1 && k <= place_amounts.size() ? place_amounts[k - 1] : Cents{0};
  };
  std::vector<Cents> group_total(n + 1, 0);
  // An entry is counted under one rank at most, so the steps of the inner loop add up to no more
  // than n over all ranks.
  for (size_t r = 1; r <= n; ++r)
    for (int i = 0; i < tied[r]; ++i) group_total[r] += place(r + i);
  std::vector<int> seen(n + 1, 0);  // of each group, the entries paid so far
  std::vector<Cents> payouts(n, 0);
  for (size_t e = 0; e < n; ++e) {
    const int rank = ranks[e];
    if (!in_range(rank)) continue;
    const Cents total = group_total[rank];
    const int count = tied[rank];
    // count is at least 1, as this entry was counted under the same range test. For 200 cents
    // among three, 200 / 3 is 66 and the remainder 2 gives the first two 67.
    payouts[e] = total / count + (seen[rank]++ < total % count ? 1 : 0);
  }
  return payouts;
}

std::optional<int64_t> ParseHundredths(std::string_view text) {
  const size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view part =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // At most nine digits and two decimals keep the value below 10^11, so the arithmetic below
  // cannot overflow.
  if (whole.empty() || whole.size() > 9 || part.size() > 2) return std::nullopt;
  if (point != std::string_view::npos && part.empty()) return std::nullopt;
  int64_t value = 0;
  for (char c : whole) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  // Runs twice whatever was typed, so the scale is fixed: "10.5" goes 10, 105, 1050 and "10" goes
  // 10, 100, 1000.
  for (size_t i = 0; i < 2; ++i) {
    const char c = i < part.size() ? part[i] : '0';
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::string HundredthsText(int64_t hundredths) {
  const int64_t cents = hundredths % 100;
  return IntText(hundredths / 100) + (cents < 10 ? ".0" : ".") + IntText(cents);
}

std::string PrizePlanProblem(const PrizePlan& plan) {
  if (plan.shares.empty()) return "no place is paid";
  int64_t parts = 0;
  for (size_t i = 0; i < plan.shares.size(); ++i) {
    if (plan.shares[i] <= 0)
      return "place " + IntText(static_cast<long long>(i + 1)) + " pays nothing";
    parts += plan.shares[i];
  }
  if (plan.percent && parts != 10000)
    return "the percents add up to " + HundredthsText(parts) + ", not 100";
  return "";
}

namespace {

constexpr char kPercentSign = '%';

// The words are views into `line`, so the text behind it must outlive them. A blank line gives an
// empty vector.
std::vector<std::string_view> WordsOf(std::string_view line) {
  std::vector<std::string_view> words;
  for (size_t at = line.find_first_not_of(" \t"); at != std::string_view::npos;) {
    const size_t end = line.find_first_of(" \t", at);
    words.push_back(line.substr(at, end - at));
    at = end == std::string_view::npos ? end : line.find_first_not_of(" \t", end);
  }
  return words;
}

// One line of the file into `plan`; "" or why it is not one. `seen_fee`,
// `seen_back`: those lines came before.
std::string ReadPrizesLine(std::string_view line, PrizePlan& plan, bool& seen_fee,
                           bool& seen_back) {
  const std::vector<std::string_view> words = WordsOf(line);
  const std::string key = UpCaseString(words[0]);
  // Tested before the plain FEE line, which would otherwise take BACK LAST for a malformed amount.
  if (key == "FEE" && words.size() == 3 && UpCaseString(words[1]) == "BACK" &&
      UpCaseString(words[2]) == "LAST") {
    if (seen_back) return "FEE BACK LAST is given twice";
    seen_back = plan.fee_back_last = true;
    return "";
  }
  if (key == "FEE") {
    if (seen_fee) return "the fee is given twice";
    seen_fee = true;
    const std::optional<int64_t> fee = words.size() == 2 ? ParseHundredths(words[1]) : std::nullopt;
    if (!fee) return "\"" + std::string(line) + "\" is not FEE and an amount such as 10 or 10.50";
    plan.fee = *fee;
    return "";
  }
  if (key == "PLACE") {
    // The number must be the next one, compared as text, which refuses gaps, repeats and forms
    // such as 02.
    const std::string number = IntText(static_cast<long long>(plan.shares.size() + 1));
    if (words.size() != 3 || words[1] != number)
      return "\"" + std::string(line) + "\" is not PLACE " + number + " and its prize";
    std::string_view prize = words[2];
    const bool percent = !prize.empty() && prize.back() == kPercentSign;
    if (percent) prize.remove_suffix(1);
    // The first PLACE line sets the kind and later ones must match it; before that plan.percent is
    // just its default.
    if (!plan.shares.empty() && percent != plan.percent)
      return "place " + number + " is " + (percent ? "a percent" : "an amount") +
             ", the places before it " + (percent ? "amounts" : "percents");
    const std::optional<int64_t> share = ParseHundredths(prize);
    if (!share)
      return "\"" + std::string(words[2]) +
             "\" is not a prize: an amount such as 150 or 12.50, or a percent such as 30% or "
             "33.33%";
    plan.percent = percent;
    plan.shares.push_back(*share);
    return "";
  }
  return "\"" + std::string(line) + "\" is not a line of the prizes: FEE, PLACE or FEE BACK LAST";
}

}  // namespace

PrizesRead ReadPrizes(std::string_view dir) {
  PrizesRead read;
  TextFile file;
  if (file.OpenRead(PoolFilePath(dir, kPrizesFileName)) != 0) return read;
  read.status = PrizesRead::Status::kComplete;
  bool seen_fee = false, seen_back = false;
  int64_t places_line = 0;  // the last PLACE line, where a plan that cannot be is told
  try {
    while (!file.Eof()) {
      const int64_t line = file.LineNumber();
      std::string text;
      std::string problem;
      if (!file.ReadLineWithin(kMaxLineLength, kMaxLineLength, text))
        problem = "the line is longer than " + IntText(kMaxLineLength) + " characters";
      else if (text.find_first_not_of(" \t") == std::string::npos)
        continue;
      else
        problem = ReadPrizesLine(text, read.plan, seen_fee, seen_back);
      if (!problem.empty()) {
        read.status = PrizesRead::Status::kBad;
        read.line = line;
        read.problem = problem;
        break;
      }
      if (UpCaseString(WordsOf(text)[0]) == "PLACE") places_line = line;
    }
    file.Close();
  } catch (const RuntimeError& e) {
    if (e.IsInterruption()) throw;
    read.status = PrizesRead::Status::kIoFailure;
    read.io = {e.ExitStatus(), e.Location()};
    return read;
  }
  if (read.status != PrizesRead::Status::kComplete) return read;
  std::string problem = seen_fee ? PrizePlanProblem(read.plan) : "there is no FEE line";
  if (!problem.empty()) {
    read.status = PrizesRead::Status::kBad;
    // No single line is at fault for a wrong sum, so the last PLACE line stands for it; without a
    // fee or a place the line is 0, the file as a whole.
    read.line = seen_fee ? places_line : 0;
    read.problem = problem;
  }
  return read;
}

std::string PrizesFileBytes(const PrizePlan& plan) {
  // Written even for a fee of 0, as ReadPrizes refuses a file without a FEE line.
  std::string bytes = "FEE " + HundredthsText(plan.fee) + "\r\n";
  for (size_t i = 0; i < plan.shares.size(); ++i)
    bytes += "PLACE " + IntText(static_cast<long long>(i + 1)) + " " +
             HundredthsText(plan.shares[i]) + (plan.percent ? "%" : "") + "\r\n";
  if (plan.fee_back_last) bytes += "FEE BACK LAST\r\n";
  return bytes;
}

std::string PrizesProblem(std::string_view dir, const PrizesRead& read) {
  const std::string file = PoolPath(dir, kPrizesFileName);
  switch (read.status) {
    case PrizesRead::Status::kBad:
      return file + (read.line > 0 ? ":" + IntText(read.line) : "") + ": " + read.problem;
    case PrizesRead::Status::kIoFailure: return IoProblem(read.io);
    default: return "";
  }
}

/*
 * Builds the bytes of an entry, finds an unused time-of-day name for a new .PIX file, and reads
 * such a file back, checking it pick by pick. A PixReader moves forward through one open file, so
 * ReadPlayerLine comes once after Open, then CheckRound for rounds 1 to 6 in order. Each accepted
 * pick goes into the caller's bracket, where the next round finds its candidates.
 */
#include "pool/pix.h"

#include <unordered_set>

#include "platform/directory.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "pool/picks_file.h"

namespace {

// Right for 0 to 99 only: 7 gives "07".
std::string TwoDigits(int n) {
  return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

constexpr long kHundredthsPerDay = 24L * 60 * 60 * 100;

}  // namespace

std::string EntryText(std::string_view player_line, const Bracket& picks) {
  std::string text(player_line.substr(0, kMaxLineLength));
  text += "\r\n";
  for (int r = 1; r <= kRounds; ++r) {
    for (int g = 1; g <= GamesInRound(r); ++g) text += picks[r][g].str() + "\r\n";
  }
  return text;
}

std::string PixFileNameAt(const TimeOfDay& t) {
  return TwoDigits(t.hour) + TwoDigits(t.minute) + TwoDigits(t.second) + TwoDigits(t.hundredths) +
         kPixExtension;
}

TimeOfDay NextHundredth(TimeOfDay t) {
  if (++t.hundredths < 100) return t;
  t.hundredths = 0;
  if (++t.second < 60) return t;
  t.second = 0;
  if (++t.minute < 60) return t;
  t.minute = 0;
  if (++t.hour < 24) return t;
  t.hour = 0;
  return t;
}

std::string FreePixFileName(std::string_view dir, TimeOfDay t) {
  // A name is taken in any letter case: 09050730.pix takes 09050730.PIX.
  std::unordered_set<std::string> taken;
  for (const std::string& entry : ListDirectory(std::string(dir))) taken.insert(UpCaseString(entry));
  std::string name = PixFileNameAt(t);
  // The name of `t` itself is the first try, so at most 8,639,999 steps follow and no name is
  // looked at twice.
  for (long tries = 1; taken.count(name) != 0 && tries < kHundredthsPerDay; ++tries) {
    t = NextHundredth(t);
    name = PixFileNameAt(t);
  }
  return name;
}

int PixReader::Open(const std::string& path) { return file_.OpenRead(path); }

bool PixReader::ReadPlayerLine(std::string& line) {
  bool whole = false;
  return !CatchIoFailure([&] {
    whole = file_.ReadLineWithin(kMaxLineLength, kMaxPixLineBytes, line);
  }) && whole;
}

PixReader::Check PixReader::CheckRound(int round, Bracket& picks,
                                       const std::function<void(const PixGameCheck&)>& on_game) {
  for (int g = 1; g <= GamesInRound(round); ++g) {
    std::string pick;
    bool whole = true;
    if (auto failure = CatchIoFailure(
            [&] { whole = file_.ReadLineWithin(kMaxLineLength, kMaxPixLineBytes, pick); })) {
      failure_ = *failure;
      return Check::kIoFailure;
    }
    PixGameCheck check;
    check.round = round;
    check.game = g;
    // Game g is played by the winners of games 2g-1 and 2g of the round before: game 3 takes games
    // 5 and 6.
    check.first = &picks[round - 1][2 * g - 1];
    check.second = &picks[round - 1][2 * g];
    check.pick = pick;
    check.fits = whole && (pick == check.first->str() || pick == check.second->str());
    if (check.fits) picks[round][g] = pick;
    // Called before the rejection returns, so the caller also sees the pick that did not fit. The
    // view in check.pick ends with this pass of the loop: a caller that keeps it must copy it.
    if (on_game) on_game(check);
    if (!check.fits) return Check::kRejected;
  }
  return Check::kFits;
}

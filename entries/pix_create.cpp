// Option C: a player's bracket in a .PIX file of its own.
#include "entries/entries.h"
#include "platform/clock.h"
#include "platform/directory.h"
#include "platform/errors.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "shell/shell.h"

namespace {

std::string TwoDigits(int n) {
  return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

std::string PixNameAt(const TimeOfDay& t) {
  return TwoDigits(t.hour) + TwoDigits(t.minute) + TwoDigits(t.second) + TwoDigits(t.hundredths) +
         ".PIX";
}

// The next hundredth, carried into seconds, minutes and hours; after
// 23:59:59.99 comes 00:00:00.00.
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

constexpr long kHundredthsPerDay = 24L * 60 * 60 * 100;

}  // namespace

std::string MakePixFileName() {
  TimeOfDay t = GetTime();
  std::string name = PixNameAt(t);
  // A name that is taken is never reused; should every name of the day be
  // taken, the exclusive creation fails.
  for (long tries = 1; FileExists(name) && tries < kHundredthsPerDay; ++tries) {
    t = NextHundredth(t);
    name = PixNameAt(t);
  }
  WriteLn("  Creating PIX file " + name);
  PauseForKey();
  return name;
}

void CreatePixFile() {
  ClrScr();
  WriteLn("  Enter your name (first and last)");
  WriteLn();
  Write("  ");
  PlayerName = ReadLine(LongString::kMaxLength);
  WriteLn();
  WriteLn("  Enter the tiebreaker (total number of points in championship game)");
  WriteLn();
  Write("  ");
  Tiebreaker = ReadLine(LongString::kMaxLength);
  WriteLn();
  PlayerName = PlayerName.str() + " [" + Tiebreaker.str() + "]";
  const std::string name = MakePixFileName();
  WriteLn();
  // Exclusive, so that a file made in the meantime is not replaced.
  if (int code = PixFile.CreateNew(name); code != 0) throw RuntimeError::Io(code, name);
  WriteLn();
  if (PickAndConfirmBracket()) {
    AppendEntry(PixFile);
    WriteLn("  Player " + PlayerName.str() + " created picks file " + name);
  } else {
    WriteLn("  Player " + PlayerName.str() + " aborted creation of PIX file.");
  }
  PixFile.Close();
}

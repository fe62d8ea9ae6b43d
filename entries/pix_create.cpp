// Option C: a player's bracket in a .PIX file of its own.
#include "console/console.h"
#include "entries/entries.h"
#include "platform/clock.h"
#include "platform/directory.h"
#include "platform/errors.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "pool/pix.h"
#include "pool/pool_write.h"

std::string MakePixFileName() {
  // A name that is taken is never reused; should every name of the day be
  // taken, the exclusive creation fails.
  const std::string name = FreePixFileName("", GetTime());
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
  std::string name = MakePixFileName();
  WriteLn();
  // Exclusive, so that a file made in the meantime is not replaced: should
  // the name be taken during the pause, the clock gives the next free one.
  for (;;) {
    std::unique_ptr<PoolWrite> write = LockPoolForWrite();
    if (!write) return;
    const int code = PixFile.CreateNew(name);
    write.reset();
    if (code == 0) break;
    const std::string next = FreePixFileName("", GetTime());
    if (code != kDosFileExists || next == name) throw RuntimeError::Io(code, name);
    WriteLn("  " + name + " was made meanwhile; creating PIX file " + next + " instead");
    PauseForKey();
    name = next;
  }
  WriteLn();
  std::unique_ptr<PoolWrite> write;
  if (PickAndConfirmBracket() && (write = LockPoolForWrite())) {
    AppendEntry(PixFile);
    write.reset();
    WriteLn("  Player " + PlayerName.str() + " created picks file " + name);
  } else {
    WriteLn("  Player " + PlayerName.str() + " aborted creation of PIX file.");
  }
  PixFile.Close();
}

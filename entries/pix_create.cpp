// Option C: a player's bracket in a .PIX file of its own.
#include "entries/entries.h"
#include "platform/clock.h"
#include "platform/directory.h"
#include "platform/errors.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "console/console.h"
#include "pool/pix.h"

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

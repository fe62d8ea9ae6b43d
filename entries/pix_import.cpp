// Option F: checking .PIX files against the field and adding them to the
// picks file.
#include "entries/entries.h"
#include "platform/directory.h"
#include "platform/errors.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "console/console.h"
#include "pool/pix.h"

TextFile PixFile;
PixReader PixInput;

void ImportPixFiles() {
  ClrScr();
  WriteLn("  Scanning for PIX files in the current directory...");
  WriteLn();
  // The listing is taken once, so deleting imported files does not disturb it.
  for (const std::string& name : FindFilesWithExtension(".PIX")) ImportPixFile(name);
}

void ImportPixFile(const std::string& name) {
  ClrScr();
  bool valid = true;
  bool picks_open = false;
  WriteLn("  Processing PIX file " + name);
  if (PixInput.Open(name) != 0) {
    WriteLn("  Skipping PIX file " + name + " - could not open for read");
    PauseForKey();
    return;
  }
  std::string player;
  valid = PixInput.ReadPlayerLine(player);
  PlayerName = player;
  for (int8_t r = 1; r <= kRounds && valid; ++r) valid = ValidateRoundPicks(r);
  if (!valid) {
    WriteLn("  Skipping PIX file " + name + " - it is screwed up");
  } else {
    picks_open = OpenPicksFileForAppend();
    if (picks_open) {
      AppendEntry(PicksFile);
      WriteLn("  Player " + PlayerName.str() + " added to picks file.");
    } else {
      WriteLn("Could not create a new picks file");
      KeepRunning = false;
    }
  }
  PixInput.Close();
  // The entry is on disk and the picks file closed before the .PIX file goes,
  // so an interruption can neither lose the entry nor let it be added twice.
  if (picks_open) PicksFile.Close();
  if (valid && picks_open && DeleteFile(name) != 0) {
    WriteLn("WARNING: Unable to delete " + name + ".");
    WriteLn("         Since it has been added to the database,");
    WriteLn("         you should remove it from this directory.");
  }
}

bool ValidateRoundPicks(int8_t round) {
  for (int s = 1; s <= kFieldSize; ++s) Picks[0][s] = Results[0][s];
  // The core checks each pick; rows 3 to 5 show the game being checked.
  const PixReader::Check check = PixInput.CheckRound(round, Picks, [](const PixGameCheck& game) {
    Answer = game.pick;
    GotoXY(1, 3);
    ClrEol();
    WriteLn("  In round " + IntText(game.round) + " game " + IntText(game.game) + ",");
    ClrEol();
    WriteLn("  " + PlayerName.str() + " has " + game.first->str() + " playing " +
            game.second->str());
    ClrEol();
    WriteLn("  with the winner being " + Answer.str());
    if (game.fits) {
      if (Debug) PauseForKey();
    } else {
      ClrEol();
      WriteLn("  This makes no sense to me - rejecting " + PlayerName.str());
    }
  });
  if (check == PixReader::Check::kIoFailure) FailWith(PixInput.Failure());
  return check == PixReader::Check::kFits;
}

// The picks file TOURNIX.DAT: opening it for appending, writing an entry
// durably, and option I.
#include "console/console.h"
#include "entries/entries.h"
#include "platform/key_input.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "pool/pix.h"
#include "pool/pool_write.h"

TextFile PicksFile;

bool OpenPicksFileForAppend() {
  {
    // Opening cuts a trailing Ctrl-Z: a write of the pool.
    std::unique_ptr<PoolWrite> write = LockPoolForWrite();
    if (!write) return false;
    if (PicksFile.Append(PoolFilePath("", kPicksFileName)) == 0) return true;
  }
  WriteLn(std::string("  The picks file - ") + kPicksFileName + " - could not be opened.");
  Write("  Should I try creating a new one? ");
  DropTypeAhead();
  Answer = ReadLine(LongString::kMaxLength);
  if (!IsYes(Answer)) return false;
  std::unique_ptr<PoolWrite> write = LockPoolForWrite();
  // Exclusive: a file that is there but could not be opened keeps its entries.
  return write && PicksFile.CreateNew(PoolFilePath("", kPicksFileName)) == 0;
}

void WriteEntry(TextFile& file) { file.Write(EntryText(PlayerName, Picks)); }

TextFile::AppendReport AppendEntry(TextFile& file) {
  return file.AppendRecord([&file] { WriteEntry(file); });
}

bool PickAndConfirmBracket() {
  EnterBracketPicks();
  ClrScr();
  WriteLn();
  Write("  Are you satisfied with all responses for " + PlayerName.str() + "? ");
  DropTypeAhead();  // the last pick's key repeated must not answer it
  Answer = ReadLine(LongString::kMaxLength);
  return IsYes(Answer);
}

void AddPlayersInteractively() {
  if (!OpenPicksFileForAppend()) return;
  for (;;) {
    ClrScr();
    WriteLn();
    Write("  Enter the player's name or just hit return to exit: ");
    PlayerName = ReadLine(LongString::kMaxLength);
    if (PlayerName.empty()) break;
    std::unique_ptr<PoolWrite> write;
    // The lock only once the bracket is confirmed, and let go before the
    // next question; what a crash left (an import cut short) is finished
    // before the entry is appended after it.
    if (PickAndConfirmBracket() && (write = LockPoolForWrite())) {
      ShowRepair(AppendEntry(PicksFile));
      WriteLn("  Player " + PlayerName.str() + " added to picks file.");
      write.reset();
    } else {
      WriteLn("  Player " + PlayerName.str() + " NOT added to picks file.");
    }
    Write("  Want to add another player? ");
    Answer = ReadLine(LongString::kMaxLength);
    if (!IsYes(Answer)) break;
  }
  PicksFile.Close();
}

void ResetEntriesState() {
  PicksFile.Abandon();
  PixFile.Abandon();
}

void AbandonEntriesFiles() {
  PicksFile.Abandon();
  PixFile.Abandon();
}

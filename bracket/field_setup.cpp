// Option S: the field set-up, region by region, each checked before the next.
#include "bracket/bracket.h"
#include "console/console.h"
#include "platform/errors.h"
#include "platform/key_input.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "pool/pool_write.h"
#include "pool/results.h"

int8_t SetupRegionCounter = 0;
int8_t SetupTeamCounter = 0;

namespace {

void WriteInstructions() {
  ClrScr();
  WriteLn();
  WriteLn("  You will now enter the names of the " + IntText(kFieldSize) + " teams in this year's");
  WriteLn("  tournament. This will create the file FIELD.DAT in the current directory.");
  WriteLn("  After each region of teams, you will be asked to verify that the");
  WriteLn("  pairings are correct, so that you can correct it before moving on.");
  WriteLn();
  WriteLn("  The order in which you enter the teams is critical. Follow the order as");
  WriteLn("  listed in the pairings chart. After entering the first region, make");
  WriteLn("  sure that the second region you enter plays the first region in the");
  WriteLn("  semi-finals. Other than observing that, you can enter regions in any");
  WriteLn("  order.");
  WriteLn();
  WriteLn("  If you discover that you have entered the field incorrectly before adding the");
  WriteLn("  the first player or entered the results for round 1, then you can just");
  WriteLn("  delete FIELD.DAT and set up the field again. However, once you have either");
  WriteLn("  added a player or entered results, do not modify FIELD.DAT. If you need to");
  WriteLn("  correct an error, you are up the creek and will have to delete");
  WriteLn("  FIELD.DAT, TOURNIX.DAT, and ROUND*.DAT and start all over.");
}

// The 16 prompts of one region, in pairs; fills its slots of the field.
void EnterRegion(int8_t region) {
  ClrScr();
  WriteLn("  For region " + IntText(region) + ":");
  for (SetupTeamCounter = 1; SetupTeamCounter <= 16; ++SetupTeamCounter) {
    const int team = SetupTeamCounter;
    std::string prompt = "  For region " + IntText(region) + ", team #" + IntText(team);
    if (team % 2 == 1) {
      WriteLn();
      Write(prompt + ": ");
    } else {
      Write(prompt + " (plays " + Results[0][FieldSlot(region, team - 1)].str() + "): ");
    }
    TeamName& slot = Results[0][FieldSlot(region, team)];
    slot = ReadLine(TeamName::kMaxLength);
    if (Debug) {
      WriteLn("  SetupRegionCounter is " + IntText(SetupRegionCounter));
      WriteLn("  SetupTeamCounter is " + IntText(SetupTeamCounter));
      WriteLn("  Team set up is " + slot.str());
    }
  }
}

// Shows the region's 16 teams; true unless ESC asks to type it again.
bool RegionAccepted(int8_t region) {
  ClrScr();
  WriteLn("  For region " + IntText(region) + ":");
  WriteLn();
  for (int team = 1; team <= 16; ++team) WriteLn("  " + Results[0][FieldSlot(region, team)].str());
  WriteLn();
  WriteLn("  Hit escape to redo this region, or any other key to continue");
  // Names typed ahead must not answer the check; a key without a character
  // answers nothing.
  DropTypeAhead();
  int key = 0;
  while (key == 0) key = ReadCharKey();
  Answer = std::string(1, UpCase(static_cast<char>(key)));
  return Answer[0] != kEsc;
}

}  // namespace

// Fills Results round 0 from the keyboard; FIELD.DAT is made only once
// region 4 is accepted, so an interrupted set-up leaves no file behind, and
// only while no other process has made it, whose file is kept.
void SetUpField() {
  const std::string& name = RoundFileName[0];
  if (ReadRoundFile("", 0, Results[0]).status == RoundFileRead::Status::kComplete) {
    ClrScr();
    WriteLn();
    WriteLn("  The field was set up meanwhile, in " + name + ".");
    LoadResults();
    return;
  }
  WriteInstructions();
  PauseForKey();
  for (SetupRegionCounter = 1; SetupRegionCounter <= 4; ++SetupRegionCounter) {
    do {
      EnterRegion(SetupRegionCounter);
    } while (!RegionAccepted(SetupRegionCounter));
  }
  if (int code = CheckPoolFileWritable("", name, true); code != 0) {
    WriteLn();
    WriteLn("  Unable to open file " + name + " due to error " + IntText(code));
    WriteLn();
    KeepRunning = false;
  } else {
    const std::vector<TeamName> typed(&Results[0][1], &Results[0][kFieldSize + 1]);
    std::string bytes;
    for (const TeamName& team : typed) bytes.append(team.str()).append("\r\n");
    std::unique_ptr<PoolWrite> write = LockPoolForWrite();
    if (!write) {
      ListUnsavedTeams(typed, 4);
      Results = Bracket{};
      return;
    }
    PoolChange change("");
    change.Create(name, std::move(bytes));
    const int committed = change.Commit(*write);
    write.reset();
    if (committed == kDosFileExists) {
      ClrScr();
      WriteLn();
      ShowUnsavedTeams(name, typed, 4);
      LoadResults();
      return;
    }
    if (committed != 0) throw RuntimeError::Io(kWriteError, PoolFilePath("", name));
    NoteResultsFilesRead();  // the field in memory is the file now
  }
  ResultsThroughRound = 0;
}

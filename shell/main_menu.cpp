// The main menu.
#include "console/console.h"
#include "entries/entries.h"
#include "platform/key_input.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "scoring/scoring.h"
#include "shell/shell.h"

namespace {

void DrawMenu() {
  const int rtr = ResultsThroughRound;
  WriteLn();
  WriteLn("  TOURNIX for DOS - version 94-01");
  WriteLn();
  if (rtr > 0) WriteLn("  Results are in through round " + IntText(rtr));
  WriteLn();
  WriteLn("  Choose an option or hit escape key to exit:");
  WriteLn();
  if (rtr >= 0) {
    WriteLn("  POOL MANAGEMENT:                   REPORTS:");
    WriteLn();
    WriteLn("  W) Modify weights                  G) Report Game Results");
    WriteLn("  I) Add a player interactively      P) Report Pool Results");
    WriteLn("  F) Add players from PIX files      A) Report All Picks");
    WriteLn("         in current directory");
  }
  if (rtr == -1) WriteLn("  S) Set up the field of teams");
  if (rtr >= 0 && rtr <= 5) WriteLn("  R) Enter the results for round " + IntText(rtr + 1));
  WriteLn();
  if (rtr >= 0) {
    WriteLn("  PLAYER OPTIONS:");
    WriteLn();
    WriteLn("  C) Create a .PIX file of your picks");
    WriteLn();
  }
}

// Runs the option of `key` if it is offered; false when none applies.
bool Dispatch(char key) {
  const int rtr = ResultsThroughRound;
  const bool field = rtr >= 0;
  switch (key) {
    case 'W': if (field) { EnterWeights(); return true; } break;
    case 'I': if (field) { AddPlayersInteractively(); return true; } break;
    case 'F': if (field) { ImportPixFiles(); return true; } break;
    case 'C': if (field) { CreatePixFile(); return true; } break;
    case 'G': if (field) { ReportGameResults(); return true; } break;
    case 'P': if (field) { ReportPoolResults(); return true; } break;
    case 'A': if (field) { ReportAllPicks(); return true; } break;
    case 'R': if (field && rtr <= 5) { EnterRoundResults(); return true; } break;
    case 'S': if (rtr == -1) { SetUpField(); return true; } break;
    default: break;
  }
  return false;
}

}  // namespace

void MainMenu() {
  if (Debug) PauseForKey();
  ClrScr();
  // Another program (tournix-pool, a second console) may have changed the
  // results: the menu offers what the files hold now.
  const bool reread = ReloadResultsIfChanged();
  if (!KeepRunning) return;
  DrawMenu();
  if (reread) ShowResultsReread();
  char key = UpCase(static_cast<char>(ReadCharKey()));  // 0: an invalid option
  // The menu may have waited long for its key while results were recorded
  // from the shell: a report counts the files as they are when chosen.
  if (key == 'G' || key == 'P' || key == 'A') {
    ReloadResultsIfChanged();
    if (!KeepRunning) return;
  }
  if (key == kEsc) {
    KeepRunning = false;
    NoteExitChosen();
  }
  if (KeepRunning && !Dispatch(key)) {
    WriteLn("  Invalid option selected - choose an option or ESC to exit");
  }
  if (KeepRunning) PauseForKey();
}

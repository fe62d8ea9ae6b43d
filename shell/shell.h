// shell.h: start-up, the command line, the main loop and menu.
#pragma once

#include <string>
#include <vector>

#include "bracket/bracket.h"
#include "console/console.h"

// Start-up steps: console colours, command line, debug lines, random seed,
// initial state and the bracket file names.
void StartUp();
void ParseCommandLine();
// Puts every global of the program back to its start-up value.
void ResetProgramState();

// Records that the manager left with ESC at the menu (no fatal message).
void NoteExitChosen();

// One pass: draw the menu, read a key, run the option, pause.
void MainMenu();

// How a run ended.
struct ProgramOutcome {
  int exit_status = 0;
  // The screen rows to repeat on standard error after a fatal ending.
  std::vector<std::string> message_rows;
};
// Start-up, the main loop and the exit sequence, on the installed console.
ProgramOutcome RunProgram();
// The whole program on the controlling terminal.
int RunTournix(int argc, char** argv);

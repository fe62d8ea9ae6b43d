// Start-up, the main loop and the exit sequence.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "console/console.h"
#include "entries/entries.h"
#include "platform/clock.h"
#include "platform/command_line.h"
#include "platform/errors.h"
#include "platform/screen.h"
#include "platform/terminal.h"
#include "platform/text.h"
#include "scoring/scoring.h"
#include "pool/console_presence.h"
#include "pool/pool_files.h"
#include "shell/shell.h"

namespace {
// Set when the manager chose to leave at the menu: the only ending whose
// screen needs no repeating.
bool g_exit_chosen = false;
}  // namespace

void NoteExitChosen() { g_exit_chosen = true; }

void ParseCommandLine() {
  Debug = false;
  for (int i = 1; i <= ParamCount(); ++i) {
    std::string param = ParamStr(i);
    if (UpCaseString(param).rfind("/DEBUG", 0) == 0) {
      Debug = true;
    } else {
      WriteLn("  Invalid parameter: \"" + param + "\"");
      KeepRunning = false;
    }
  }
  if (Debug) WriteLn("  Debug is TRUE");
}

void ResetProgramState() {
  KeepRunning = true;
  Debug = false;
  ResultsThroughRound = -1;
  ReportOpen = false;
  ReportFile.Abandon();
  ResultsFile.Abandon();
  Results = Bracket();
  Picks = Bracket();
  PlayerName = "";
  Tiebreaker = "";
  Answer = "";
  SetupRegionCounter = 0;
  SetupTeamCounter = 0;
  for (int r = 0; r <= kRounds; ++r) RoundFileName[r] = RoundDataFileName(r);
  ResetEntriesState();
  ResetScoringState();
  g_exit_chosen = false;
}

void StartUp() {
  TextColor(15);
  TextBackground(4);
  ClrScr();
  KeepRunning = true;
  ParseCommandLine();
  if (Debug) WriteLn("  Executing " + ParamStr(0));
  Randomize();
  bool debug = Debug;
  bool keep_running = KeepRunning;
  ResetProgramState();
  Debug = debug;
  KeepRunning = keep_running;
}

// Two files that are one pool file in two letter cases (field.dat beside
// FIELD.DAT): which one is meant cannot be told, so the program reads
// neither and ends once the message has been read.
void CheckPoolFileSpellings() {
  const auto clash = FindSpellingClash("");
  if (!clash) return;
  WriteLn();
  WriteLn("  " + clash->first + " and " + clash->second + " are one pool file in two spellings.");
  WriteLn("  Rename or remove one of them, then start tournix again.");
  PauseForKey();
  KeepRunning = false;
}

ProgramOutcome RunProgram() {
  ProgramOutcome outcome;
  g_exit_chosen = false;
  try {
    StartUp();
    if (KeepRunning) CheckPoolFileSpellings();
    LoadResults();
    while (KeepRunning) MainMenu();
  } catch (const RuntimeError& e) {
    if (e.IsInterruption()) {
      outcome.exit_status = e.ExitStatus();
      g_exit_chosen = true;  // nothing to repeat
    } else {
      WriteLn(e.Message());
      if (!e.Detail().empty()) WriteLn(e.Detail());
      outcome.exit_status = e.ExitStatus();
    }
  }
  // Files left open by an interrupted operation are closed; a replacement
  // that was not finished is discarded, so the old file stays.
  ResultsFile.Abandon();
  ReportFile.Abandon();
  AbandonEntriesFiles();
  AbandonScoringFiles();
  if (!g_exit_chosen) outcome.message_rows = NonBlankScreenRows();
  ClrScr();
  TextColor(7);
  TextBackground(0);
  ClrScr();
  return outcome;
}

int RunTournix(int argc, char** argv) {
  // A write that fails (a printer that went away, a file size limit) must
  // fail as a write, so the program can end through its exit sequence.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  SetCommandLine(argc, argv);
  std::string problem;
  std::unique_ptr<ConsoleBackend> terminal = OpenTerminalConsole(&problem);
  if (!terminal && !problem.empty()) {
    for (size_t start = 0; start <= problem.size();) {
      size_t end = std::min(problem.find('\n', start), problem.size());
      std::fprintf(stderr, "tournix: %s\n", PrintableText(problem.substr(start, end - start)).c_str());
      start = end + 1;
    }
    return 1;
  }
  if (!terminal) {
    std::fprintf(stderr, "tournix: needs a terminal to run on (no controlling terminal found)\n");
    return 1;
  }
  SetConsoleBackend(terminal.get());
  // For the whole run, before the pool is read: a team is not renamed
  // under a console that holds the old name (pool/console_presence.h).
  const ConsolePresence presence("");
  ProgramOutcome outcome = RunProgram();
  SetConsoleBackend(nullptr);
  RestoreTerminal();
  terminal.reset();
  for (const std::string& row : outcome.message_rows) {
    std::fprintf(stderr, "%s\n", PrintableText(row).c_str());
  }
  return outcome.exit_status;
}

// terminal.h: the terminal driver (ncurses), the console backend of the real
// program. terminal_keys.h and terminal_text.h are the driver's own parts;
// the filter that makes text safe to send to a terminal (PrintableText) is
// terminal_text.h's.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/screen.h"
#include "platform/terminal_text.h"

// Opens the controlling terminal (not stdin/stdout) and takes it over: white
// on red on the alternate screen. Returns null when there is no controlling
// terminal, or when its type (TERM) cannot show the screen: then `problem`
// says why and what to do, in lines for the user. An unknown type falls back to its root
// name ("xterm-kitty" to "xterm") where that is known. Ctrl-C, SIGINT, SIGTERM and SIGHUP make the
// next key read throw RuntimeError::Interrupted.
std::unique_ptr<ConsoleBackend> OpenTerminalConsole(std::string* problem = nullptr);
// The first of SIGINT, SIGTERM and SIGHUP noted since the terminal was
// opened (Ctrl-C counts as SIGINT), or 0: for work that reads no key, such as
// feeding the print command, to stop at.
int PendingSignal();
// Gives the terminal back exactly as it was; safe to call more than once.
void RestoreTerminal();

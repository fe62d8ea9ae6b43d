// terminal.h: the terminal driver (ncurses), the console backend of the real
// program, and the filter that makes text safe to send to a terminal.
// terminal_keys.h and terminal_text.h are the driver's own parts.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/screen.h"

// Opens the controlling terminal (not stdin/stdout) and takes it over: white
// on red on the alternate screen. Returns null when there is no controlling
// terminal. Ctrl-C, SIGINT, SIGTERM and SIGHUP make the next key read throw
// RuntimeError::Interrupted.
std::unique_ptr<ConsoleBackend> OpenTerminalConsole();
// Gives the terminal back exactly as it was; safe to call more than once.
void RestoreTerminal();

// `text` safe to send to a terminal: each control byte, and each byte that is
// not part of a printable character of the locale's UTF-8, replaced by '?'.
std::string PrintableText(std::string_view text);

// The terminal driver: paints the screen model with ncurses.
#include "platform/platform.h"

std::unique_ptr<ConsoleBackend> OpenTerminalConsole() { return nullptr; }
void RestoreTerminal() {}

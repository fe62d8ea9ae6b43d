// Single-key reads and dropping type-ahead, on whatever console is installed.
#include "platform/key_input.h"

#include "platform/screen.h"

int ReadCharKey() {
  int key = ReadKey();
  if (key == 0) ReadKey();  // its scan code
  return key;
}

void DropTypeAhead() {
  if (ConsoleBackend* backend = GetConsoleBackend()) backend->DropPendingInput();
}

/*
 * Shows the pause prompt and waits for one key, and throws an IoFailure as a RuntimeError.
 */
#include "console/console.h"
#include "platform/errors.h"
#include "platform/key_input.h"
#include "platform/screen.h"

void PauseForKey() {
  WriteLn();
  WriteLn("  Hit any key to continue ...");
  WriteLn();
  ReadCharKey();
}

void FailWith(const IoFailure& failure) { throw RuntimeError::Io(failure.code, failure.location); }

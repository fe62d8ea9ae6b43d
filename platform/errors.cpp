// The one exception of the program.
#include "platform/errors.h"

#include <utility>

#include "platform/text.h"

RuntimeError RuntimeError::Io(int code, std::string location) {
  RuntimeError e;
  e.exit_status_ = code;
  e.location_ = std::move(location);
  return e;
}

// Keeping the signal beside the status is what marks an interruption: signal 2 gives exit status
// 130 and a nonzero signal_, while Io leaves signal_ at 0.
RuntimeError RuntimeError::Interrupted(int signal) {
  RuntimeError e;
  e.exit_status_ = 128 + signal;
  e.signal_ = signal;
  return e;
}

std::string RuntimeError::Message() const {
  if (IsInterruption()) return "";
  return "Runtime error " + IntText(exit_status_) + " at " + location_ + ".";
}

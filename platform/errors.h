// errors.h: how tournix fails. Opens and deletions return DOS error codes
// (0 for success), named here. A failure that cannot be handled where it
// happens throws RuntimeError, which main() turns into "Runtime error <code>
// at <location>." and the exit status. Nothing else in the program throws.
#pragma once

#include <string>
#include <string_view>

// The one exception of the program. Either a fatal I/O failure ("Runtime
// error <code> at <location>.", exit status <code>) or an interruption by a
// signal (no message, exit status 128 + signal).
class RuntimeError {
 public:
  static RuntimeError Io(int code, std::string location);
  static RuntimeError Interrupted(int signal);

  int ExitStatus() const { return exit_status_; }
  bool IsInterruption() const { return signal_ != 0; }
  int Signal() const { return signal_; }
  // "Runtime error 101 at FIELD.DAT." (empty for an interruption).
  std::string Message() const;
  // Where an I/O failure happened, e.g. "WEIGHTS.DAT line 3".
  const std::string& Location() const { return location_; }

 private:
  int exit_status_ = 0;
  int signal_ = 0;
  std::string location_;
};

// Runtime error codes.
constexpr int kReadError = 100;
constexpr int kWriteError = 101;
constexpr int kFileNotOpen = 103;
constexpr int kInvalidNumericFormat = 106;

// DOS error codes, as returned by the opens of TextFile and by DeleteFile.
constexpr int kDosFileNotFound = 2;
constexpr int kDosPathNotFound = 3;
constexpr int kDosTooManyOpenFiles = 4;
constexpr int kDosAccessDenied = 5;
constexpr int kDosGeneralFailure = 31;
constexpr int kDosDiskFull = 39;
constexpr int kDosFileExists = 80;

// DOS error code for an errno value after a failed open of `path`.
int DosErrorFromErrno(int err, std::string_view path);

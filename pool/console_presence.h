// console_presence.h: whether a tournix console runs on a pool.
//
// The console keeps the field and the picks it read in memory and writes
// them back from there (option R writes the names it holds), so a change
// that renames a team everywhere must not happen while one runs. Each
// console holds a shared flock on a small file of the pool directory,
// kConsolePresenceName, for its whole run; a writer that must be alone with
// the pool tries the exclusive lock of the same file without waiting. The
// file stays when the console ends (removing it could let a second console
// and such a writer lock two different files of one name); it holds no data.
// Where the file can be neither made nor opened (a directory that cannot be
// written), nothing is held: no pool change can be written there either.
// Nothing is printed. Cost: one open and one flock.
#pragma once

#include <string>
#include <string_view>

inline constexpr char kConsolePresenceName[] = "CONSOLE.LCK";

// Held by a console for its whole run: the shared lock, waiting while a
// writer holds the exclusive one (only for the moment it writes).
class ConsolePresence {
 public:
  explicit ConsolePresence(std::string_view dir);
  // The last console on the pool removes the file.
  ~ConsolePresence();
  ConsolePresence(const ConsolePresence&) = delete;
  ConsolePresence& operator=(const ConsolePresence&) = delete;

 private:
  std::string path_;
  int fd_ = -1;
};

// Held by a writer that no console may run beside: the exclusive lock,
// taken without waiting. ConsoleRuns() is true when a console holds the
// file (then nothing is held and nothing may be written).
class ConsoleAbsence {
 public:
  explicit ConsoleAbsence(std::string_view dir);
  // Removes the file and lets the lock go.
  ~ConsoleAbsence();
  ConsoleAbsence(const ConsoleAbsence&) = delete;
  ConsoleAbsence& operator=(const ConsoleAbsence&) = delete;
  bool ConsoleRuns() const { return console_runs_; }

 private:
  std::string path_;
  int fd_ = -1;
  bool console_runs_ = false;
};

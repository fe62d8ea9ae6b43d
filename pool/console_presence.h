// console_presence.h: whether a tournix console runs on a pool.
//
// The console keeps the field and the picks it read in memory and writes
// them back from there (option R writes the names it holds), so a change
// that renames a team everywhere must not happen while one runs. Each
// console holds a shared record lock (an open file description's lock,
// fcntl) on the pool directory itself for its whole run; it takes it with
// the pool's lock held (pool/pool_write.h), for a moment at start-up. A
// writer that must be alone with the pool looks for such a lock with the
// pool's lock held, and keeps that lock until it has written: no console
// can begin between its look and its change. The record lock is apart from
// the pool's lock (a flock of the same directory), leaves no file behind,
// and goes with the process however it ends. Where the directory cannot be
// opened or its file system has no such locks, nothing is held and no
// console is seen. Nothing is printed. Cost: one open and one fcntl.
#pragma once

#include <memory>
#include <string_view>

class SharedRecordLock;

// Held by a console for its whole run.
class ConsolePresence {
 public:
  // Takes the pool's lock of `dir` (waiting as any writer waits, and going
  // on without it when another holds it all along), the shared lock, then
  // lets the pool's lock go.
  explicit ConsolePresence(std::string_view dir);
  ~ConsolePresence();
  ConsolePresence(const ConsolePresence&) = delete;
  ConsolePresence& operator=(const ConsolePresence&) = delete;

 private:
  std::unique_ptr<SharedRecordLock> lock_;
};

// True when a console holds its presence on the pool of `dir`. Ask it with
// the pool's lock held.
bool ConsoleRunsOn(std::string_view dir);

#include "pool/console_presence.h"

#include <string>

#include "platform/record_lock.h"
#include "pool/pool_write.h"

ConsolePresence::ConsolePresence(std::string_view dir) {
  // No console begins while a writer that looked for one is still writing.
  const PoolWriteLock pool(dir);
  lock_ = std::make_unique<SharedRecordLock>(std::string(dir));
}

ConsolePresence::~ConsolePresence() = default;

bool ConsoleRunsOn(std::string_view dir) { return SharedRecordLockHeld(std::string(dir)); }

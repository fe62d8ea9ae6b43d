// The pool's lock for a write of the console.
#include <memory>

#include "console/console.h"
#include "platform/key_input.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "pool/pool_write.h"

std::unique_ptr<PoolWrite> LockPoolForWrite() {
  for (;;) {
    auto write = std::make_unique<PoolWrite>("");
    if (!write->Busy()) {
      if (write->Recovered().failure.code != 0) FailWith(write->Recovered().failure);
      return write;
    }
    // Asked without the lock: the other writer is never kept waiting.
    WriteLn("  The pool is being changed by " + write->Holder() + ".");
    write.reset();
    Write("  Try again? ");
    DropTypeAhead();
    const std::string answer = ReadLine(255);
    if (answer.empty() || UpCase(answer[0]) != 'Y') return nullptr;
  }
}

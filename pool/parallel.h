// parallel.h: work split into numbered pieces, done on several threads: the
// one way the pool's passes, checks and computations use the cores.
//
// Pieces are claimed in ascending order and each runs on one of the threads.
// RunOrdered also commits each piece after it, in ascending order of the
// pieces, one commit at a time, so that a commit may write to a sink that is
// not thread-safe; RunEach only runs them, for work whose results are put
// together in any order. Nothing here keeps state between calls.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

// The threads a pass uses when asked for `requested` (0: every core).
unsigned PassThreads(unsigned requested);

struct OrderedWork {
  // Works on piece `i`, on any thread; false stops the run after this piece:
  // it is still committed, the pieces after it are not.
  std::function<bool(size_t i)> work;
  // Puts piece `i` in its place; pieces are committed 0, 1, 2, ... one at a
  // time. It may throw: the run stops and the exception reaches the caller.
  std::function<void(size_t i)> commit;
  // Called on the caller's thread every `tick_period` while the run goes on
  // (for a progress display), never at the same time as itself.
  std::function<void()> tick;
  std::chrono::milliseconds tick_period{200};
};

// Runs pieces 0 .. count-1 on `threads` threads (at least 1; with no tick and
// one thread, on the caller's thread). At most `window` pieces are worked on
// or wait for their commit at once, which bounds the memory that the pieces'
// results take.
void RunOrdered(size_t count, unsigned threads, size_t window, const OrderedWork& work);

struct EachWork {
  // Works on piece `i` on the thread numbered `thread` (0 .. threads-1 of the
  // run), so that each thread may keep state of its own. It may throw: no
  // piece is claimed after that, and the first exception reaches the caller
  // once every thread has stopped.
  std::function<void(size_t i, unsigned thread)> work;
  // As OrderedWork's.
  std::function<void()> tick;
  std::chrono::milliseconds tick_period{200};
};

// Runs pieces 0 .. count-1 on min(threads, count) threads (at least 1; with
// no tick and one thread, on the caller's thread).
void RunEach(size_t count, unsigned threads, const EachWork& work);

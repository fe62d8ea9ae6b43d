/*
 * Spreads numbered pieces over threads that share one Run, whose progress is guarded by its mutex.
 * A Worker claims the next piece under the lock and works on it unlocked; if the run commits, it
 * then marks the piece done and, unless another thread is already committing, commits the finished
 * pieces in order. RunOrdered and RunEach each set up a Run and hand it to Start, which waits for
 * the workers and rethrows the first error.
 */
#include "pool/parallel.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

unsigned PassThreads(unsigned requested) {
  if (requested != 0) return requested;
  // hardware_concurrency may return 0 when the number is not known.
  return std::max(1u, std::thread::hardware_concurrency());
}

namespace {

// The run's shared state: which pieces are done, which is committed next.
struct Run {
  size_t count = 0;
  size_t window = 1;
  std::function<bool(size_t i, unsigned thread)> work;
  std::function<void(size_t i)> commit;  // empty: nothing to commit

  std::mutex mutex;
  std::condition_variable changed;
  size_t next_claim = 0;
  size_t next_commit = 0;
  size_t stop_after = SIZE_MAX;  // the last piece to commit
  bool committing = false;       // a thread is committing; others leave it to it
  std::vector<bool> done;
  std::exception_ptr error;
  unsigned running = 0;

  void Worker(unsigned thread) {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      // With window 3 and next_commit 5, pieces 5, 6 and 7 may be claimed, and 8 waits until 5 is
      // committed.
      changed.wait(lock, [&] {
        return error || next_claim >= count || next_claim > stop_after ||
               next_claim < next_commit + window;
      });
      if (error || next_claim >= count || next_claim > stop_after) break;
      const size_t i = next_claim++;
      lock.unlock();
      bool go_on = true;
      try {
        go_on = work(i, thread);
      } catch (...) {
        // Locked again before leaving the loop, as the change to `running` below needs the mutex.
        lock.lock();
        if (!error) error = std::current_exception();
        break;
      }
      lock.lock();
      // Pieces can end out of order: if 5 and then 3 return false, the minimum keeps 3 as the last
      // to commit.
      if (!go_on) stop_after = std::min(stop_after, i);
      if (commit) {  // else nothing waits for a commit, and the window is the whole run
        done[i] = true;
        if (!committing) Commit(lock);
      }
      changed.notify_all();
    }
    --running;
    changed.notify_all();
  }

  // Commits every piece that is done and next in order; the lock is let go
  // while a commit runs.
  void Commit(std::unique_lock<std::mutex>& lock) {
    committing = true;
    // `done` is read again under the lock after each commit, so a piece finished meanwhile by a
    // thread that saw `committing` set is not left behind.
    while (!error && next_commit < count && next_commit <= stop_after && done[next_commit]) {
      const size_t i = next_commit;
      lock.unlock();
      try {
        commit(i);
      } catch (...) {
        lock.lock();
        if (!error) error = std::current_exception();
        break;
      }
      lock.lock();
      ++next_commit;
      changed.notify_all();
    }
    committing = false;
  }
};

// Runs `run` on `threads` threads, with `tick` on the caller's thread.
void Start(Run& run, unsigned threads, const std::function<void()>& tick,
           std::chrono::milliseconds tick_period) {
  // std::clamp needs run.count to be at least 1; both callers return early for 0.
  threads = static_cast<unsigned>(std::clamp<size_t>(threads, 1, run.count));
  if (threads == 1 && !tick) {
    run.running = 1;
    run.Worker(0);
  } else {
    std::vector<std::thread> pool;
    run.running = threads;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back([&run, t] { run.Worker(t); });
    {
      std::unique_lock<std::mutex> lock(run.mutex);
      while (run.running > 0) {
        if (tick) {
          if (run.changed.wait_for(lock, tick_period, [&] { return run.running == 0; })) break;
          lock.unlock();
          try {
            tick();
          } catch (...) {
            lock.lock();
            if (!run.error) run.error = std::current_exception();
            run.changed.notify_all();
            continue;
          }
          lock.lock();
        } else {
          run.changed.wait(lock, [&] { return run.running == 0; });
        }
      }
    }
    // The threads use `run`, which lives in the caller's frame, so they are joined before an error
    // is rethrown.
    for (std::thread& t : pool) t.join();
  }
  if (run.error) std::rethrow_exception(run.error);
}

}  // namespace

void RunOrdered(size_t count, unsigned threads, size_t window, const OrderedWork& work) {
  if (count == 0) return;
  Run run;
  run.count = count;
  run.window = std::max<size_t>(window, 1);
  run.work = [&work](size_t i, unsigned) { return work.work(i); };
  // A no-op stands in for a missing commit, since next_commit moves only in Commit: left empty,
  // with window 3, no piece after 2 would be claimed.
  run.commit = work.commit ? work.commit : [](size_t) {};
  run.done.assign(count, false);
  Start(run, threads, work.tick, work.tick_period);
}

void RunEach(size_t count, unsigned threads, const EachWork& work) {
  if (count == 0) return;
  Run run;
  run.count = count;
  run.window = count;
  run.work = [&work](size_t i, unsigned thread) {
    work.work(i, thread);
    return true;
  };
  Start(run, threads, work.tick, work.tick_period);
}

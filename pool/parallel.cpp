#include "pool/parallel.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

unsigned PassThreads(unsigned requested) {
  if (requested != 0) return requested;
  return std::max(1u, std::thread::hardware_concurrency());
}

namespace {

// The run's shared state: which pieces are done, which is committed next.
struct Run {
  size_t count = 0;
  size_t window = 1;
  const OrderedWork* work = nullptr;

  std::mutex mutex;
  std::condition_variable changed;
  size_t next_claim = 0;
  size_t next_commit = 0;
  size_t stop_after = SIZE_MAX;  // the last piece to commit
  bool committing = false;       // a thread is committing; others leave it to it
  std::vector<bool> done;
  std::exception_ptr error;
  unsigned running = 0;

  void Worker() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      changed.wait(lock, [&] {
        return error || next_claim >= count || next_claim > stop_after ||
               next_claim < next_commit + window;
      });
      if (error || next_claim >= count || next_claim > stop_after) break;
      const size_t i = next_claim++;
      lock.unlock();
      bool go_on = true;
      try {
        go_on = work->work(i);
      } catch (...) {
        lock.lock();
        if (!error) error = std::current_exception();
        break;
      }
      lock.lock();
      if (!go_on) stop_after = std::min(stop_after, i);
      done[i] = true;
      if (!committing) Commit(lock);
      changed.notify_all();
    }
    --running;
    changed.notify_all();
  }

  // Commits every piece that is done and next in order; the lock is let go
  // while a commit runs.
  void Commit(std::unique_lock<std::mutex>& lock) {
    committing = true;
    while (!error && next_commit < count && next_commit <= stop_after && done[next_commit]) {
      const size_t i = next_commit;
      lock.unlock();
      try {
        work->commit(i);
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

}  // namespace

void RunOrdered(size_t count, unsigned threads, size_t window, const OrderedWork& work) {
  if (count == 0) return;
  Run run;
  run.count = count;
  run.window = std::max<size_t>(window, 1);
  run.work = &work;
  run.done.assign(count, false);
  threads = static_cast<unsigned>(std::clamp<size_t>(threads, 1, count));
  if (threads == 1 && !work.tick) {
    run.running = 1;
    run.Worker();
  } else {
    std::vector<std::thread> pool;
    run.running = threads;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back([&run] { run.Worker(); });
    {
      std::unique_lock<std::mutex> lock(run.mutex);
      while (run.running > 0) {
        if (work.tick) {
          if (run.changed.wait_for(lock, work.tick_period, [&] { return run.running == 0; })) break;
          lock.unlock();
          try {
            work.tick();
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
    for (std::thread& t : pool) t.join();
  }
  if (run.error) std::rethrow_exception(run.error);
}

// outlook_runner.h: an outlook run's tasks on the threads, through the
// pool's one runner (pool/parallel.h): each thread keeps a worker of its own,
// the caller's thread reports progress, and the workers' tallies are summed
// at the end, which gives the same total whichever thread did which task.
// Part of the engine behind outlook.h.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "pool/outlook_plan.h"
#include "pool/outlook_tally.h"
#include "pool/parallel.h"

// The threads of a run of `tasks` tasks: as the options ask (0: every core),
// at most one per task, at least one.
inline unsigned OutlookThreads(const OutlookOptions& options, uint64_t tasks) {
  const unsigned threads = PassThreads(static_cast<unsigned>(options.threads));
  return static_cast<unsigned>(std::max<uint64_t>(1, std::min<uint64_t>(threads, tasks)));
}

// Runs tasks first .. last-1, `work(worker, task)` each, where each thread's
// worker is made by `make()` and has `OutlookTally& Tally()`. A task counts
// `outcomes_per_task` towards the progress, whose total is `total_outcomes`.
template <class Worker, class Make, class Work>
OutlookTally RunOutlookTasks(const OutlookPlan& plan, const OutlookOptions& options, uint64_t first,
                             uint64_t last, uint64_t outcomes_per_task, uint64_t total_outcomes,
                             Make make, Work work) {
  unsigned threads = OutlookThreads(options, last - first);
  if (options.tally_memory > 0)
    threads = static_cast<unsigned>(std::clamp<size_t>(
        options.tally_memory / OutlookTally::Bytes(plan.entries, plan.next_games, plan.money,
                                                   static_cast<int>(plan.paid_places.size())),
        1, threads));
  std::vector<std::unique_ptr<Worker>> workers(threads);
  std::atomic<uint64_t> done{0};
  EachWork each;
  each.work = [&](size_t i, unsigned thread) {
    if (!workers[thread]) workers[thread] = make();
    work(*workers[thread], first + i);
    done.fetch_add(outcomes_per_task, std::memory_order_relaxed);
  };
  if (options.progress) {
    each.tick = [&] { options.progress(std::min(done.load(), total_outcomes), total_outcomes); };
    each.tick_period = std::chrono::milliseconds(250);
    options.progress(0, total_outcomes);
  }
  RunEach(last - first, threads, each);
  OutlookTally total;
  total.Init(plan.entries, plan.next_games, plan.money, static_cast<int>(plan.paid_places.size()));
  for (const auto& worker : workers)
    if (worker) total.Add(worker->Tally());
  if (options.progress) options.progress(total_outcomes, total_outcomes);
  return total;
}

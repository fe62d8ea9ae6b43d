/*
 * Serves one shared, read-only view of a pool directory and replaces it when the signature of the
 * directory's files changes. A caller of Current takes the signature, loads the new view if it
 * differs and, when that view still needs an outlook, has one computed on a detached thread. That
 * thread fills a copy of the view and swaps the copy in under the mutex, so a reader holding an
 * earlier pointer keeps an unchanged object. The generation counter ties each outlook to the files
 * it was started for, and at most one outlook thread runs at a time.
 */
#include "web/pool_watch.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "pool/outlook_input.h"
#include "pool/pool_files.h"
#include "web/endings_page.h"
#include "web/pool_loader.h"
#include "web/prize_columns.h"

namespace web {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kLookEvery = std::chrono::milliseconds(500);

}  // namespace

std::string PoolSignature(const std::string& dir) {
  std::vector<std::string> parts;
  if (DIR* d = opendir(dir.empty() ? "." : dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (!IsPoolDataName(name)) continue;
      struct stat st;
      // A file that vanishes between readdir and stat is left out, which itself changes the
      // signature.
      if (stat(PoolPath(dir, name).c_str(), &st) != 0) continue;
      // The inode tells apart a file swapped in by rename even when its size and time equal the
      // old one's.
      parts.push_back(name + ":" + std::to_string(st.st_size) + ":" +
                      std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) +
                      ":" + std::to_string(st.st_ino));
    }
    closedir(d);
  }
  // readdir promises no order; without the sort, unchanged files could give a new signature and a
  // needless reload.
  std::sort(parts.begin(), parts.end());
  std::string signature;
  for (const std::string& part : parts) signature += part + "\n";
  return signature;
}

struct PoolWatcher::Shared {
  std::string dir;
  OutlookOptions options;
  std::mutex mutex;
  std::shared_ptr<const PoolView> view;
  std::string signature;
  Clock::time_point looked;
  uint64_t generation = 0;                      // of `view`'s files
  bool outlook_running = false;                 // a thread computes the outlook
  bool outlook_wanted = false;                  // of a newer generation, once it ends
  std::shared_ptr<const Outlook> last_outlook;  // the last one computed

  // Starts the outlook of the current generation. REQUIRES: mutex held.
  void StartOutlook(const std::shared_ptr<Shared>& self) {
    outlook_wanted = false;
    outlook_running = true;
    // The captured self keeps Shared alive after the PoolWatcher is gone. The generation is copied
    // here, under the mutex, because the member may move on while the thread runs.
    std::thread([self, generation = generation] { self->RunOutlook(self, generation); }).detach();
  }

  // Reads and computes without the mutex, so Current can go on answering, and locks only to
  // publish.
  void RunOutlook(const std::shared_ptr<Shared>& self, uint64_t of_generation) {
    OutlookInput input = ReadOutlookInput(dir, ReadPoolBasics(dir));
    OutlookResult result;
    std::string error;
    OutlookOptions run = options;
    run.rooting = true;
    run.progress = nullptr;
    run.place_amounts = PoolPlaceAmounts(dir, input.pool.entries.size());
    const bool ok = input.problem.empty() && ComputeOutlook(input.pool, run, &result, &error);
    const SiteEndings endings =
        ok ? ReadEndings(dir, static_cast<unsigned>(options.threads)) : SiteEndings();
    std::lock_guard<std::mutex> lock(mutex);
    outlook_running = false;
    // If the run began for generation 3 and the files are now at 4, its result is dropped and
    // outlook_wanted below starts another run.
    if (of_generation == generation && view) {
      auto next = std::make_shared<PoolView>(*view);
      if (ok) {
        FillOutlook(*next, result, input.pool.team_names, LocalTimeText());
        FillEndings(*next, endings);
      } else {
        next->outlook = Outlook();
        next->outlook.reason = input.problem.empty() ? error : input.problem;
        HidePoolDirectory(*next, dir);
      }
      // A failed run is kept too, so its reason is what later views show until the next run ends.
      last_outlook = std::make_shared<Outlook>(next->outlook);
      view = next;
    }
    if (outlook_wanted) StartOutlook(self);
  }
};

PoolWatcher::PoolWatcher(std::string dir, OutlookOptions options)
    : shared_(std::make_shared<Shared>()) {
  shared_->dir = std::move(dir);
  shared_->options = std::move(options);
}

PoolWatcher::~PoolWatcher() = default;  // a running outlook finishes on its own

std::shared_ptr<const PoolView> PoolWatcher::Current() {
  Shared& s = *shared_;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    // The time is set before the directory is read, so once a view exists other callers within the
    // half second return it at once.
    if (s.view && Clock::now() - s.looked < kLookEvery) return s.view;
    s.looked = Clock::now();
  }
  std::string signature = PoolSignature(s.dir);
  std::lock_guard<std::mutex> lock(s.mutex);
  // Checked again because another caller may have loaded these same files while this one read the
  // directory unlocked.
  if (s.view && signature == s.signature) return s.view;
  // The signature was taken before this load: a file changed in between differs at the next look
  // and is read again.
  auto view = LoadPoolView(s.dir);
  HidePoolDirectory(*view, s.dir);
  s.signature = std::move(signature);
  ++s.generation;
  if (view->outlook.computing) {
    // The last result stays on the pages, with its time, until the new one
    // is ready.
    if (s.last_outlook) {
      view->outlook = *s.last_outlook;
      view->outlook.updating = true;
    }
    if (s.outlook_running) {
      s.outlook_wanted = true;
    } else {
      s.StartOutlook(shared_);
    }
  }
  s.view = view;
  return s.view;
}

}  // namespace web

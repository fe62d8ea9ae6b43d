// The pages as files, for a file share or any web host.
#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/durable.h"
#include "pool/parallel.h"
#include "web/endings_page.h"
#include "web/pages.h"
#include "web/server.h"

namespace web {
namespace {

// Each page written aside and renamed over the old one, so that a reader
// never sees half a page; not synced, as a page is made again at will.
std::string WriteFile(const std::string& dir, const std::string& name, const std::string& bytes) {
  const std::string path = dir + "/" + name;
  std::string tmp;
  if (int err = WriteAside(dir, "." + name + ".", ".tmp", bytes, tmp, false); err != 0)
    return dir + "/." + name + ".tmp: " + std::strerror(err);
  if (int err = RenameReplacing(dir + "/" + tmp, path); err != 0) {
    RemoveFile(dir + "/" + tmp);
    return path + ": " + std::strerror(err);
  }
  return "";
}

}  // namespace

std::string WriteStaticPages(const PoolView& view, const std::string& out_dir, bool entry_pages) {
  PageContext ctx;  // no form, links from the top
  ctx.entry_pages = entry_pages;
  struct Job {
    std::string name;
    std::function<std::string()> render;
  };
  std::vector<Job> jobs;
  for (int page = 1; page <= ListPages(view.standings.size()); ++page) {
    jobs.push_back({ListPageName(kStandingsPage, page), [&, page] {
                      return StandingsPage(view, ctx, StandingsSort::kMaxPossible, page);
                    }});
    jobs.push_back({ListPageName(kStandingsByScorePage, page),
                    [&, page] { return StandingsPage(view, ctx, StandingsSort::kScore, page); }});
  }
  jobs.push_back({kResultsPage, [&] { return ResultsPage(view, ctx); }});
  for (int page = 1; page <= ListPages(view.entries.size()); ++page)
    jobs.push_back(
        {ListPageName(kEntriesPage, page), [&, page] { return EntriesPage(view, ctx, page); }});
  for (int page = 1; page <= ListPages(view.outlook.entries.size()); ++page)
    jobs.push_back(
        {ListPageName(kOutlookPage, page), [&, page] { return OutlookPage(view, ctx, page); }});
  jobs.push_back({kEndingsPage, [&] { return EndingsPage(view, ctx); }});
  for (int i = 0; entry_pages && i < static_cast<int>(view.entries.size()); ++i)
    jobs.push_back({EntryPageName(i), [&, i] { return EntryPage(view, i, ctx); }});
  // The pages are made and written on every core; the error reported is
  // that of the first page in the order above that failed.
  std::mutex mutex;
  size_t failed = jobs.size();
  std::string error;
  EachWork each;
  each.work = [&](size_t i, unsigned) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (failed < i) return;
    }
    std::string problem = WriteFile(out_dir, jobs[i].name, jobs[i].render());
    if (problem.empty()) return;
    std::lock_guard<std::mutex> lock(mutex);
    if (i < failed) failed = i, error = std::move(problem);
  };
  RunEach(jobs.size(), PassThreads(0), each);
  return error;
}

}  // namespace web

// The pages as files, for a file share or any web host.
#include <cstring>

#include "platform/durable.h"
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
  std::string error;
  auto put = [&](const std::string& name, const std::string& html) {
    if (error.empty()) error = WriteFile(out_dir, name, html);
  };
  const int standings = ListPages(view.standings.size());
  for (int page = 1; page <= standings && error.empty(); ++page) {
    put(ListPageName(kStandingsPage, page),
        StandingsPage(view, ctx, StandingsSort::kMaxPossible, page));
    put(ListPageName(kStandingsByScorePage, page),
        StandingsPage(view, ctx, StandingsSort::kScore, page));
  }
  put(kResultsPage, ResultsPage(view, ctx));
  const int brackets = ListPages(view.entries.size());
  for (int page = 1; page <= brackets && error.empty(); ++page)
    put(ListPageName(kEntriesPage, page), EntriesPage(view, ctx, page));
  put(kOutlookPage, OutlookPage(view, ctx));
  for (size_t i = 0; entry_pages && i < view.entries.size() && error.empty(); ++i)
    put(EntryPageName(static_cast<int>(i)), EntryPage(view, static_cast<int>(i), ctx));
  return error;
}

}  // namespace web

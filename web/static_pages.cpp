// The pages as files, for a file share or any web host.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "web/pages.h"
#include "web/server.h"

namespace web {
namespace {

std::string WriteFile(const std::string& dir, const std::string& name, const std::string& bytes) {
  const std::string path = dir + "/" + name;
  const std::string tmp = dir + "/." + name + ".tmp";
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return tmp + ": " + std::strerror(errno);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      std::string e = tmp + ": " + std::strerror(errno);
      close(fd);
      unlink(tmp.c_str());
      return e;
    }
    done += static_cast<size_t>(n);
  }
  if (close(fd) != 0 || rename(tmp.c_str(), path.c_str()) != 0) {
    std::string e = path + ": " + std::strerror(errno);
    unlink(tmp.c_str());
    return e;
  }
  return "";
}

}  // namespace

std::string WriteStaticPages(const PoolView& view, const std::string& out_dir) {
  const PageContext ctx;  // no form, links from the top
  std::string error;
  auto put = [&](const std::string& name, const std::string& html) {
    if (error.empty()) error = WriteFile(out_dir, name, html);
  };
  put(kStandingsPage, StandingsPage(view, ctx));
  put(kResultsPage, ResultsPage(view, ctx));
  put(kEntriesPage, EntriesPage(view, ctx));
  put(kOutlookPage, OutlookPage(view, ctx));
  for (size_t i = 0; i < view.entries.size(); ++i) {
    put(EntryPageName(static_cast<int>(i)), EntryPage(view, static_cast<int>(i), ctx));
  }
  return error;
}

}  // namespace web

// pool_watch.h: the pool as the server shows it, read anew when its files
// change, with the outlook computed once per change on a thread of its own.
//
// A request gets the view of the files as they were at the last look (at
// most every half second). Until the new outlook is ready the view carries
// the last one computed, with its time, so pages never wait for it.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "pool/outlook.h"
#include "web/pool_view.h"

namespace web {

class PoolWatcher {
 public:
  // `options` are those of each outlook run (its progress callback unused).
  PoolWatcher(std::string dir, OutlookOptions options);
  ~PoolWatcher();
  PoolWatcher(const PoolWatcher&) = delete;
  PoolWatcher& operator=(const PoolWatcher&) = delete;

  // The pool now; never null.
  std::shared_ptr<const PoolView> Current();

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

// What the pool's files look like on disk: names, sizes, times and inodes of
// every file of the directory whose name is a pool file's, in any case.
std::string PoolSignature(const std::string& dir);

}  // namespace web

#include "web/link_store.h"

namespace web {

void MemoryLinkStore::Replace(const std::string& token, const SubmittedBracket& bracket) {
  std::lock_guard<std::mutex> lock(mutex_);
  brackets_[Sha256(token)] = bracket;
}

std::optional<SubmittedBracket> MemoryLinkStore::Find(const std::string& token) {
  if (!IsToken(token)) return std::nullopt;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = brackets_.find(Sha256(token));
  if (it == brackets_.end()) return std::nullopt;
  return it->second;
}

}  // namespace web

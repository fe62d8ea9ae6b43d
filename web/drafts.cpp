#include "web/drafts.h"

#include <algorithm>

namespace web {
namespace {

constexpr auto kLifetime = std::chrono::hours(12);

}  // namespace

void DraftStore::Put(const std::string& token, const Draft& draft) {
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard<std::mutex> lock(mutex_);
  drafts_[Sha256(token)] = Kept{draft, now};
  if (drafts_.size() <= kMaxDrafts) return;
  for (auto it = drafts_.begin(); it != drafts_.end();) {
    it = now - it->second.touched > kLifetime ? drafts_.erase(it) : std::next(it);
  }
  if (drafts_.size() <= kMaxDrafts) return;
  drafts_.erase(std::min_element(drafts_.begin(), drafts_.end(), [](const auto& a, const auto& b) {
    return a.second.touched < b.second.touched;
  }));
}

std::optional<Draft> DraftStore::Find(const std::string& token) {
  if (!IsToken(token)) return std::nullopt;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = drafts_.find(Sha256(token));
  if (it == drafts_.end()) return std::nullopt;
  if (std::chrono::steady_clock::now() - it->second.touched > kLifetime) {
    drafts_.erase(it);
    return std::nullopt;
  }
  return it->second.draft;
}

}  // namespace web

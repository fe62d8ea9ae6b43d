/*
 * Keeps entry forms in memory, indexed by token hash, by touch order over all, and by touch order
 * within an address. Put and Find take the mutex and then call Drop, which takes no lock itself
 * and keeps the three indexes in step.
 */
#include "web/drafts.h"

#include <algorithm>
#include <iterator>

namespace web {
namespace {

constexpr auto kLifetime = std::chrono::hours(12);

}  // namespace

DraftStore::DraftStore(size_t per_address, size_t total)
    : per_address_(std::max<size_t>(1, per_address)), total_(std::max<size_t>(1, total)) {}

void DraftStore::Drop(Digest digest) {
  auto it = drafts_.find(digest);
  if (it == drafts_.end()) return;
  by_touch_.erase(it->second.in_all);
  auto owner = by_address_.find(it->second.address);
  owner->second.erase(it->second.in_address);
  if (owner->second.empty()) by_address_.erase(owner);
  drafts_.erase(it);
}

void DraftStore::Put(const std::string& token, const Draft& draft, const std::string& address) {
  const auto now = std::chrono::steady_clock::now();
  const Digest digest = Sha256(token);
  std::lock_guard<std::mutex> lock(mutex_);
  while (!by_touch_.empty() && now - drafts_.at(by_touch_.front()).touched > kLifetime)
    Drop(by_touch_.front());
  // The token's old draft goes before the caps are checked, so a further step from the same
  // address pushes no other form out.
  Drop(digest);
  if (auto owner = by_address_.find(address);
      owner != by_address_.end() && owner->second.size() >= per_address_)
    Drop(owner->second.front());
  if (drafts_.size() >= total_) Drop(by_touch_.front());
  // Looked up after the drops: Drop erases an address's list once it is empty, and a reference
  // taken earlier would dangle.
  Order& of_address = by_address_[address];
  by_touch_.push_back(digest);
  of_address.push_back(digest);
  drafts_[digest] =
      Kept{draft, address, now, std::prev(by_touch_.end()), std::prev(of_address.end())};
}

std::optional<Draft> DraftStore::Find(const std::string& token) {
  if (!IsToken(token)) return std::nullopt;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = drafts_.find(Sha256(token));
  if (it == drafts_.end()) return std::nullopt;
  if (std::chrono::steady_clock::now() - it->second.touched > kLifetime) {
    Drop(it->first);
    return std::nullopt;
  }
  return it->second.draft;
}

}  // namespace web

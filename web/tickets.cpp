#include "web/tickets.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace web {

std::optional<Passcode> Passcode::FromFile(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the passcode file " + path;
    return std::nullopt;
  }
  std::string text;
  std::getline(in, text);
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
  if (text.empty()) {
    error = "the passcode file " + path + " is empty";
    return std::nullopt;
  }
  Passcode passcode(Sha256(text));
  std::fill(text.begin(), text.end(), '\0');
  return passcode;
}

bool Passcode::Matches(const std::string& typed) const {
  return SameDigest(Sha256(typed), digest_);
}

namespace {
thread_local std::string g_ticket_owner;
}

TicketOwner::TicketOwner(std::string address) : previous_(std::move(g_ticket_owner)) {
  g_ticket_owner = std::move(address);
}
TicketOwner::~TicketOwner() { g_ticket_owner = std::move(previous_); }
const std::string& TicketOwner::Current() { return g_ticket_owner; }

MemoryTicketStore::MemoryTicketStore(size_t per_owner, size_t total)
    : per_owner_(std::max<size_t>(1, per_owner)), total_(std::max<size_t>(1, total)) {}

void MemoryTicketStore::Drop(std::list<Ticket>::iterator it) {
  auto count = per_owner_count_.find(it->owner);
  if (count != per_owner_count_.end() && --count->second == 0) per_owner_count_.erase(count);
  by_digest_.erase(it->digest);
  by_age_.erase(it);
}

std::string MemoryTicketStore::Issue() {
  std::string ticket = NewToken();
  const std::string& owner = TicketOwner::Current();
  std::lock_guard<std::mutex> lock(mutex_);
  const auto now = std::chrono::steady_clock::now();
  while (!by_age_.empty() && by_age_.front().good_until <= now) Drop(by_age_.begin());
  auto count = per_owner_count_.find(owner);
  if (count != per_owner_count_.end() && count->second >= per_owner_) {
    Drop(std::find_if(by_age_.begin(), by_age_.end(),
                      [&](const Ticket& t) { return t.owner == owner; }));
  }
  if (by_age_.size() >= total_) Drop(by_age_.begin());
  by_age_.push_back(Ticket{Sha256(ticket), owner, now + std::chrono::hours(12)});
  by_digest_[by_age_.back().digest] = std::prev(by_age_.end());
  ++per_owner_count_[owner];
  return ticket;
}

bool MemoryTicketStore::Valid(const std::string& ticket) {
  if (!IsToken(ticket)) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = by_digest_.find(Sha256(ticket));
  return it != by_digest_.end() && it->second->good_until > std::chrono::steady_clock::now();
}

}  // namespace web

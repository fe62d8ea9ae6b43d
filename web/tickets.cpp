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

std::string MemoryTicketStore::Issue() {
  std::string ticket = NewToken();
  std::lock_guard<std::mutex> lock(mutex_);
  const auto now = std::chrono::steady_clock::now();
  for (auto it = good_until_.begin(); it != good_until_.end();) {
    it = it->second < now ? good_until_.erase(it) : std::next(it);
  }
  good_until_[Sha256(ticket)] = now + std::chrono::hours(12);
  return ticket;
}

bool MemoryTicketStore::Valid(const std::string& ticket) {
  if (!IsToken(ticket)) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = good_until_.find(Sha256(ticket));
  return it != good_until_.end() && it->second > std::chrono::steady_clock::now();
}

}  // namespace web

// tickets.h: the entry form's passcode and the tickets that prove it was
// typed.
//
// A player types the passcode once, on the form's first step; from then on a
// ticket travels with the form as a hidden field through the rounds to the
// sending, so the passcode crosses the network once and is never shown back.
// The server keeps the passcode and the tickets only as their hashes
// (tokens.h).
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "web/tokens.h"

namespace web {

class Passcode {
 public:
  // The first line of the file `path`, its trailing CRs and blanks cut.
  // None, with `error` set, when the file cannot be read or that line is empty.
  static std::optional<Passcode> FromFile(const std::string& path, std::string& error);
  // `typed` is the passcode, compared in constant time.
  bool Matches(const std::string& typed) const;

 private:
  explicit Passcode(const Digest& digest) : digest_(digest) {}
  Digest digest_;
};

// The tickets the server gave. Thread-safe.
class TicketStore {
 public:
  virtual ~TicketStore() = default;
  // A new ticket, good for 12 hours.
  virtual std::string Issue() = 0;
  // `ticket` is one this store gave and still good.
  virtual bool Valid(const std::string& ticket) = 0;
};

// The tickets in memory, forgotten at a restart; each issue drops those run out.
class MemoryTicketStore : public TicketStore {
 public:
  std::string Issue() override;
  bool Valid(const std::string& ticket) override;

 private:
  std::mutex mutex_;
  std::map<Digest, std::chrono::steady_clock::time_point> good_until_;
};

}  // namespace web

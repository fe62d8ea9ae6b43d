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
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "web/limits.h"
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

// The client address a ticket issued on this thread is counted against: the
// router names it for the time of one request.
class TicketOwner {
 public:
  explicit TicketOwner(std::string address);
  ~TicketOwner();
  TicketOwner(const TicketOwner&) = delete;
  TicketOwner& operator=(const TicketOwner&) = delete;
  // The address named on this thread now; empty outside a request.
  static const std::string& Current();

 private:
  std::string previous_;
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

// The tickets in memory, forgotten at a restart. At most `per_owner` live
// tickets of one address (TicketOwner) and `total` in all: a new one beyond
// either drops the oldest of that address, or the oldest of all; a player
// whose ticket was dropped types the passcode again.
class MemoryTicketStore : public TicketStore {
 public:
  explicit MemoryTicketStore(size_t per_owner = kTicketsPerAddress, size_t total = kTickets);
  std::string Issue() override;
  bool Valid(const std::string& ticket) override;

 private:
  struct Ticket {
    Digest digest;
    std::string owner;
    std::chrono::steady_clock::time_point good_until;
  };
  void Drop(std::list<Ticket>::iterator it);

  const size_t per_owner_, total_;
  std::mutex mutex_;
  std::list<Ticket> by_age_;  // oldest first: all live 12 hours, so also by end
  std::map<Digest, std::list<Ticket>::iterator> by_digest_;
  std::map<std::string, size_t> per_owner_count_;
};

}  // namespace web

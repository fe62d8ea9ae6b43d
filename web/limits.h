// limits.h: what one client may take of the server, fixed and named here so
// that the server, the router and the manual say the same numbers, and the
// two checks of a request that are not pages: the host it names and how
// often its address may guess the passcode.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace web {

// A request's line and headers together; more is answered 431.
constexpr size_t kMaxHeaderBytes = 16 * 1024;
// A form's body; more is answered 413 before it is read.
constexpr size_t kMaxBodyBytes = 64 * 1024;
// From a connection's start, or the end of its last answer, to the whole
// next request (headers and body) received.
constexpr int kRequestSeconds = 10;
// A connection that sends nothing for this long is closed.
constexpr int kIdleSeconds = 5;
// Open connections from one address, and over all addresses; beyond, a new
// connection is closed at once.
constexpr int kConnectionsPerAddress = 32;
constexpr int kConnections = 256;
// Entry forms being filled in (drafts.h), per address and over all: enough
// for an office whose phones share one address.
constexpr size_t kDraftsPerAddress = 256;
constexpr size_t kDrafts = 10000;
// Passcode tries per address: a burst of this many, then one more each
// kGuessRefillSeconds.
constexpr int kGuessBurst = 10;
constexpr int kGuessRefillSeconds = 6;
// The what-if page computes only when at most this many games stay open
// (2^20 outcomes), one computation at a time per address and at most
// kWhatIfComputations over all addresses, and keeps this many answers. A
// computation holds the event loop it came in on (and uses every core), so
// the limit over all leaves most of the loops to everyone else.
constexpr int kWhatIfMaxOpenGames = 20;
constexpr size_t kWhatIfComputations = 2;
constexpr size_t kWhatIfCachedAnswers = 64;
// An answer holds a row per entry (some 400 bytes at 10,000 entries): the
// answers kept hold at most this many rows in all (about 128 MB), so a
// large pool keeps fewer of them; the newest is always kept.
constexpr size_t kWhatIfCachedRows = 320000;

// The host names a request may carry in its Host header: a page asked for
// under any other name came through a name the manager never gave (DNS
// rebinding) and is refused.
class HostCheck {
 public:
  // `names`: the loopback names and addresses are always in; add the
  // addresses listened on, the machine's names and each --host.
  explicit HostCheck(std::vector<std::string> names);
  // `host` is a Host header's value: a name or address, with or without a
  // port, IPv6 in brackets. Case does not matter.
  bool Allows(const std::string& host) const;
  // The names of this machine for a server listening on `listen_host`: the
  // host name short and fully qualified, and the addresses listened on (every
  // interface's for a wildcard address).
  static std::vector<std::string> MachineNames(const std::string& listen_host);

 private:
  std::vector<std::string> names_;
};

// Passcode tries per client address, a token bucket each: a try is allowed
// while the address has a token. Thread-safe; holds no thread while a client
// waits (the refused try is answered at once, "wait").
class GuessThrottle {
 public:
  using Clock = std::chrono::steady_clock;
  // True: the try may go on. False: refused; `first_refusal` says whether it
  // starts a burst of refusals (the one to log).
  bool Allow(const std::string& address, Clock::time_point now, bool& first_refusal);

 private:
  struct Bucket {
    double tokens = kGuessBurst;
    Clock::time_point at;
    bool refusing = false;
  };
  std::mutex mutex_;
  std::map<std::string, Bucket> buckets_;
};

// One passcode try of `client` through `throttle`: true when it may go on;
// false when refused, and the first refusal of a burst is logged: "`what`
// tries from ADDRESS refused: more than 10 in a short time".
bool AllowGuess(GuessThrottle& throttle, const std::string& client, const std::string& what,
                const std::function<void(const std::string&)>& log);

}  // namespace web

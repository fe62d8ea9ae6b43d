/*
 * Decides which Host names a request may use and how often an address may try the passcode.
 * HostCheck puts its configured names and each incoming value through the same steps (port and
 * brackets off, lower case, no trailing dots), so that plain string equality settles a match;
 * MachineNames gathers candidates for that list. GuessThrottle keeps a bucket per address in a map
 * under one mutex and works out refills from elapsed time at each try, without a timer.
 */
#include "web/limits.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace web {
namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The name or address of a Host header, without its port and brackets.
std::string HostPart(const std::string& host) {
  // "[::1]:8080" has its closing bracket at 4, so substr(1, 3) gives "::1". Without a closing
  // bracket the result is empty, which Allows refuses.
  if (!host.empty() && host.front() == '[') {
    const size_t end = host.find(']');
    return end == std::string::npos ? "" : host.substr(1, end - 1);
  }
  const size_t colon = host.find(':');
  if (colon != std::string::npos && host.find(':', colon + 1) != std::string::npos) return host;
  return host.substr(0, colon);
}

bool IsLoopbackAddress(const std::string& host) {
  in_addr a{};
  if (inet_pton(AF_INET, host.c_str(), &a) == 1) return (ntohl(a.s_addr) >> 24) == 127;
  in6_addr a6{};
  return inet_pton(AF_INET6, host.c_str(), &a6) == 1 && IN6_IS_ADDR_LOOPBACK(&a6);
}

std::string AddressText(const sockaddr* addr) {
  char text[INET6_ADDRSTRLEN] = "";
  if (addr->sa_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(addr)->sin_addr, text, sizeof text);
  } else if (addr->sa_family == AF_INET6) {
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(addr)->sin6_addr, text, sizeof text);
  }
  return text;
}

}  // namespace

HostCheck::HostCheck(std::vector<std::string> names) {
  for (std::string& name : names) {
    name = Lower(HostPart(name));
    while (!name.empty() && name.back() == '.') name.pop_back();
    if (!name.empty()) names_.push_back(std::move(name));
  }
}

bool HostCheck::Allows(const std::string& host) const {
  std::string name = Lower(HostPart(host));
  while (!name.empty() && name.back() == '.') name.pop_back();
  if (name.empty()) return false;
  if (name == "localhost" || IsLoopbackAddress(name)) return true;
  return std::find(names_.begin(), names_.end(), name) != names_.end();
}

std::vector<std::string> HostCheck::MachineNames(const std::string& listen_host) {
  std::vector<std::string> names;
  char own[256] = "";
  // The last byte stays zero, because gethostname need not terminate a name it had to cut.
  if (gethostname(own, sizeof own - 1) == 0 && own[0] != '\0') {
    const std::string short_name(own);
    names.push_back(short_name.substr(0, short_name.find('.')));
    names.push_back(short_name);
    addrinfo hints{};
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    if (getaddrinfo(own, nullptr, &hints, &found) == 0) {
      if (found && found->ai_canonname) names.push_back(found->ai_canonname);
      freeaddrinfo(found);
    }
  }
  const bool wildcard = listen_host.empty() || listen_host == "0.0.0.0" || listen_host == "::";
  if (!wildcard) {
    names.push_back(listen_host);
    return names;
  }
  ifaddrs* interfaces = nullptr;
  if (getifaddrs(&interfaces) == 0) {
    for (ifaddrs* i = interfaces; i; i = i->ifa_next) {
      if (i->ifa_addr) {
        const std::string text = AddressText(i->ifa_addr);
        if (!text.empty()) names.push_back(text);
      }
    }
    freeifaddrs(interfaces);
  }
  return names;
}

bool GuessThrottle::Allow(const std::string& address, Clock::time_point now, bool& first_refusal) {
  first_refusal = false;
  std::lock_guard<std::mutex> lock(mutex_);
  // Addresses whose bucket is full again are forgotten, so that the map
  // stays as small as the addresses guessing now.
  if (buckets_.size() > 4096) {
    // Forgetting a full bucket changes no answer, since a new one starts with kGuessBurst tokens
    // too. A bucket left at 4 tokens counts as full after 36 seconds: 4 + 36 / 6 = 10.
    for (auto b = buckets_.begin(); b != buckets_.end();) {
      const double full =
          b->second.tokens +
          std::chrono::duration<double>(now - b->second.at).count() / kGuessRefillSeconds;
      b = full >= kGuessBurst ? buckets_.erase(b) : std::next(b);
    }
  }
  auto [it, added] = buckets_.try_emplace(address);
  Bucket& bucket = it->second;
  if (added) bucket.at = now;
  const double refilled =
      std::chrono::duration<double>(now - bucket.at).count() / kGuessRefillSeconds;
  // Fractions are kept, so a refused try one second later still banks 1/6 token and does not delay
  // the next allowed one.
  bucket.tokens = std::min<double>(kGuessBurst, bucket.tokens + refilled);
  bucket.at = now;
  if (bucket.tokens >= 1) {
    bucket.tokens -= 1;
    bucket.refusing = false;
    return true;
  }
  first_refusal = !bucket.refusing;
  bucket.refusing = true;
  return false;
}

bool AllowGuess(GuessThrottle& throttle, const std::string& client, const std::string& what,
                const std::function<void(const std::string&)>& log) {
  bool first_refusal = false;
  if (throttle.Allow(client, GuessThrottle::Clock::now(), first_refusal)) return true;
  // Allow has released its mutex by now, so a slow log does not hold up other tries.
  if (first_refusal && log)
    log(what + " tries from " + client + " refused: more than " + std::to_string(kGuessBurst) +
        " in a short time");
  return false;
}

}  // namespace web
